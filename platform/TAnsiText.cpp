#include "platform/TAnsiText.h"

#include "platform/TFileError.h"
#include "platform/TFileName.h"

#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kCodePage = "CP932";
// Files are read in pieces of this size: large enough that a file of hundreds of megabytes takes
// few reads, small enough to stay in the processor's cache while its lines are cut.
constexpr qsizetype kReadPiece = 256 * 1024;

bool IsAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

bool IsAscii(QByteArrayView bytes)
{
    for (char b : bytes) {
        if (static_cast<unsigned char>(b) >= 0x80)
            return false;
    }
    return true;
}

// Encodes one character (a code point, as UTF-16) or gives "?" when the code page has no byte for it.
QByteArray EncodeCharacter(QStringView character)
{
    QStringEncoder encoder(kCodePage, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(character);
    if (encoder.hasError() || bytes.isEmpty())
        return QByteArrayLiteral("?");
    // ICU's own substitute for an unmappable character is 0x1A (or a 0xFCFC pair); turn it into "?".
    if (bytes == QByteArrayLiteral("\x1a") && character != QStringView(u"\u001a"))
        return QByteArrayLiteral("?");
    // A round trip tells a real mapping from a substitute.
    QStringDecoder decoder(kCodePage, QStringConverter::Flag::Stateless);
    if (QString(decoder.decode(bytes)) != character)
        return QByteArrayLiteral("?");
    return bytes;
}

// The CP932 lead bytes of two-byte characters, and the bytes that may follow one.
bool IsLeadByte(quint8 byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool IsTrailByte(quint8 byte)
{
    return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

// Bytes of the character that starts at `i`: two for a lead byte with a byte that may follow it,
// else one (a lead byte without its second byte stands alone, and is no character).
qsizetype CharacterWidth(QByteArrayView bytes, qsizetype i)
{
    return IsLeadByte(quint8(bytes[i])) && i + 1 < bytes.size() && IsTrailByte(quint8(bytes[i + 1])) ? 2 : 1;
}

// What the converter makes of what it cannot decode: its substitute U+001A, U+FFFD, or nothing
// (a lead byte at the end).
bool IsDecoded(QStringView decoded, qsizetype characters)
{
    return decoded.size() == characters && !decoded.contains(QChar(0x1a))
           && !decoded.contains(QChar::ReplacementCharacter);
}

// Appends the text of `run`, `characters` characters of one or two bytes each, none of them ASCII
// on its own. A character the code page does not decode becomes U+FFFD.
void AppendRun(QString& text, QByteArrayView run, qsizetype characters)
{
    QStringDecoder decoder(kCodePage, QStringConverter::Flag::Stateless);
    const QString decoded = decoder.decode(run);
    if (IsDecoded(decoded, characters)) {
        text += decoded;
        return;
    }
    for (qsizetype i = 0; i < run.size();) {
        const qsizetype width = CharacterWidth(run, i);
        QStringDecoder one(kCodePage, QStringConverter::Flag::Stateless);
        const QString character = one.decode(run.sliced(i, width));
        text += IsDecoded(character, 1) ? character : QString(QChar::ReplacementCharacter);
        i += width;
    }
}

} // namespace

QByteArray AnsiText::Encode(QStringView text)
{
    if (IsAscii(text))
        return text.toLatin1();
    QByteArray out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        const qsizetype width = (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        if (c.unicode() < 0x80)
            out.append(static_cast<char>(c.unicode()));
        else if (c.unicode() == 0x00A5)
            out.append('\x5c');
        else if (c.unicode() == 0x203E)
            out.append('\x7e');
        else
            out.append(EncodeCharacter(text.mid(i, width)));
        i += width;
    }
    return out;
}

QString AnsiText::Decode(QByteArrayView bytes)
{
    if (IsAscii(bytes))
        return QString::fromLatin1(bytes);
    // The converter stands U+001A in for what it cannot decode and drops a lead byte at the end;
    // written back, U+001A became the byte 0x1A, which ends the settings file for its reader, so one
    // stray byte cut everything after it. Such bytes become U+FFFD here, which every writer turns
    // into "?" (the bytes themselves are not kept). ASCII bytes are taken as they are, as in ASCII
    // lines: the converter would give 0x1A, 0x1C and 0x7F as other control characters.
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        if (quint8(bytes[i]) < 0x80) {
            text += QLatin1Char(bytes[i]);
            ++i;
            continue;
        }
        const qsizetype start = i;
        qsizetype characters = 0;
        while (i < bytes.size() && quint8(bytes[i]) >= 0x80) {
            i += CharacterWidth(bytes, i);
            ++characters;
        }
        AppendRun(text, bytes.sliced(start, i - start), characters);
    }
    return text;
}

TAnsiTextReader::TAnsiTextReader(const QString& path, bool substituteEndsFile, TTextCoding coding)
    : fPath(path), fSubstituteEndsFile(substituteEndsFile), fCoding(coding)
{
    const int fd = ::open(FileName::ToSystem(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw TFileError(path, FileName::Reason(errno));
    struct stat status;
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(fd);
        throw TFileError(path, FileName::Reason(EISDIR));
    }
    // Unbuffered: the reader keeps its own buffer, and large files are read in large pieces.
    if (!fFile.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw TFileError(path, fFile.errorString());
    }
}

bool TAnsiTextReader::Fill()
{
    if (fEnded)
        return false;
    // Only bytes not yet handed out stay; the buffer grows only while they alone fill most of it
    // (a line longer than a piece), by doubling, so even a line of gigabytes is read in linear time.
    const qsizetype unread = fEnd - fStart;
    if (fStart > 0) {
        std::memmove(fBuffer.data(), fBuffer.constData() + fStart, static_cast<size_t>(unread));
        fStart = 0;
        fEnd = unread;
    }
    if (fBuffer.size() - fEnd < kReadPiece)
        fBuffer.resize(std::max(2 * fBuffer.size(), fEnd + kReadPiece));
    const qint64 got = fFile.read(fBuffer.data() + fEnd, fBuffer.size() - fEnd);
    if (got < 0)
        throw TFileError(fPath, fFile.errorString());
    if (got == 0) {
        fEnded = true;
        return false;
    }
    const qsizetype before = fEnd;
    fEnd += got;
    if (fSubstituteEndsFile) {
        // The text ends at the mark: nothing after it is ever handed out or read.
        if (const void* mark = std::memchr(fBuffer.constData() + before, '\x1a', static_cast<size_t>(got))) {
            fEnd = static_cast<const char*>(mark) - fBuffer.constData();
            fEnded = true;
            return fEnd > before;
        }
    }
    return true;
}

int TAnsiTextReader::FirstByte()
{
    qsizetype at = fStart;
    for (;;) {
        while (at < fEnd && fBuffer.at(at) == '\r')
            ++at;
        if (at < fEnd)
            return static_cast<uchar>(fBuffer.at(at));
        // Only CRs so far. One of them stands for the first line, which has begun; the others are
        // dropped now, as lines drop every CR, so that a file of nothing else costs no memory.
        if (at > fStart)
            fStart = at - 1;
        if (!Fill())
            return -1;
        at = fStart;
    }
}

bool TAnsiTextReader::ReadLineBytes(QByteArray& line)
{
    qsizetype searched = 0; // bytes from fStart known to hold no LF
    const char* lf = nullptr;
    for (;;) {
        lf = static_cast<const char*>(
            std::memchr(fBuffer.constData() + fStart + searched, '\n', static_cast<size_t>(fEnd - fStart - searched)));
        if (lf != nullptr)
            break;
        searched = fEnd - fStart;
        if (!Fill())
            break;
    }
    if (lf == nullptr && fStart == fEnd)
        return false;
    const qsizetype end = lf != nullptr ? lf - fBuffer.constData() : fEnd;
    // The caller's buffer keeps its capacity from line to line: files of millions of short lines
    // would otherwise spend most of their time allocating.
    line.resize(end - fStart);
    std::memcpy(line.data(), fBuffer.constData() + fStart, static_cast<size_t>(end - fStart));
    fStart = lf != nullptr ? end + 1 : end;
    if (line.contains('\r'))
        line.removeIf([](char c) { return c == '\r'; });
    return true;
}

bool TAnsiTextReader::ReadLineBlock(QByteArrayView& lines)
{
    qsizetype searched = 0; // bytes from fStart known to hold no LF
    qsizetype end = 0;
    for (;;) {
        const void* lf = memrchr(fBuffer.constData() + fStart + searched, '\n', static_cast<size_t>(fEnd - fStart - searched));
        if (lf != nullptr) {
            end = static_cast<const char*>(lf) - fBuffer.constData() + 1;
            break;
        }
        searched = fEnd - fStart;
        if (!Fill()) {
            if (fStart == fEnd)
                return false;
            // The last line lacks its LF: it gets one, so that every line of a block ends alike.
            if (fEnd == fBuffer.size())
                fBuffer.resize(fEnd + 1);
            fBuffer[fEnd++] = '\n';
            end = fEnd;
            break;
        }
    }
    lines = QByteArrayView(fBuffer.constData() + fStart, end - fStart);
    fStart = end;
    return true;
}

bool TAnsiTextReader::ReadLine(QString& line)
{
    if (!ReadLineBytes(fBytes))
        return false;
    line = fCoding == TTextCoding::Ansi ? AnsiText::Decode(fBytes) : QString::fromLatin1(fBytes);
    return true;
}

TAnsiTextWriter::TAnsiTextWriter(const QString& path, TMode mode, TTextCoding coding)
    : fFile(path, mode), fCoding(coding)
{
}

void TAnsiTextWriter::Write(QStringView text)
{
    fFile.Write(fCoding == TTextCoding::Ansi ? AnsiText::Encode(text) : text.toLatin1());
}

void TAnsiTextWriter::WriteLine(QStringView line)
{
    QByteArray bytes = fCoding == TTextCoding::Ansi ? AnsiText::Encode(line) : line.toLatin1();
    bytes.append("\r\n", 2);
    fFile.Write(bytes);
}

void TAnsiTextWriter::Commit()
{
    fFile.Commit();
}
