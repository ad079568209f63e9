#pragma once
// What a core operation that can fail in an expected way hands back: a code its caller branches on,
// and the text the user is told about it, already in the window's language (empty when there is
// nothing to tell). The core never shows it; the window puts it in its box, the command-line tool
// on standard error. File-system failures are not outcomes: they still throw TFileError.
#include <QString>

// The first code of every TCode is its success.
template <typename TCode>
struct TOutcome {
    TCode fCode{};
    QString fMessage;

    bool Is(TCode code) const { return fCode == code; }
    explicit operator bool() const { return fCode == TCode{}; }
};
