#pragma once
// The four capture views for tests: each built as a log view, and each as the text the main window's
// text box used to hold (the old way: the whole text built, then broken into the box's lines), so
// tests can hold one against the other. Also captures to build them on: the real ones of
// tests/data and a random one that walks every record kind and every terminator case.
#include "capture/TQvGpibMon_v001.h"
#include "lines/TLogAsciiLines.h"
#include "lines/TLogDetailLines.h"
#include "lines/TLogNormalLines.h"
#include "lines/TLogSimpleLines.h"
#include "lines/TLogText.h"

#include <QRandomGenerator>
#include <QStringList>
#include <memory>

enum class TLogView { Simple, Normal, Detail, Ascii };
inline constexpr TLogView kLogViews[] = {TLogView::Simple, TLogView::Normal, TLogView::Detail, TLogView::Ascii};

inline const char* NameOf(TLogView view)
{
    switch (view) {
    case TLogView::Simple: return "simple";
    case TLogView::Normal: return "normal";
    case TLogView::Detail: return "detail";
    case TLogView::Ascii: return "ascii";
    }
    return "";
}

inline std::unique_ptr<TLogLines> MakeLogView(TLogView view, const TQvGpibMon& mon)
{
    switch (view) {
    case TLogView::Simple: return std::make_unique<TLogSimpleLines>(mon);
    case TLogView::Normal: return std::make_unique<TLogNormalLines>(mon);
    case TLogView::Detail: return std::make_unique<TLogDetailLines>(mon);
    case TLogView::Ascii: return std::make_unique<TLogAsciiLines>(mon);
    }
    return nullptr;
}

// The text the window put in its box for `view`: each line followed by a line end.
inline QString OldBoxText(TLogView view, TQvGpibMon& mon)
{
    QString text;
    switch (view) {
    case TLogView::Simple:
        for (qint64 i = 0; i < mon.GetCountI(); ++i)
            text += mon.PrnLogQuick(i) + QLatin1Char('\n');
        break;
    case TLogView::Detail:
        for (qint64 i = 0; i < mon.GetCountI(); ++i)
            text += mon.PrnLogDetail(i);
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        break;
    case TLogView::Normal:
    case TLogView::Ascii:
        if (view == TLogView::Normal)
            mon.ExeLogSimple();
        else
            mon.ExeFormAsc();
        for (const QString& line : std::as_const(mon.SL))
            text += line + QLatin1Char('\n');
        break;
    }
    return text;
}

// The lines the box showed of `text`: it broke lines at CR LF, CR and LF, and gave a no-break space
// out as a plain one. The empty line after the last line end is left out.
inline QStringList BoxLinesOf(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar(0xA0), QLatin1Char(' '));
    QStringList lines = text.split(QLatin1Char('\n'));
    lines.removeLast();
    return lines;
}

inline QStringList AllLines(const TLogLines& lines)
{
    QStringList all;
    for (qint64 i = 0; i < lines.Count(); ++i)
        all << lines.Line(i);
    return all;
}

// `records` records of random kinds (command, sent, the four closing kinds, continuations) holding
// 0 to 6 bytes, drawn mostly from the bytes that end blocks and break lines.
inline void FillRandomCapture(TQvGpibMon& mon, quint32 seed, int records)
{
    QRandomGenerator random(seed);
    const quint8 modes[] = {GpibMode::Command, GpibMode::Sent, GpibMode::ClosingCrLf, GpibMode::ClosingLf,
                            GpibMode::Closing, GpibMode::Closing2, 3, 3, 3, 0};
    const quint8 bytes[] = {'\r', '\n', '\r', '\n', 'A', 'b', ' ', 0x00, 0x3F, 0x45, 0x25, 0xA0, 0xFF, 0x7F};
    for (int i = 0; i < records; ++i) {
        mon.AddI(modes[random.bounded(int(std::size(modes)))]);
        const int n = random.bounded(7);
        for (int j = 0; j < n; ++j)
            mon.AddJ(bytes[random.bounded(int(std::size(bytes)))], quint8(random.bounded(256)));
    }
}
