#pragma once
// A log view over a shared capture, for a window that shows it while a run may write the capture:
// the view is built under the capture's read guard and every line is rendered under one. Lines are
// rendered a stretch at a time holding the guard and handed on without it, so drawing never holds
// the run up. Once the capture's records are replaced (a run starts, a file is loaded), the view's
// lines read empty until the window puts another view in its place.
#include "capture/TSharedCapture.h"
#include "lines/TLogLines.h"

#include <optional>

class TCaptureLinesBase : public TLogLines {
public:
    qint64 Count() const override { return fCount; }
    QString Line(qint64 index) const override;
    void Visit(qint64 first, qint64 end, const TTake& take) const override;
    qint64 FindLine(qint64 first, qint64 end, const TLogSearch& search, bool forward) const override;
    void Kinds(qint64 first, qint64 end, std::vector<TLogLineKind>& kinds) const override;
    TLineRecords RecordsOf(qint64 line) const override;
    qint64 LineOf(qint64 record) const override;
    bool IsMarked(qint64 line) const override;
    TLineRecords RecordsIn(qint64 line) const override;
    qint64 LineWith(qint64 record) const override;

protected:
    explicit TCaptureLinesBase(const TSharedCapture& capture) : fCapture(capture) {}
    // The view the lines come from; read it only under a guard from Current.
    virtual const TLogLines& View() const = 0;
    // The capture under a read guard while it still holds the records the view was built from.
    std::optional<TSharedCapture::TRead> Current() const;

    const TSharedCapture& fCapture;
    quint64 fGeneration = 0;
    qint64 fCount = 0;
};

template <class TView>
class TCaptureLines final : public TCaptureLinesBase {
public:
    // The view is made of the store and `more` (a bus analysis, say).
    template <class... TMore>
    explicit TCaptureLines(const TSharedCapture& capture, const TMore&... more) : TCaptureLinesBase(capture)
    {
        const TSharedCapture::TRead store = capture.Read();
        fView.emplace(*store, more...);
        fGeneration = store->Generation();
        fCount = fView->Count();
    }

    // What else the view can tell (a record's first line, say), asked under the guard; `fallback`
    // once the capture has changed.
    template <class TAsk, class TAnswer>
    TAnswer Ask(const TAsk& ask, TAnswer fallback) const
    {
        const auto store = Current();
        return store ? ask(*fView) : fallback;
    }

private:
    const TLogLines& View() const override { return *fView; }

    std::optional<TView> fView;
};
