#include "views/TLogNormalLines.h"

#include "capture/TQvGpibMon_v001.h"

#include <algorithm>

namespace {
// A mode-10 record drops what is pending when it is shorter than this.
constexpr qsizetype kShortestClosedLine = 2;
} // namespace

TLogNormalLines::TLogNormalLines(const TQvGpibMon& mon) : fMon(mon), fNames(mon)
{
    // The same walk as ExeLogSimple, keeping where each line starts and ends instead of its text.
    // Only whether the pending text is empty or shorter than two characters matters, so its length
    // is counted no further than that.
    const qint64 records = mon.GetCountI();
    qint64 pendingFirst = 0;
    qsizetype pendingLength = 0;
    for (qint64 i = 0; i < records; ++i) {
        const TQvGpibData rec = mon.Data(i);
        if (pendingLength < kShortestClosedLine)
            pendingLength += GpibLines::QuickLength(rec, fNames.Names());
        bool line = false;
        switch (rec.Mode) {
        case GpibMode::Command:
        case GpibMode::Sent:
            line = true;
            break;
        case GpibMode::ClosingCrLf:
            line = pendingLength >= kShortestClosedLine;
            break;
        case GpibMode::ClosingLf:
        case GpibMode::Closing:
        case GpibMode::Closing2:
            line = pendingLength > 0;
            break;
        default:
            continue; // a continuation: the line goes on in the next record
        }
        if (line)
            fSpans.push_back({pendingFirst, i});
        pendingFirst = i + 1;
        pendingLength = 0;
    }
    fSpans.shrink_to_fit();
}

void TLogNormalLines::Render(QString& out, const TSpan& span) const
{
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
