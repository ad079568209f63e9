/*
 * Searches the cursor's own line first, then has the view's FindLine name the nearest line that
 * holds the text, and only then renders that line to get the column. With wrap, a second FindLine
 * covers the rest of the log. Both directions follow the same three steps.
 */
#include "lines/TLogFind.h"

namespace {

// The match in line `index` found as the view's FindLine said there is one: the first, or the last.
std::optional<TLogMatch> MatchIn(const TLogLines& lines, const TLogSearch& search, qint64 index, bool forward,
                                 bool wrapped)
{
    if (index < 0)
        return std::nullopt;
    const QString line = lines.Line(index);
    const qsizetype column = forward ? search.IndexIn(line) : search.LastIndexIn(line);
    if (column < 0)
        return std::nullopt;
    return TLogMatch{{index, column}, search.Length(), wrapped};
}

} // namespace

std::optional<TLogMatch> LogFind::Find(const TLogLines& lines, const TLogSearch& search, TLogPos from, bool forward,
                                       bool wrap)
{
    if (search.IsEmpty())
        return std::nullopt;
    const qint64 count = lines.Count();
    const QString here = lines.Line(from.fLine);
    if (forward) {
        if (from.fColumn <= here.size()) {
            const qsizetype column = search.IndexIn(here, from.fColumn);
            if (column >= 0)
                return TLogMatch{{from.fLine, column}, search.Length(), false};
        }
        if (auto match = MatchIn(lines, search, lines.FindLine(from.fLine + 1, count, search, true), true, false))
            return match;
        if (!wrap)
            return std::nullopt;
        // The cursor's line is searched again, whole this time, so a match before the cursor is
        // still found.
        return MatchIn(lines, search, lines.FindLine(0, from.fLine + 1, search, true), true, true);
    }
    // At column 0 nothing can start before the cursor, and the -1 passed on would mean anywhere in
    // the line. In "abab" with the cursor at 2, "ab" is sought from 1 backward and found at 0.
    if (from.fColumn > 0) {
        const qsizetype column = search.LastIndexIn(here, from.fColumn - 1);
        if (column >= 0)
            return TLogMatch{{from.fLine, column}, search.Length(), false};
    }
    if (auto match = MatchIn(lines, search, lines.FindLine(0, from.fLine, search, false), false, false))
        return match;
    if (!wrap)
        return std::nullopt;
    return MatchIn(lines, search, lines.FindLine(from.fLine, count, search, false), false, true);
}
