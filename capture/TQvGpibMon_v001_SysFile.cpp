// The system data file (one text line per record: mode, data bytes, state bytes) and the checksum.
#include "capture/TQvGpibMon_v001.h"

#include "capture/TQvGpibMon_v001_Names.h"
#include "capture/TQvGpibMon_v001_TimeField.h"
#include "capture/THexDigits.h"
#include "platform/TAnsiText.h"
#include "platform/TFileName.h"
#include "settings/TQvSysUtils_v021.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";
// Lines are collected and handed to the writer in pieces of about this many characters.
constexpr qsizetype kWritePiece = 1 << 16;

// Writes "$HH" at `at` and returns the position after it.
template <typename TChar>
TChar* PutHex(TChar* at, quint8 value)
{
    *at++ = TChar(u'$');
    *at++ = TChar(kHexDigits[value >> 4]);
    *at++ = TChar(kHexDigits[value & 0x0F]);
    return at;
}

// " $HH" of every byte, as four characters at once.
constexpr std::array<std::array<char, 4>, 256> kByteFields = [] {
    std::array<std::array<char, 4>, 256> fields{};
    for (int b = 0; b < 256; ++b)
        fields[b] = {' ', '$', static_cast<char>(kHexDigits[b >> 4]), static_cast<char>(kHexDigits[b & 0x0F])};
    return fields;
}();

#if defined(__SSE2__)
// " $HH" of the bytes in the low eight of `v`: the fields of the first four in `first`, of the next
// four in `second`.
inline void HexFields(__m128i v, __m128i& first, __m128i& second)
{
    const __m128i digits = HexDigits(v);
    const __m128i lead = _mm_set1_epi16(0x2420); // " $"
    first = _mm_unpacklo_epi16(lead, digits);
    second = _mm_unpackhi_epi16(lead, digits);
}
#endif

// Writes " $HH" for each of `bytes` at `at` and returns the position after them.
template <typename TChar>
TChar* PutFields(TChar* at, std::span<const quint8> bytes)
{
#if defined(__SSE2__)
    if constexpr (sizeof(TChar) == 1) {
        __m128i first;
        __m128i second;
        while (bytes.size() >= 8) {
            HexFields(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes.data())), first, second);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at), first);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 16), second);
            at += 32;
            bytes = bytes.subspan(8);
        }
        if (bytes.size() >= 4) {
            quint32 four;
            std::memcpy(&four, bytes.data(), 4);
            HexFields(_mm_cvtsi32_si128(static_cast<int>(four)), first, second);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at), first);
            at += 16;
            bytes = bytes.subspan(4);
        }
    }
#endif
    for (const quint8 b : bytes) {
        if constexpr (sizeof(TChar) == 1) {
            std::memcpy(at, kByteFields[b].data(), 4);
            at += 4;
        } else {
            *at++ = TChar(u' ');
            at = PutHex(at, b);
        }
    }
    return at;
}

// "$MM", three blanks before the first data byte ("  " + " $DD"), likewise before the first state
// byte, CR LF: 9 characters plus 8 per byte; a record with a time has its field before the CR LF.
// The most characters the line of `rec` takes.
qsizetype SysLineRoom(const TQvGpibData& rec, qint64 timeNs)
{
    return 9 + 8 * static_cast<qsizetype>(rec.Dat.size()) + (timeNs >= 0 ? SysTimeField::kMaxChars : 0);
}

// Writes the line of `rec` at `at` (room for SysLineRoom) and returns the position after it.
template <typename TChar>
TChar* PutSysLine(TChar* at, const TQvGpibData& rec, qint64 timeNs, bool recordingMark)
{
    at = PutHex(at, rec.Mode);
    *at++ = TChar(u' ');
    *at++ = TChar(u' ');
    at = PutFields(at, rec.Dat);
    *at++ = TChar(u' ');
    *at++ = TChar(u' ');
    at = PutFields(at, rec.Cnt);
    if (timeNs >= 0)
        at = SysTimeField::Put(at, timeNs, recordingMark);
    *at++ = TChar(u'\r');
    *at++ = TChar(u'\n');
    return at;
}

// `TText` is QString (files written through the code page) or QByteArray (the characters are all
// ASCII: the journal writes them as they are).
template <typename TText>
void AppendSysLines(const TQvGpibMon& store, TText& out, qint64 from, qint64 to, bool& markPending)
{
    // The text grows in steps of many lines, not a resize per line: a journal renders every record
    // of a run. What is left over goes at the end.
    constexpr qsizetype kTypicalRoom = 64;
    constexpr qint64 kStepLines = 1024;
    qsizetype used = out.size();
    qint64 left = to - from;
    store.ForEachRecord(from, to, [&](const TQvGpibData& rec, qint64 timeNs) {
        const qsizetype room = SysLineRoom(rec, timeNs);
        if (out.size() - used < room)
            out.resize(used + std::max(room, std::min(left, kStepLines) * kTypicalRoom));
        --left;
        // Times that count from the start of a recording are told apart by their first field.
        used = PutSysLine(out.data() + used, rec, timeNs, markPending && timeNs >= 0) - out.data();
        markPending &= timeNs < 0;
    });
    out.truncate(used);
}

// What each byte is to the line cutter. Blank-separated fields: any run of the field readers'
// separators (blanks, tabs and commas) separates them. None of these bytes occurs inside a
// double-byte character of the code page, so lines are cut before anything is decoded.
enum TByteKind : quint8 { kFieldByte, kSeparator, kLineFeed, kReturn };
constexpr std::array<quint8, 256> kByteKinds = [] {
    std::array<quint8, 256> kinds{};
    for (int c = 0; c < 256; ++c) {
        if (TQvSysUtils::IsBlankSeparator(static_cast<char16_t>(c)))
            kinds[c] = kSeparator;
    }
    kinds['\n'] = kLineFeed;
    kinds['\r'] = kReturn;
    return kinds;
}();

constexpr quint8 kNoDigit = 0xFF;
constexpr std::array<quint8, 256> kHexValues = [] {
    std::array<quint8, 256> values{};
    values.fill(kNoDigit);
    for (int d = 0; d < 10; ++d)
        values['0' + d] = static_cast<quint8>(d);
    for (int d = 0; d < 6; ++d)
        values['A' + d] = values['a' + d] = static_cast<quint8>(10 + d);
    return values;
}();

inline quint8 KindOf(char c)
{
    return kByteKinds[static_cast<uchar>(c)];
}

inline quint8 HexValue(char c)
{
    return kHexValues[static_cast<uchar>(c)];
}

#if defined(__SSE2__)
// Four fields " $HH" in the 16 bytes at `at`: true, with their bytes written to `out`, or false
// when the 16 bytes are anything else (`out` may be written then too). Whether a fifth field runs
// on behind them is for the caller to check.
inline bool FourBlankHexFields(const char* at, quint8* out)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // Bytes 0 and 1 of each field: " $".
    const __m128i lead = _mm_cmpeq_epi32(_mm_and_si128(v, _mm_set1_epi32(0xFFFF)), _mm_set1_epi32(0x2420));
    // Bytes 2 and 3: hexadecimal digits. The compares are signed: bytes from 0x80 up fail them all.
    const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
    const __m128i letter =
        _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(lower, _mm_set1_epi8('f' + 1)));
    const __m128i valid = _mm_and_si128(lead, _mm_or_si128(_mm_or_si128(digit, letter), _mm_set1_epi32(0xFFFF)));
    if (_mm_movemask_epi8(valid) != 0xFFFF)
        return false;
    const __m128i values = _mm_or_si128(_mm_and_si128(digit, _mm_sub_epi8(v, _mm_set1_epi8('0'))),
                                        _mm_andnot_si128(digit, _mm_sub_epi8(lower, _mm_set1_epi8('a' - 10))));
    // Per field the two digit values sit in bytes 2 and 3: high * 16 + low, then the four bytes packed.
    const __m128i digits = _mm_srli_epi32(values, 16);
    const __m128i bytes = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(digits, _mm_set1_epi32(0xFF)), 4), _mm_srli_epi32(digits, 8));
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(bytes, bytes), bytes);
    const quint32 four = static_cast<quint32>(_mm_cvtsi128_si32(packed));
    std::memcpy(out, &four, 4);
    return true;
}
#endif

// What ReadFieldBytes found in a line.
struct TFieldScan {
    qsizetype fCount = 0;         // fields
    qsizetype fNonNumbers = 0;    // fields that are not numbers in the integer field syntax
    qsizetype fLastNonNumber = 0; // 1-based number of the last of them
};

// The byte of every blank-separated field of the line at `at`, in order, into `fields` (room for
// one per two bytes of the line), what it found into `scan`; returns where the next line starts.
// The line must end with an LF; `end` is where the readable bytes end (at or after that LF). A CR
// that does not stand just before the LF would have to be dropped from the middle of the line:
// then the result is nullptr and the caller hands over the line again without its CRs.
const char* ReadFieldBytes(const char* at, const char* end, quint8* fields, TFieldScan& scan)
{
    scan = {};
    quint8* out = fields;
    for (;;) {
        // The fields SaveSys writes, one blank before each: " $HH" after " $HH". Millions of them
        // make a large capture, so they are read four at a time where the processor can, then
        // one by one. The line's LF stops each test before it could look past the line; anything
        // else is left to the steps below.
#if defined(__SSE2__)
        while (end - at > 16 && FourBlankHexFields(at, out) && KindOf(at[16]) != kFieldByte) {
            out += 4;
            at += 16;
        }
#else
        (void)end;
#endif
        while (at[0] == ' ' && at[1] == '$') {
            const quint8 high = HexValue(at[2]);
            const quint8 low = high == kNoDigit ? kNoDigit : HexValue(at[3]);
            if (low == kNoDigit || KindOf(at[4]) == kFieldByte)
                break;
            *out++ = static_cast<quint8>(high << 4 | low);
            at += 4;
        }
        quint8 kind = KindOf(*at);
        while (kind == kSeparator)
            kind = KindOf(*++at);
        if (kind != kFieldByte) {
            scan.fCount = out - fields;
            if (kind == kLineFeed)
                return at + 1;
            return at[1] == '\n' ? at + 2 : nullptr;
        }
        // "$HH" after other separators (the mode, the first byte of each group).
        if (at[0] == '$') {
            const quint8 high = HexValue(at[1]);
            const quint8 low = high == kNoDigit ? kNoDigit : HexValue(at[2]);
            if (low != kNoDigit && KindOf(at[3]) != kFieldByte) {
                *out++ = static_cast<quint8>(high << 4 | low);
                at += 3;
                continue;
            }
        }
        // Any other form through the field reader's integer syntax. That syntax accepts no
        // character beyond ASCII, so its conversion stops at the first such byte whatever it
        // decodes to, and the undecoded bytes give the same value as the decoded text.
        const char* const start = at;
        while (KindOf(*at) == kFieldByte)
            ++at;
        if (*at == '\r' && at[1] != '\n')
            return nullptr;
        if (!TQvSysUtils::ConvertByteLatin1(QByteArrayView(start, at), *out++)) {
            ++scan.fNonNumbers;
            scan.fLastNonNumber = out - fields;
        }
    }
}

// The last blank-separated field of the line `line` (which ends with its LF, and a CR only just
// before that).
QByteArrayView LastField(QByteArrayView line)
{
    qsizetype end = line.size();
    while (end > 0 && KindOf(line[end - 1]) != kFieldByte)
        --end;
    qsizetype start = end;
    while (start > 0 && KindOf(line[start - 1]) == kFieldByte)
        --start;
    return line.sliced(start, end - start);
}

} // namespace

void TQvGpibMon::SaveSys(const QString& FName)
{
    TAnsiTextWriter writer(FName, TAnsiTextWriter::TMode::Replace);
    QString piece;
    piece.reserve(kWritePiece + 1024);
    const qint64 count = GetCountI();
    bool markPending = SysMarkPending();
    for (qint64 i = 0; i < count; ++i) {
        AppendSysLines(piece, i, i + 1, markPending);
        if (piece.size() >= kWritePiece) {
            writer.Write(piece);
            piece.truncate(0);
        }
    }
    writer.Write(piece);
    writer.Commit();
}

void TQvGpibMon::AppendSysLines(QString& Out, qint64 From, qint64 To, bool& MarkPending) const
{
    ::AppendSysLines(*this, Out, From, To, MarkPending);
}

void TQvGpibMon::AppendSysLines(QByteArray& Out, qint64 From, qint64 To, bool& MarkPending) const
{
    ::AppendSysLines(*this, Out, From, To, MarkPending);
}

void TQvGpibMon::AddSysRecord(std::span<const quint8> fields, const TByteFlags& ownTalk)
{
    // Field 1 is the mode, then N data bytes and N state bytes. An even field count leaves the last
    // field over; an empty line is a record of mode 0 (the missing field reads as 0).
    if (fields.empty()) {
        AddI(0);
        return;
    }
    const size_t bytes = (fields.size() - 1) / 2;
    AddI(fields[0]);
    AppendBytes(fields.subspan(1, bytes), fields.subspan(1 + bytes, bytes), ownTalk);
}

TLoadSysOutcome TQvGpibMon::LoadSys(const QString& FName, TSysRefusal refusal)
{
    TLoadSysOutcome outcome;
    if (!FileName::IsFile(FName)) {
        outcome.fCode = TLoadSys::NotAFile;
        return outcome;
    }
    // Opening may throw; the records are only dropped once the file is open.
    TAnsiTextReader reader(FName);
    if (refusal == TSysRefusal::Empties)
        Reset();
    // Only the first character of the first line tells system data from anything else, so only
    // its first byte is read: '$' is one byte in the code page and never part of a double-byte
    // character, and a CR before it would be dropped from the line.
    if (reader.FirstByte() != '$') {
        outcome.fCode = TLoadSys::NotSystemData;
        outcome.fMessage = QCoreApplication::translate("TQvGpibMon", GpibNames::kNotSystemData);
        return outcome;
    }
    if (refusal == TSysRefusal::Keeps)
        Reset();
    const TByteFlags ownTalk = OwnTalkBytes();
    std::vector<quint8> fields;
    TFieldScan scan;
    qint64 lineNumber = 0;
    QByteArray withoutReturns;
    QByteArrayView lines;
    while (reader.ReadLineBlock(lines)) {
        // A line has at most one field per two of its bytes.
        fields.resize(std::max(fields.size(), static_cast<size_t>(lines.size() / 2 + 1)));
        const char* at = lines.data();
        const char* const end = at + lines.size();
        while (at < end) {
            ++lineNumber;
            const char* next = ReadFieldBytes(at, end, fields.data(), scan);
            QByteArrayView line;
            if (next != nullptr) {
                line = QByteArrayView(at, next);
            } else {
                next = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at))) + 1;
                withoutReturns = QByteArray(at, next - at);
                withoutReturns.removeIf([](char c) { return c == '\r'; });
                line = withoutReturns;
                ReadFieldBytes(line.data(), line.data() + line.size(), fields.data(), scan);
            }
            AddSysRecord(std::span(fields.data(), static_cast<size_t>(scan.fCount)), ownTalk);
            // An even number of fields leaves the last one over: the record's time when it has the form.
            if (scan.fCount > 0 && scan.fCount % 2 == 0) {
                if (const auto time = SysTimeField::Parse(LastField(line))) {
                    const TTimeBase base = time->fRecordingMark ? TTimeBase::Recording : TTimeBase::UnixEpoch;
                    SetLastTimeNs(time->fNs, HasTimes() ? fTimeBase : base);
                    // A time is no number of the integer syntax, and no field the record is made of.
                    if (scan.fLastNonNumber == scan.fCount)
                        --scan.fNonNumbers;
                }
            }
            if (scan.fNonNumbers > 0 && outcome.fNonNumberLines++ == 0)
                outcome.fFirstNonNumberLine = lineNumber;
            at = next;
        }
    }
    outcome.fCode = TLoadSys::Loaded;
    return outcome;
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
