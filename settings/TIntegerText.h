#pragma once
// The one reader of whole numbers in text, behind every field of the settings file and the system
// data file, the integer edit box and the simulator's scenarios: optional blanks (U+0020 only), an
// optional "+" or "-", then "$", "x", "X", "0x" or "0X" with hexadecimal digits (a bit pattern of
// the type, negated by "-"), or decimal digits within the signed range of the type.
//
// `code` is 0 when the whole text converted, otherwise the 1-based position where reading stopped
// (1 for an empty text, one past the end when the text ran out too early). On failure the result is
// the unsigned number of the digits taken so far, without the sign.
#include <QtGlobal>
#include <QChar>
#include <limits>
#include <type_traits>

// Where a decimal number too large for the type stops. Hexadecimal numbers take no further digit
// once one more would not fit, in both.
enum class TDecimalOverflow {
    // The field syntax: no further digit once the value exceeds a tenth of the maximum; a number
    // that took all its digits but lies outside the range fails one past its end.
    AfterAllDigits,
    // The edit box: reading stops at the digit that would take the value out of the range.
    AtTheDigit,
};

namespace IntegerText {

inline int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// Character code of a text's character: UTF-16, or a Latin-1 byte (the system data reader
// converts its fields undecoded).
inline char16_t CodeOf(QChar c)
{
    return c.unicode();
}
inline char16_t CodeOf(char c)
{
    return static_cast<uchar>(c);
}

// `S` is qint32 or qint64; `Text` a QStringView or a QByteArrayView of Latin-1.
template <typename S, typename Text>
S Read(Text s, qint32& code, TDecimalOverflow overflow = TDecimalOverflow::AfterAllDigits)
{
    using U = std::make_unsigned_t<S>;
    constexpr U kMax = static_cast<U>(std::numeric_limits<S>::max());
    // A value above these takes no further digit.
    constexpr U kDecimalLimit = kMax / 10;
    constexpr U kHexLimit = kMax >> 3;

    const qsizetype len = s.size();
    const auto at = [&](qsizetype k) -> char16_t { return k < len ? CodeOf(s[k]) : u'\0'; };
    const auto fail = [&](qsizetype index, U value) {
        code = static_cast<qint32>(index + 1);
        return static_cast<S>(value);
    };

    qsizetype i = 0;
    while (i < len && CodeOf(s[i]) == u' ')
        ++i;
    bool negative = false;
    if (at(i) == u'-') {
        negative = true;
        ++i;
    } else if (at(i) == u'+') {
        ++i;
    }
    bool hex = false;
    const char16_t first = at(i);
    if (first == u'$' || first == u'x' || first == u'X') {
        hex = true;
        i += 1;
    } else if (first == u'0' && (at(i + 1) == u'x' || at(i + 1) == u'X')) {
        hex = true;
        i += 2;
    }
    if (i >= len)
        return fail(i, 0);

    U value = 0;
    if (hex) {
        for (; i < len; ++i) {
            const int digit = HexDigit(CodeOf(s[i]));
            if (digit < 0 || value > kHexLimit)
                return fail(i, value);
            value = value * 16 + static_cast<U>(digit);
        }
    } else {
        // A minus sign reaches one further: -2^63 is read, 2^63 is not.
        const U limit = negative ? kMax + 1 : kMax;
        for (; i < len; ++i) {
            const char16_t c = CodeOf(s[i]);
            if (c < u'0' || c > u'9')
                return fail(i, value);
            const U digit = static_cast<U>(c - u'0');
            if (overflow == TDecimalOverflow::AtTheDigit ? value > (limit - digit) / 10 : value > kDecimalLimit)
                return fail(i, value);
            value = value * 10 + digit;
        }
        if (value > limit)
            return fail(len, value);
    }
    code = 0;
    return static_cast<S>(negative ? U(0) - value : value);
}

} // namespace IntegerText
