#pragma once
// The text of a log view as the text box gave it out: lines broken as the box broke them, a
// selection copied with LF between lines, the whole log saved with CR LF after every line. Saving
// writes piece by piece, so a log of tens of millions of lines never exists as one text.
#include "lines/TLogLines.h"

#include <QStringList>
#include <functional>
#include <optional>

class TAnsiTextWriter;

// Where a text box breaks a text, one character at a time: at CR LF, at a lone CR and at a lone LF;
// the line end after the text pairs with a CR the text ends with. BoxLines splits by it, and the
// received-text view counts lines by it without making them.
class TBoxBreaks {
public:
    enum class TStep {
        Text,  // a character of the line
        Break, // ends the line
        Paired // the LF of a CR LF: the CR ended the line
    };
    TStep Take(char16_t c)
    {
        const bool paired = c == kLf && fLastCr;
        fLastCr = c == kCr;
        if (paired)
            return TStep::Paired;
        return c == kCr || c == kLf ? TStep::Break : TStep::Text;
    }
    // Whether the line end after the text ends one more line: not when a CR just did.
    bool EndAddsLine() const { return !fLastCr; }

private:
    static constexpr char16_t kCr = 13;
    static constexpr char16_t kLf = 10;
    bool fLastCr = false;
};

namespace LogText {

// The lines a text box makes of `text` followed by a line end (TBoxBreaks), so "A\rB" is two lines
// and "A\r" one.
QStringList BoxLines(QStringView text);

// The text from `from` to `to` (from <= to), lines joined by LF; nullopt when it would be longer
// than `maxChars` characters.
std::optional<QString> Text(const TLogLines& lines, TLogPos from, TLogPos to, qsizetype maxChars);

// Writes every line followed by CR LF. `progress` (may be empty) hears the number of lines written
// so far every few thousand lines and stops the writing by returning false; the result is false
// then. File failures throw TFileError, as the writer does.
bool Write(const TLogLines& lines, TAnsiTextWriter& writer, const std::function<bool(qint64)>& progress = {});

} // namespace LogText

// The text of a log box as a file is written from it, without holding it whole: whether there is
// any, and the writing of it (CR LF after every line). A plain text converts to one, for small texts
// and tests.
class TLogBoxText {
public:
    using TWrite = std::function<bool(TAnsiTextWriter&)>;

    TLogBoxText(const QString& text = QString());
    TLogBoxText(std::function<bool()> isEmpty, TWrite write);

    bool IsEmpty() const { return fIsEmpty(); }
    // Writes the text; false when the user stopped the writing. File failures throw TFileError.
    bool Write(TAnsiTextWriter& writer) const { return fWrite(writer); }
    // Writes the edited data file `path` (created or replaced): the text and one more line end.
    // False when the user stopped the writing: the file stays as it was. File failures throw.
    bool SaveEditedData(const QString& path) const;

private:
    std::function<bool()> fIsEmpty;
    TWrite fWrite;
};
