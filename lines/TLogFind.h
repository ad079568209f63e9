#pragma once
// Find in a log view, as a find bar does it: from the cursor forward or backward, on over the end
// to the other end when asked to, one line at a time (a match never spans a line end).
#include "lines/TLogLines.h"

#include <optional>

struct TLogMatch {
    TLogPos fPos;              // where the match starts
    qsizetype fLength = 0;     // its length in characters
    bool fWrapped = false;     // found only after going on over the end
};

namespace LogFind {

// Forward: the first match starting at or after `from`. Backward: the last match starting before
// `from`. With `wrap`, the search goes on from the other end of the log up to `from`'s line.
std::optional<TLogMatch> Find(const TLogLines& lines, const TLogSearch& search, TLogPos from, bool forward, bool wrap);

} // namespace LogFind
