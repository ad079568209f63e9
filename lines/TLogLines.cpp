/*
 * Gives views their shared defaults for reading lines in order, searching them and telling their
 * kinds, built on the Count, Line and RecordsOf of each view. FindLine reads through the virtual
 * Visit, so a view that renders into one buffer there speeds up its searches as well. Ranges are
 * half-open: the end line is not part of them.
 */
#include "lines/TLogLines.h"

#include "capture/TQvGpibMon_v001.h"

#include <algorithm>

namespace {
// A backward search visits the lines in pieces of this many, from the end.
constexpr qint64 kBackwardPiece = 4096;
} // namespace

TLogSearch::TLogSearch(const QString& text, Qt::CaseSensitivity cs) : fText(text), fMatcher(text, cs)
{
}

qsizetype TLogSearch::LastIndexIn(QStringView line, qsizetype from) const
{
    if (IsEmpty())
        return -1;
    return line.lastIndexOf(QStringView(fText), from, fMatcher.caseSensitivity());
}

// Changes the caller's own variables, so the loops after it need no further checks: with 10 lines,
// [-3, 50) becomes [0, 10).
bool TLogLines::ClampRange(qint64& first, qint64& end) const
{
    first = std::max<qint64>(first, 0);
    end = std::min(end, Count());
    return first < end;
}

void TLogLines::Visit(qint64 first, qint64 end, const TTake& take) const
{
    if (!ClampRange(first, end))
        return;
    for (qint64 i = first; i < end; ++i) {
        if (!take(i, Line(i)))
            return;
    }
}

void TLogLines::Kinds(qint64 first, qint64 end, std::vector<TLogLineKind>& kinds) const
{
    kinds.assign(static_cast<size_t>(std::max<qint64>(0, end - first)), TLogLineKind::Plain);
}

void TLogLines::RecordKinds(const TQvGpibMon& mon, qint64 first, qint64 end, std::vector<TLogLineKind>& kinds) const
{
    kinds.clear();
    for (qint64 i = first; i < end; ++i) {
        const qint64 record = RecordOf(i);
        kinds.push_back(record < 0 ? TLogLineKind::Plain : LogLineKind::OfMode(mon.Data(record).Mode));
    }
}

qint64 TLogLines::FindLine(qint64 first, qint64 end, const TLogSearch& search, bool forward) const
{
    // An empty text would be found at column 0 of every line, so it is turned away first.
    if (search.IsEmpty() || !ClampRange(first, end))
        return -1;
    qint64 found = -1;
    if (forward) {
        Visit(first, end, [&](qint64 index, QStringView line) {
            if (!search.In(line))
                return true;
            found = index;
            return false;
        });
        return found;
    }
    // Backward: piece by piece from the end, each piece visited forward, its last match kept.
    for (qint64 pieceEnd = end; pieceEnd > first && found < 0; pieceEnd -= kBackwardPiece) {
        // For [0, 10000) the pieces are [5904, 10000), [1808, 5904) and [0, 1808); a match in one
        // ends the loop before earlier lines are rendered.
        const qint64 pieceFirst = std::max(first, pieceEnd - kBackwardPiece);
        Visit(pieceFirst, pieceEnd, [&](qint64 index, QStringView line) {
            if (search.In(line))
                found = index;
            return true;
        });
    }
    return found;
}

TLogNameTables::TLogNameTables(const TQvGpibMon& mon) : fCnt(mon.MapCnt), fDat(mon.MapDat)
{
}
