#pragma once
// The simple log: the quick line (PrnLogQuick) of every record of the store, one line per record.
// No index at all: line i is record i.
#include "lines/TLogLines.h"
#include "lines/TLogRecordPrefix.h"

class TLogSimpleLines : public TLogLines {
public:
    // Shows the records the store holds now; the store must outlive the view.
    // The switches put each record's number and time before its line.
    explicit TLogSimpleLines(const TQvGpibMon& mon, TLogPrefixSwitches switches = {});

    qint64 Count() const override { return fCount; }
    QString Line(qint64 index) const override;
    void Visit(qint64 first, qint64 end, const TTake& take) const override;
    void Kinds(qint64 first, qint64 end, std::vector<TLogLineKind>& kinds) const override
    {
        RecordKinds(fMon, first, end, kinds);
    }
    TLineRecords RecordsOf(qint64 line) const override;
    qint64 LineOf(qint64 record) const override;

private:
    const TQvGpibMon& fMon;
    TLogNameTables fNames;
    TLogRecordPrefix fPrefix;
    qint64 fCount;
};
