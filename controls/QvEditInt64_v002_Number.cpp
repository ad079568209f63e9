/*
 * Converts 64-bit numbers to binary, decimal or hexadecimal text and back, keeping no state: type,
 * sign and digit count come with each call. Format and Parse choose the routine by type. Signed
 * binary and hexadecimal write a negative number as the complement within the digit width, and
 * their parsers fold the upper half of that width back to negative; decimal uses a minus sign.
 * Results travel as return value plus flg, and a parser that sets flg above 0 returns 0 as the
 * value.
 */
#include "controls/QvEditInt64_v002_Number.h"

#include "settings/TIntegerText.h"

#include <limits>

namespace QvNumber {

namespace {

const QString kRangeJoint = QStringLiteral(" ～ ");

// A "1" at this place or beyond is 2^63 or more: no signed 64-bit value holds it.
constexpr int kBinPlaceLimit = 63;

quint64 Magnitude(qint64 value)
{
    // Negating in unsigned arithmetic also works for the smallest value: -2^63 gives 2^63, which a
    // signed negation could not hold.
    return value < 0 ? 0 - quint64(value) : quint64(value);
}

// Has no overflow check of its own; callers pass a digit count that ClampDigit has already
// limited.
qint64 Power(TQvType type, int digit)
{
    qint64 result = 1;
    for (int i = 0; i < digit; ++i)
        result *= Base(type);
    return result;
}

QString PadLeft(QString text, int digit)
{
    if (text.size() < digit)
        text.prepend(QString(digit - text.size(), u'0'));
    return text;
}

// Repeated division by 2, and the last quotient in front: 0 and 1 come out as "00" and "01".
QString BinDigits(quint64 m)
{
    QString text;
    // For 5 the loop puts down "1" (quotient 2), then "01" (quotient 1) and stops; the last
    // quotient in front gives "101".
    do {
        text.prepend(m % 2 ? u'1' : u'0');
        m /= 2;
    } while (m >= 2);
    text.prepend(m ? u'1' : u'0');
    return text;
}

QString HexDigits(quint64 m)
{
    return QString::number(m, 16).toUpper();
}

} // namespace

int Base(TQvType type)
{
    switch (type) {
    case TQvType::Bin:
        return 2;
    case TQvType::Hex:
        return 16;
    default:
        return 10;
    }
}

// One digit more would give 2^63, 16^16 = 2^64 or 10^19, and none of these fits a qint64.
int DigitLimit(TQvType type)
{
    switch (type) {
    case TQvType::Bin:
        return 62;
    case TQvType::Hex:
        return 15;
    default:
        return 18;
    }
}

int ClampDigit(TQvType type, int digit)
{
    if (digit < 1)
        return 1;
    return digit > DigitLimit(type) ? DigitLimit(type) : digit;
}

TRange Range(TQvType type, bool minus, int digit)
{
    const qint64 full = Power(type, ClampDigit(type, digit));
    TRange range;
    if (minus) {
        // Two hexadecimal digits give 256 and so -128 to 127; two decimal digits give 100 and so
        // -50 to 49.
        range.Min = -(full / 2);
        range.Max = full / 2 - 1;
    } else {
        range.Min = 0;
        range.Max = full;
    }
    range.Text = QString::number(range.Min) + kRangeJoint + QString::number(range.Max);
    return range;
}

QString FormatBin(qint64 value, bool minus, int digit, qint32& flg)
{
    const int d = ClampDigit(TQvType::Bin, digit);
    // Without a sign the digit count is only a minimum width: 9 with 2 digits comes out as "1001"
    // with code 0, neither cut nor reported.
    if (!minus) {
        flg = value < 0 ? 1 : 0;
        return PadLeft(BinDigits(Magnitude(value)), d);
    }
    const qint64 half = qint64(1) << (d - 1);
    if (value > half - 1 || value < -half) {
        flg = 1;
        return PadLeft(BinDigits(Magnitude(value)), d);
    }
    flg = 0;
    // Negative values in d-bit two's complement.
    const qint64 shown = value < 0 ? (qint64(1) << d) + value : value;
    // With 8 digits, -3 becomes 256 - 3 = 253 and is shown as "11111101".
    return PadLeft(BinDigits(quint64(shown)), d);
}

QString FormatHex(qint64 value, bool minus, int digit, qint32& flg)
{
    const int d = ClampDigit(TQvType::Hex, digit);
    if (!minus) {
        flg = value < 0 ? 1 : 0;
        return PadLeft(HexDigits(Magnitude(value)), d);
    }
    const qint64 full = Power(TQvType::Hex, d);
    if (value > full / 2 - 1 || value < -(full / 2)) {
        flg = 1;
        return PadLeft(HexDigits(Magnitude(value)), d);
    }
    flg = 0;
    // With 2 digits, -1 becomes 256 - 1 = 255, "FF". The sum is at least full / 2, so a negative
    // number starts with a digit from 8 to F, which is how ParseHex tells it apart.
    const qint64 shown = value < 0 ? full + value : value;
    return PadLeft(HexDigits(quint64(shown)), d);
}

QString FormatDec(qint64 value, bool minus, int digit, qint32& flg)
{
    const int d = ClampDigit(TQvType::Dec, digit);
    QString text;
    bool negative = false;
    if (!minus && value < 0) {
        flg = 1;
        text = QString::number(Magnitude(value));
    } else {
        flg = 0;
        negative = value < 0;
        text = QString::number(value);
    }
    // With 5 places 42 becomes "00042" and -42 becomes "-0042". The count only pads here; a longer
    // number is shown whole with code 0.
    if (text.size() < d) {
        // The sign counts as a digit place; the zeros go between it and the digits.
        const QString zeros(d - text.size(), u'0');
        text.insert(negative ? 1 : 0, zeros);
    }
    return text;
}

QString Format(TQvType type, qint64 value, bool minus, int digit, qint32& flg)
{
    switch (type) {
    case TQvType::Bin:
        return FormatBin(value, minus, digit, flg);
    case TQvType::Hex:
        return FormatHex(value, minus, digit, flg);
    default:
        return FormatDec(value, minus, digit, flg);
    }
}

QStringView TrimControl(QStringView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Only characters up to U+0020 go. A full-width blank (U+3000) stays in the text, and
    // ParseBin, for one, rejects it.
    while (first < last && text[first].unicode() <= 0x20)
        ++first;
    while (last > first && text[last - 1].unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

qint64 ReadInt64(QStringView text, qint32& code)
{
    return IntegerText::Read<qint64>(text, code, TDecimalOverflow::AtTheDigit);
}

qint64 ParseBin(QStringView text, bool minus, int digit, qint32& flg)
{
    const QStringView trimmed = TrimControl(text);
    quint64 raw = 0;
    bool tooLarge = false;
    // From the right, so that of several rejected characters the rightmost is the one reported.
    int place = 0;
    // k is the index from the left, used for the reported position, while place is the power of
    // two. Zeros may run on beyond place 63, since only a "1" there is too large.
    for (qsizetype k = trimmed.size() - 1; k >= 0; --k, ++place) {
        const QChar c = trimmed[k];
        if (c == u'1') {
            if (place >= kBinPlaceLimit)
                tooLarge = true;
            else
                raw |= quint64(1) << place;
        } else if (c != u'0') {
            flg = qint32(k + 1);
            return 0;
        }
    }
    // Tested after the loop, so a wrong character further left is reported in preference to the
    // overflow.
    if (tooLarge) {
        flg = 1;
        return 0;
    }
    flg = 0;
    if (!minus)
        return qint64(raw);
    const int d = ClampDigit(TQvType::Bin, digit);
    const quint64 full = quint64(1) << d;
    if (raw > full) {
        flg = 1;
        return 0;
    }
    // With 8 digits 127 stays 127, 128 becomes -128 and 255 becomes -1, the reverse of FormatBin.
    return raw >= full / 2 ? qint64(raw) - qint64(full) : qint64(raw);
}

qint64 ParseHex(QStringView text, bool minus, int digit, qint32& flg)
{
    const QStringView trimmed = TrimControl(text);
    // The "$" makes the reader take the digits as hexadecimal; positions count it.
    QString marked = trimmed.toString();
    // The mark has to follow a sign: "-1F" becomes "-$1F". In "1G", read as "$1G", the rejected
    // character is therefore number 3.
    const bool sign = !marked.isEmpty() && (marked[0] == u'-' || marked[0] == u'+');
    marked.insert(sign ? 1 : 0, u'$');
    qint32 code = 0;
    const qint64 raw = ReadInt64(marked, code);
    if (code > 0) {
        flg = code;
        return 0;
    }
    flg = 0;
    if (!minus)
        return raw;
    const qint64 full = Power(TQvType::Hex, ClampDigit(TQvType::Hex, digit));
    // A signed box takes negative numbers as complement digits only: with 2 digits "FF" gives -1,
    // while a text that reads as negative is refused.
    if (raw > full || raw < 0) {
        flg = 1;
        return 0;
    }
    return raw >= full / 2 ? raw - full : raw;
}

// Takes no digit count: decimal text fails on a wrong character or on 64-bit overflow, not for
// lying outside Range. A caller that needs that limit has to compare the result itself.
qint64 ParseDec(QStringView text, bool minus, qint32& flg)
{
    const QStringView trimmed = TrimControl(text);
    qint32 code = 0;
    const qint64 value = ReadInt64(trimmed, code);
    if (code > 0) {
        flg = code;
        return 0;
    }
    if (!minus && value < 0) {
        // An unsigned box takes the magnitude; 2^63 has none, so it fails at its last digit as the
        // same number without the minus sign would.
        if (value == std::numeric_limits<qint64>::min()) {
            flg = qint32(trimmed.size());
            return 0;
        }
        flg = 0;
        return -value;
    }
    flg = 0;
    return value;
}

qint64 Parse(TQvType type, QStringView text, bool minus, int digit, qint32& flg)
{
    switch (type) {
    case TQvType::Bin:
        return ParseBin(text, minus, digit, flg);
    case TQvType::Hex:
        return ParseHex(text, minus, digit, flg);
    default:
        return ParseDec(text, minus, flg);
    }
}

} // namespace QvNumber
