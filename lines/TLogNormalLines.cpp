#include "lines/TLogNormalLines.h"

#include "capture/TQvGpibMon_v001.h"

#include <algorithm>

namespace {
// Whether a line is kept depends on its length only up to the most a closing record asks for, so
// the pending length is counted no further.
constexpr qint64 kCountedLength = GpibMode::ShortestClosed(GpibMode::ClosingCrLf);
} // namespace

TLogNormalLines::TLogNormalLines(const TQvGpibMon& mon, TLogPrefixSwitches switches)
    : fMon(mon), fNames(mon), fPrefix(switches, mon)
{
    // The same walk as ExeLogSimple, keeping where each line starts and ends instead of its text.
    const qint64 records = mon.GetCountI();
    qint64 pendingFirst = 0;
    qint64 pendingLength = 0;
    for (qint64 i = 0; i < records; ++i) {
        const TQvGpibData rec = mon.Data(i);
        if (pendingLength < kCountedLength)
            pendingLength += GpibLines::QuickLength(rec, fNames.Names());
        const GpibMode::TLineEnd end = GpibMode::NormalLineEnd(rec.Mode, pendingLength);
        if (end == GpibMode::TLineEnd::GoesOn)
            continue;
        if (end == GpibMode::TLineEnd::Shown)
            fSpans.push_back({pendingFirst, i});
        pendingFirst = i + 1;
        pendingLength = 0;
    }
    fSpans.shrink_to_fit();
}

void TLogNormalLines::Render(QString& out, const TSpan& span) const
{
    fPrefix.Append(out, fMon, span.fFirst);
    for (qint64 i = span.fFirst; i <= span.fLast; ++i)
        GpibLines::AppendQuick(out, fMon.Data(i), fNames.Names());
}

QString TLogNormalLines::Line(qint64 index) const
{
    QString line;
    if (index >= 0 && index < Count())
        Render(line, fSpans[static_cast<size_t>(index)]);
    return line;
}

void TLogNormalLines::Visit(qint64 first, qint64 end, const TTake& take) const
{
    if (!ClampRange(first, end))
        return;
    QString line;
    for (qint64 i = first; i < end; ++i) {
        line.resize(0);
        Render(line, fSpans[static_cast<size_t>(i)]);
        if (!take(i, line))
            return;
    }
}

TLineRecords TLogNormalLines::RecordsOf(qint64 line) const
{
    if (line < 0 || line >= Count())
        return {};
    const TSpan& span = fSpans[static_cast<size_t>(line)];
    return {span.fFirst, span.fLast};
}

qint64 TLogNormalLines::LineOf(qint64 record) const
{
    // A record of a dropped line has none: the next line shown stands for it.
    const auto at = std::lower_bound(fSpans.begin(), fSpans.end(), record,
                                     [](const TSpan& span, qint64 value) { return span.fLast < value; });
    return at == fSpans.end() ? -1 : at - fSpans.begin();
}
