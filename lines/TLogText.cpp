/*
 * Turns a view's lines back into text for copying and saving, and splits plain text into lines by
 * the text box's rules. Text and Write both take lines through Visit and stop it early by
 * returning false from the callback. Write collects lines into large pieces for the writer;
 * TLogBoxText holds a writing function, and SaveEditedData commits the file only after that
 * function has succeeded.
 */
#include "lines/TLogText.h"

#include "platform/TAnsiText.h"

namespace {

constexpr QChar kCr(13);
constexpr QChar kLf(10);
constexpr QLatin1StringView kCrLf("\r\n");
// Text handed to the writer at once: large enough for few writes, small enough to stay unnoticed.
constexpr qsizetype kWritePiece = 1 << 20;
// Progress is told about every so many lines.
constexpr qint64 kProgressLines = 1 << 16;

} // namespace

QStringList LogText::BoxLines(QStringView text)
{
    QStringList lines;
    TBoxBreaks breaks;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (breaks.Take(text[i].unicode())) {
        case TBoxBreaks::TStep::Text:
            break;
        case TBoxBreaks::TStep::Break:
            lines << text.sliced(start, i - start).toString();
            start = i + 1;
            break;
        case TBoxBreaks::TStep::Paired:
            // The CR has already ended the line, so only the start moves past the LF: "A\r\nB"
            // gives "A" and "B" with no empty line between.
            start = i + 1;
            break;
        }
    }
    if (breaks.EndAddsLine())
        lines << text.sliced(start).toString();
    return lines;
}

std::optional<QString> LogText::Text(const TLogLines& lines, TLogPos from, TLogPos to, qsizetype maxChars)
{
    if (from.fLine == to.fLine) {
        QString text = lines.Line(from.fLine).mid(from.fColumn, to.fColumn - from.fColumn);
        if (text.size() > maxChars)
            return std::nullopt;
        return text;
    }
    QString text = lines.Line(from.fLine).mid(from.fColumn);
    bool tooLong = false;
    lines.Visit(from.fLine + 1, to.fLine, [&](qint64, QStringView line) {
        text += kLf;
        text += line;
        // Checked after each line, so an oversized selection stops early, at most one line past
        // the limit.
        tooLong = text.size() > maxChars;
        return !tooLong;
    });
    if (tooLong)
        return std::nullopt;
    text += kLf;
    text += QStringView(lines.Line(to.fLine)).left(to.fColumn);
    if (text.size() > maxChars)
        return std::nullopt;
    return text;
}

bool LogText::Write(const TLogLines& lines, TAnsiTextWriter& writer, const std::function<bool(qint64)>& progress)
{
    QString piece;
    // The size is checked only after a line is added, so a piece can run past the limit; the extra
    // room spares a reallocation for lines up to about a thousand characters.
    piece.reserve(kWritePiece + 1024);
    bool stopped = false;
    lines.Visit(0, lines.Count(), [&](qint64 index, QStringView line) {
        piece += line;
        piece += kCrLf;
        if (piece.size() >= kWritePiece) {
            writer.Write(piece);
            piece.resize(0);
        }
        if (progress && (index + 1) % kProgressLines == 0 && !progress(index + 1))
            stopped = true;
        return !stopped;
    });
    if (stopped)
        return false;
    // Hands over what has gathered since the last full piece; without this the end of the log
    // would be lost.
    writer.Write(piece);
    return true;
}

TLogBoxText::TLogBoxText(const QString& text)
    : fIsEmpty([text] { return text.isEmpty(); }),
      fWrite([text](TAnsiTextWriter& writer) {
          writer.Write(QString(text).replace(kLf, kCrLf));
          return true;
      })
{
}

TLogBoxText::TLogBoxText(std::function<bool()> isEmpty, TWrite write)
    : fIsEmpty(std::move(isEmpty)), fWrite(std::move(write))
{
}

bool TLogBoxText::SaveEditedData(const QString& path) const
{
    TAnsiTextWriter writer(path, TAnsiTextWriter::TMode::Replace);
    if (!Write(writer))
        return false;
    writer.Write(u"\r\n");
    writer.Commit();
    return true;
}
