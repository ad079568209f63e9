// The system data file (one text line per record: mode, data bytes, state bytes) and the checksum.
#include "capture/TQvGpibMon_v001.h"

#include "capture/TQvGpibMon_v001_Names.h"
#include "capture/TQvGpibMon_v001_TimeField.h"
#include "platform/TAnsiText.h"
#include "platform/TUiServices.h"
#include "settings/TQvSysUtils_v021.h"

#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace {

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";
// Lines are collected and handed to the writer in pieces of about this many characters.
constexpr qsizetype kWritePiece = 1 << 16;

// Writes "$HH" at `at` and returns the position after it.
QChar* PutHex(QChar* at, quint8 value)
{
    *at++ = QLatin1Char('$');
    *at++ = QChar(kHexDigits[value >> 4]);
    *at++ = QChar(kHexDigits[value & 0x0F]);
    return at;
}

// "$MM", three blanks before the first data byte ("  " + " $DD"), likewise before the first state
// byte, CR LF: 9 characters plus 8 per byte; a record with a time has its field before the CR LF.
void AppendSysLine(QString& out, const TQvGpibData& rec, qint64 timeNs, bool recordingMark)
{
    const qsizetype count = static_cast<qsizetype>(rec.Dat.size());
    const qsizetype start = out.size();
    out.resize(start + 9 + 8 * count);
    QChar* at = out.data() + start;
    at = PutHex(at, rec.Mode);
    *at++ = QLatin1Char(' ');
    *at++ = QLatin1Char(' ');
    for (const quint8 b : rec.Dat) {
        *at++ = QLatin1Char(' ');
        at = PutHex(at, b);
    }
    *at++ = QLatin1Char(' ');
    *at++ = QLatin1Char(' ');
    for (const quint8 s : rec.Cnt) {
        *at++ = QLatin1Char(' ');
        at = PutHex(at, s);
    }
    if (timeNs >= 0) {
        out.truncate(at - out.data());
        SysTimeField::Append(out, timeNs, recordingMark);
        out += QStringLiteral("\r\n");
        return;
    }
    *at++ = QLatin1Char('\r');
    *at++ = QLatin1Char('\n');
}

// Blank-separated fields: any run of blanks, tabs and commas separates them. These three bytes never
// occur inside a double-byte character of the code page, so the line is cut before it is decoded.
constexpr bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == ',';
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Every form but the one SaveSys writes goes through the field reader's integer syntax. That syntax
// accepts no character beyond ASCII, so its conversion stops at the first one whatever it decodes
// to: the field is handed over up to there, with "?" (never accepted either) for the rest. This
// spares decoding every field of a file full of double-byte text.
quint8 ConvertedFieldByte(QByteArrayView field)
{
    const auto beyondAscii = std::find_if(field.begin(), field.end(), [](char c) { return static_cast<uchar>(c) >= 0x80; });
    QString text = QString::fromLatin1(field.first(beyondAscii - field.begin()));
    if (beyondAscii != field.end())
        text += QLatin1Char('?');
    quint8 value = 0;
    TQvSysUtils::ExtractByteA(text, 1, value);
    return value;
}

// The byte of one field. "$H" and "$HH", the form SaveSys writes, is read here directly, as millions
// of them make a large capture.
inline quint8 FieldByte(const char* field, qsizetype size)
{
    if ((size == 2 || size == 3) && field[0] == '$') {
        const int high = HexDigit(field[1]);
        const int low = size == 3 ? HexDigit(field[2]) : 0;
        if (high >= 0 && low >= 0)
            return static_cast<quint8>(size == 3 ? high * 16 + low : high);
    }
    return ConvertedFieldByte(QByteArrayView(field, size));
}

// The last blank-separated field of `line`.
QByteArrayView LastField(QByteArrayView line)
{
    qsizetype end = line.size();
    while (end > 0 && IsSeparator(line[end - 1]))
        --end;
    qsizetype start = end;
    while (start > 0 && !IsSeparator(line[start - 1]))
        --start;
    return line.sliced(start, end - start);
}

// The byte of every blank-separated field of `line`, in order, into `fields`.
void ReadFieldBytes(QByteArrayView line, std::vector<quint8>& fields)
{
    fields.clear();
    const char* at = line.data();
    const char* const end = at + line.size();
    while (true) {
        while (at < end && IsSeparator(*at))
            ++at;
        if (at == end)
            return;
        const char* const start = at;
        while (at < end && !IsSeparator(*at))
            ++at;
        fields.push_back(FieldByte(start, at - start));
    }
}

} // namespace

bool TQvGpibMon::SaveSys(const QString& FName)
{
    TAnsiTextWriter writer(FName, TAnsiTextWriter::TMode::Replace);
    QString piece;
    piece.reserve(kWritePiece + 1024);
    const qint64 count = GetCountI();
    // Times that count from the start of a recording are told apart by their first field.
    bool unmarked = fTimeBase == TTimeBase::Recording;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 timeNs = TimeNs(i);
        AppendSysLine(piece, Data(i), timeNs, unmarked && timeNs >= 0);
        unmarked &= timeNs < 0;
        if (piece.size() >= kWritePiece) {
            writer.Write(piece);
            piece.truncate(0);
        }
    }
    writer.Write(piece);
    writer.Commit();
    return true;
}

void TQvGpibMon::AddSysRecord(std::span<const quint8> fields)
{
    // Field 1 is the mode, then N data bytes and N state bytes. An even field count leaves the last
    // field over; an empty line is a record of mode 0 (the missing field reads as 0).
    if (fields.empty()) {
        AddI(0);
        return;
    }
    const size_t bytes = (fields.size() - 1) / 2;
    AddI(fields[0]);
    AppendBytes(fields.subspan(1, bytes), fields.subspan(1 + bytes, bytes));
}

bool TQvGpibMon::LoadSys(const QString& FName)
{
    if (!QFileInfo(FName).isFile())
        return false;
    // Opening may throw; the records are only dropped once the file is open.
    TAnsiTextReader reader(FName);
    Reset();
    // Only the first character tells system data from anything else. '$' is one byte in the code
    // page and never part of a double-byte character, so the first byte answers, and a large file
    // of something else is refused without reading its first line.
    QByteArray line;
    if (!reader.FirstByteIs('$') || !reader.ReadLineBytes(line)) {
        UiServices().ShowError(QString::fromUtf8(GpibNames::kNotSystemData));
        return true;
    }
    std::vector<quint8> fields;
    do {
        ReadFieldBytes(line, fields);
        AddSysRecord(fields);
        // An even number of fields leaves the last one over: the record's time when it has the form.
        if (!fields.empty() && fields.size() % 2 == 0) {
            if (const auto time = SysTimeField::Parse(LastField(line))) {
                const TTimeBase base = time->fRecordingMark ? TTimeBase::Recording : TTimeBase::UnixEpoch;
                SetLastTimeNs(time->fNs, HasTimes() ? fTimeBase : base);
            }
        }
    } while (reader.ReadLineBytes(line));
    return true;
}

qint32 TQvGpibMon::CalcCheckSum()
{
    ExeLastBlock();
    quint32 sum = 0;
    for (const QString& line : SL) {
        for (const QChar c : line)
            sum += c.unicode() & 0xFF;
    }
    return static_cast<qint32>(sum);
}
