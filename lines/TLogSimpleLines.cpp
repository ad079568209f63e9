/*
 * Renders each record as one line on demand, with line and record numbers the same, within a
 * record count taken at construction, so records added later don't show.
 */
#include "lines/TLogSimpleLines.h"

#include "capture/TQvGpibMon_v001.h"

#include <algorithm>

TLogSimpleLines::TLogSimpleLines(const TQvGpibMon& mon, TLogPrefixSwitches switches)
    : fMon(mon), fNames(mon), fPrefix(switches, mon), fCount(mon.GetCountI())
{
}

QString TLogSimpleLines::Line(qint64 index) const
{
    QString line;
    if (index >= 0 && index < fCount) {
        fPrefix.Append(line, fMon, index);
        GpibLines::AppendQuick(line, fMon.Data(index), fNames.Names());
    }
    return line;
}

void TLogSimpleLines::Visit(qint64 first, qint64 end, const TTake& take) const
{
    if (!ClampRange(first, end))
        return;
    QString line;
    for (qint64 i = first; i < end; ++i) {
        // Empties the buffer but keeps its memory for the next line, which is why a taker must not
        // hold on to the view it gets.
        line.resize(0);
        fPrefix.Append(line, fMon, i);
        GpibLines::AppendQuick(line, fMon.Data(i), fNames.Names());
        if (!take(i, line))
            return;
    }
}

TLineRecords TLogSimpleLines::RecordsOf(qint64 line) const
{
    return line >= 0 && line < fCount ? TLineRecords{line, line} : TLineRecords{};
}

qint64 TLogSimpleLines::LineOf(qint64 record) const
{
    return record < fCount ? std::max<qint64>(record, 0) : -1;
}
