#pragma once
// The live log of a monitor run: the run's own lines (the opening lines, the closing lines) and one
// quick line per record as the records arrive. Records are kept as ranges of record numbers in the
// store, so a run of any length costs a few integers here; the text lines are the few the run
// writes itself.
#include "lines/TLogLines.h"

#include <QStringList>
#include <mutex>
#include <vector>

class TLiveLogLines : public TLogLines {
public:
    // The quick lines are rendered from `mon` with its name tables as they are now (a run sets the
    // own address before its log starts). The store must outlive the view. With `storeLock`, the
    // store is read only holding it: a run may be writing the store on another thread.
    explicit TLiveLogLines(const TQvGpibMon& mon, std::mutex* storeLock = nullptr);

    qint64 Count() const override { return fCount; }
    QString Line(qint64 index) const override;
    void Visit(qint64 first, qint64 end, const TTake& take) const override;

    // Adds `text` as the box's Lines->Add did: followed by a line end, so a text holding line breaks
    // gives several lines, and one ending with CR a single one.
    void AppendText(const QString& text);
    // Adds the quick line of record `record` of the store.
    void AppendRecord(qint64 record);

private:
    // A piece of the log: `fCount` lines starting at line `fFirstLine`, either texts from fTexts
    // (fFirstRecord < 0) or the quick lines of records from fFirstRecord on.
    struct TPiece {
        qint64 fFirstLine;
        qint64 fCount;
        qint64 fFirstRecord;
        qsizetype fFirstText;
    };
    qint64 PieceOf(qint64 line) const;
    void Render(QString& out, const TPiece& piece, qint64 line) const;

    const TQvGpibMon& fMon;
    std::mutex* fStoreLock;
    TLogNameTables fNames;
    std::vector<TPiece> fPieces;
    QStringList fTexts;
    qint64 fCount = 0;
};
