/*
 * Passes queries on to the view of a shared capture after checking, under the read guard, that the
 * capture is still of the generation the view was built from. Current does both, and the guard it
 * returns must stay in scope for as long as the view or the store is read. Drawing and searching
 * take a new guard for each stretch, so the generation is checked again each time. Once it
 * differs, text reads empty and lookups answer -1, false or an empty range.
 */
#include "lines/TCaptureLines.h"

#include <algorithm>
#include <vector>

namespace {
// Lines drawn per guard, and lines searched per guard: small enough that a run waiting to write
// waits a moment at most.
constexpr qint64 kDrawStretch = 256;
constexpr qint64 kFindStretch = 16384;
} // namespace

std::optional<TSharedCapture::TRead> TCaptureLinesBase::Current() const
{
    // The guard is taken before the generations are compared and is handed to the caller, so the
    // answer still holds while the caller reads.
    TSharedCapture::TRead store = fCapture.Read();
    if (store->Generation() != fGeneration)
        return std::nullopt;
    return store;
}

QString TCaptureLinesBase::Line(qint64 index) const
{
    const auto store = Current();
    return store ? View().Line(index) : QString();
}

void TCaptureLinesBase::Visit(qint64 first, qint64 end, const TTake& take) const
{
    if (!ClampRange(first, end))
        return;
    QString text;
    std::vector<qsizetype> starts;
    for (qint64 from = first; from < end; from += kDrawStretch) {
        const qint64 to = std::min(end, from + kDrawStretch);
        text.resize(0);
        starts.clear();
        // The guard lives only as long as this block, so it is released before `take` is called
        // below.
        if (const auto store = Current()) {
            View().Visit(from, to, [&](qint64, QStringView line) {
                starts.push_back(text.size());
                text += line;
                return true;
            });
        }
        // Lines the view did not deliver start at the end of the text and so read empty, but
        // `take` still gets them. If three lines are due and only "ab" and "c" come, the starts 0,
        // 2 become 0, 2, 3, and the closing 3 gives the third line no length.
        starts.resize(static_cast<size_t>(to - from), text.size());
        starts.push_back(text.size());
        for (qint64 index = from; index < to; ++index) {
            const size_t at = static_cast<size_t>(index - from);
            if (!take(index, QStringView(text).mid(starts[at], starts[at + 1] - starts[at])))
                return;
        }
    }
}

void TCaptureLinesBase::Kinds(qint64 first, qint64 end, std::vector<TLogLineKind>& kinds) const
{
    if (const auto store = Current())
        View().Kinds(first, end, kinds);
    else
        TLogLines::Kinds(first, end, kinds);
}

qint64 TCaptureLinesBase::FindLine(qint64 first, qint64 end, const TLogSearch& search, bool forward) const
{
    if (search.IsEmpty() || !ClampRange(first, end))
        return -1;
    const qint64 stretches = (end - first + kFindStretch - 1) / kFindStretch;
    for (qint64 n = 0; n < stretches; ++n) {
        const qint64 from = forward ? first + n * kFindStretch : std::max(first, end - (n + 1) * kFindStretch);
        const qint64 to = forward ? std::min(end, from + kFindStretch) : end - n * kFindStretch;
        const auto store = Current();
        if (!store)
            return -1;
        const qint64 found = View().FindLine(from, to, search, forward);
        if (found >= 0)
            return found;
    }
    return -1;
}

TLineRecords TCaptureLinesBase::RecordsOf(qint64 line) const
{
    const auto store = Current();
    return store ? View().RecordsOf(line) : TLineRecords{};
}

qint64 TCaptureLinesBase::LineOf(qint64 record) const
{
    const auto store = Current();
    return store ? View().LineOf(record) : -1;
}

TLineRecords TCaptureLinesBase::RecordsIn(qint64 line) const
{
    const auto store = Current();
    return store ? View().RecordsIn(line) : TLineRecords{};
}

qint64 TCaptureLinesBase::LineWith(qint64 record) const
{
    const auto store = Current();
    return store ? View().LineWith(record) : -1;
}

bool TCaptureLinesBase::IsMarked(qint64 line) const
{
    const auto store = Current();
    if (!store)
        return false;
    // The view is asked under the same guard as the marks, so the record range and the marks
    // belong to the same state of the capture.
    const TLineRecords records = View().RecordsOf(line);
    return !records.IsEmpty() && (*store)->Marks().AnyIn(records.fFirst, records.fLast);
}
