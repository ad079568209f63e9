#pragma once
// The normal log (ExeLogSimple): the quick lines of consecutive records joined until a record ends
// them. The index holds, per line, the first and the last record joined into it.
#include "lines/TLogLines.h"
#include "lines/TLogRecordPrefix.h"

#include <vector>

class TLogNormalLines : public TLogLines {
public:
    // Shows the records the store holds now; the store must outlive the view.
    // The switches put the number and time of a line's first record before it.
    explicit TLogNormalLines(const TQvGpibMon& mon, TLogPrefixSwitches switches = {});

    qint64 Count() const override { return static_cast<qint64>(fSpans.size()); }
    QString Line(qint64 index) const override;
    void Visit(qint64 first, qint64 end, const TTake& take) const override;
    void Kinds(qint64 first, qint64 end, std::vector<TLogLineKind>& kinds) const override
    {
        RecordKinds(fMon, first, end, kinds);
    }
    TLineRecords RecordsOf(qint64 line) const override;
    qint64 LineOf(qint64 record) const override;

private:
    struct TSpan {
        qint64 fFirst;
        qint64 fLast;
    };
    void Render(QString& out, const TSpan& span) const;

    const TQvGpibMon& fMon;
    TLogNameTables fNames;
    TLogRecordPrefix fPrefix;
    std::vector<TSpan> fSpans;
};
