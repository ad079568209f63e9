#pragma once
// The live log of a monitor run: the run's own lines (the opening lines, the closing lines) and one
// quick line per record as the records arrive. Records are kept as ranges of record numbers in the
// capture, so a run of any length costs a few integers here; the text lines are the few the run
// writes itself. The capture is read under its read guard: the run writes it on another thread.
#include "capture/TSharedCapture.h"
#include "lines/TLogLines.h"
#include "lines/TLogRecordPrefix.h"

#include <QStringList>
#include <vector>

class TLiveLogLines : public TLogLines {
public:
    // The quick lines are rendered from `capture` with its name tables as they are now (a run sets
    // the own address before its log starts). The capture must outlive the view.
    explicit TLiveLogLines(const TSharedCapture& capture);

    qint64 Count() const override { return fCount; }
    QString Line(qint64 index) const override;
    void Visit(qint64 first, qint64 end, const TTake& take) const override;
    // The run's own lines are messages; a record's line is what the record is.
    void Kinds(qint64 first, qint64 end, std::vector<TLogLineKind>& kinds) const override;

    // Puts each record's number and time before its line, from now on (lines drawn before keep
    // their text until they are drawn again).
    void SetPrefix(TLogPrefixSwitches switches);
    TLineRecords RecordsOf(qint64 line) const override;
    qint64 LineOf(qint64 record) const override;
    bool IsMarked(qint64 line) const override;

    // Adds `text` as the box's Lines->Add did: followed by a line end, so a text holding line breaks
    // gives several lines, and one ending with CR a single one.
    void AppendText(const QString& text);
    // Adds the quick lines of the records the capture gained up to `change` (a change of lineage:
    // the capture was emptied, and its records are counted from its first again).
    void AppendRecords(const TCaptureChange& change);

private:
    // A piece of the log: `fCount` lines starting at line `fFirstLine`, either texts from fTexts
    // (fFirstRecord < 0) or the quick lines of records from number fFirstRecord on.
    struct TPiece {
        qint64 fFirstLine;
        qint64 fCount;
        qint64 fFirstRecord;
        qsizetype fFirstText;
    };
    qint64 PieceOf(qint64 line) const;
    // The run's number of the record on `line`; -1 for a line of text.
    qint64 NumberOf(qint64 line) const;
    // The index in `mon` of the record numbered `number` in the run; -1 once it has gone (dropped,
    // or the capture emptied or replaced).
    qint64 IndexOf(const TQvGpibMon& mon, qint64 number) const;
    // Under a read guard of the capture (`mon`).
    void Render(QString& out, const TQvGpibMon& mon, const TPiece& piece, qint64 line) const;

    const TSharedCapture& fCapture;
    TLogNameTables fNames;
    TLogRecordPrefix fPrefix;
    // The records shown so far (fRecords: the number of the next), of the capture's lineage then.
    TCaptureChange fShown;
    std::vector<TPiece> fPieces;
    QStringList fTexts;
    qint64 fCount = 0;
};
