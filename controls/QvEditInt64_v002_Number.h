#pragma once
// The number side of the integer edit box: limits, range text, and turning a 64-bit value into
// binary, decimal or hexadecimal text and back. No widget here, so tests and fuzz targets can call
// it directly; the box itself only stores the settings and the results.
//
// Formatting code: 0 = the value in its normal form; 1 = outside the signed range (binary,
// hexadecimal) or negative in an unsigned box, shown as its magnitude.
// Parse code: 0 = accepted; 1 = out of range in a signed binary or hexadecimal box; otherwise the
// 1-based position of the rejected character.
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <cstdint>

enum class TQvType : std::uint8_t { Bin = 0, Dec = 1, Hex = 2 };

namespace QvNumber {

// Base of a type: 2, 10 or 16.
int Base(TQvType type);
// Largest digit count of a type (base^d stays below 2^63): 62, 18 or 15.
int DigitLimit(TQvType type);
// `digit` brought into 1 ... DigitLimit(type).
int ClampDigit(TQvType type, int digit);

struct TRange {
    qint64 Min = 0;
    qint64 Max = 0;
    QString Text; // decimal minimum, " ～ ", decimal maximum
};
// Signed: -b^d/2 ... b^d/2 - 1; unsigned: 0 ... b^d (b^d itself, as the box has always shown it).
TRange Range(TQvType type, bool minus, int digit);

// Text of `value` without the leading blank; `flg` receives the formatting code.
QString FormatBin(qint64 value, bool minus, int digit, qint32& flg);
QString FormatHex(qint64 value, bool minus, int digit, qint32& flg);
QString FormatDec(qint64 value, bool minus, int digit, qint32& flg);
QString Format(TQvType type, qint64 value, bool minus, int digit, qint32& flg);

// Value of `text`; `flg` receives the parse code. Leading and trailing blanks and control
// characters are ignored.
qint64 ParseBin(QStringView text, bool minus, int digit, qint32& flg);
qint64 ParseHex(QStringView text, bool minus, int digit, qint32& flg);
qint64 ParseDec(QStringView text, bool minus, qint32& flg);
qint64 Parse(TQvType type, QStringView text, bool minus, int digit, qint32& flg);

// The integer reader of the field syntax (IntegerText::Read) for 64 bits, stopping at a decimal
// digit that would overflow: `code` is 0 for a complete text, else the position where reading
// stopped (a non-digit, or a digit that would overflow 64 bits).
qint64 ReadInt64(QStringView text, qint32& code);

// `text` without leading and trailing characters up to U+0020 (blanks and control characters).
QStringView TrimControl(QStringView text);

} // namespace QvNumber
