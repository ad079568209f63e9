#pragma once
// The detailed log: the detail rendering (PrnLogDetail) of every record split at its CRs, so one
// line per bus byte. The index is where each record's lines start (a prefix sum of the byte counts).
//
// A detail line depends only on the record's kind (command, sent, other), the byte and five bits of
// its state byte, so a search first decides for each of those few thousand lines whether it holds
// the text and then runs over the bytes of the store: millions of lines in a blink. With a record's
// number or time before each line that no longer holds, and a search reads every line.
#include "lines/TLogLines.h"
#include "lines/TLogRecordPrefix.h"

#include <algorithm>
#include <array>
#include <vector>

class TLogDetailLines : public TLogLines {
public:
    // Shows the records the store holds now; the store must outlive the view.
    // The switches put the number and time of its record before each line.
    explicit TLogDetailLines(const TQvGpibMon& mon, TLogPrefixSwitches switches = {});

    qint64 Count() const override { return fStarts.back(); }
    // The line record `record` starts at (a record without bytes has none: the next record's first
    // line); the record count gives Count(). Clamped to the records.
    qint64 FirstLine(qint64 record) const
    {
        return fStarts[static_cast<size_t>(std::clamp<qint64>(record, 0, qint64(fStarts.size()) - 1))];
    }
    QString Line(qint64 index) const override;
    void Visit(qint64 first, qint64 end, const TTake& take) const override;
    qint64 FindLine(qint64 first, qint64 end, const TLogSearch& search, bool forward) const override;
    void Kinds(qint64 first, qint64 end, std::vector<TLogLineKind>& kinds) const override
    {
        RecordKinds(fMon, first, end, kinds);
    }
    TLineRecords RecordsOf(qint64 line) const override;
    qint64 LineOf(qint64 record) const override;

private:
    // The record that line `index` (a line of the view) belongs to.
    qint64 RecordAt(qint64 index) const;
    // For each kind of record (other, command, sent) and byte, one bit per value of the shown state
    // bits: whether that line holds the text.
    using TMatchTable = std::array<std::array<quint32, 256>, 3>;

    // The table for `search`; the last one is kept, as find-next asks for the same text again.
    const TMatchTable& MatchTable(const TLogSearch& search) const;

    const TQvGpibMon& fMon;
    TLogNameTables fNames;
    TLogRecordPrefix fPrefix;
    // First line of each record, then the number of lines: one entry more than records.
    std::vector<qint64> fStarts;
    mutable QString fTableText;
    mutable Qt::CaseSensitivity fTableCase = Qt::CaseSensitive;
    mutable TMatchTable fTable{};
};
