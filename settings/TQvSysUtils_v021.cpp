/*
 * Cuts one line of text into fields and converts a field to a number. Each reader first picks a
 * field as a view, by blank-separated or delimiter-separated counting, then either copies it to a
 * QString or passes it to the integer or float conversion. Conversions report a position code,
 * which the bool readers reduce to "code is 0". Two kinds of blank-field reader exist: those going
 * through BlankField see an empty field for a number below 1, which then fails to convert, while
 * those going through FieldA read field 1. No state is kept between calls apart from a C locale
 * created on first use.
 */
#include "settings/TQvSysUtils_v021.h"

#include "settings/TIntegerText.h"

#include <QByteArray>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

bool IsSeparator(QChar c)
{
    return TQvSysUtils::IsBlankSeparator(c.unicode());
}

// Calls `field` with each blank-separated field of `text` as a view into it, in order, until it
// returns false. One scan without copies: the field readers run it for every field they read.
template <typename Field>
void ForEachBlankField(QStringView text, Field field)
{
    const qsizetype len = text.size();
    qsizetype i = 0;
    while (i < len) {
        // Skipping the whole run of separators is what keeps empty fields from appearing: "A, ,5"
        // has the two fields "A" and "5".
        while (i < len && IsSeparator(text[i]))
            ++i;
        // Trailing separators end here, so they add no empty last field.
        if (i == len)
            return;
        const qsizetype start = i;
        while (i < len && !IsSeparator(text[i]))
            ++i;
        if (!field(text.sliced(start, i - start)))
            return;
    }
}

// Blank-separated field `n` (from 1) of `text` as a view into it; empty when there are fewer fields.
QStringView BlankField(QStringView text, qint64 n)
{
    QStringView found;
    if (n < 1)
        return found;
    qint64 number = 0;
    ForEachBlankField(text, [&](QStringView field) {
        // Returning false at field n stops the scan, so the rest of a long line is not read.
        if (++number < n)
            return true;
        found = field;
        return false;
    });
    return found;
}

// Delimiter-separated field `n` (an `n` below 1 counting as 1); empty when there are fewer fields.
QStringView DelimitedField(QStringView text, qint64 n, QChar delimit)
{
    if (n < 1)
        n = 1;
    const qsizetype len = text.size();
    qsizetype start = 0;
    qint64 field = 0;
    // The loop runs one step past the last character so that the end of the text closes the last
    // field. "a,,b" gives "a", "" and "b", and an empty text has one empty field.
    for (qsizetype i = 0; i <= len; ++i) {
        if (i == len || text[i] == delimit) {
            if (++field == n)
                return text.sliced(start, i - start);
            start = i + 1;
        }
    }
    return {};
}

// Takes the text up to the next quote, not the last one, so a quoted value cannot hold quotes
// here. A missing closing quote takes the rest of the text.
QStringView QuotedText(QStringView text)
{
    const qsizetype open = text.indexOf(u'"');
    if (open < 0)
        return {};
    const QStringView rest = text.sliced(open + 1);
    const qsizetype close = rest.indexOf(u'"');
    return close < 0 ? rest : rest.first(close);
}

// Created once and kept for the life of the process. ConvertFloat needs it because plain strtold
// follows the current locale, where the decimal point may be a comma.
locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// The decimal float syntax: blanks, a sign, digits with an optional "." and fraction (at least one
// digit in all), an optional exponent "E"/"e" with a sign and at least one digit; "." is the decimal
// point whatever the locale. A failed conversion gives 0.
long double ConvertFloat(QStringView s, qint32& code)
{
    const qsizetype len = s.size();
    // Reading past the end gives 0, which matches no digit, sign, point or exponent letter, so the
    // scans below need no length checks.
    const auto at = [&](qsizetype k) -> char16_t { return k < len ? s[k].unicode() : u'\0'; };
    const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    // Turns a 0-based index into the 1-based code: "12x" stops at index 2 and gives 3.
    const auto fail = [&](qsizetype index) {
        code = static_cast<qint32>(index + 1);
        return 0.0L;
    };

    qsizetype i = 0;
    while (i < len && s[i] == u' ')
        ++i;
    const qsizetype start = i;
    if (at(i) == u'-' || at(i) == u'+')
        ++i;
    qsizetype digits = 0;
    while (isDigit(at(i))) {
        ++i;
        ++digits;
    }
    if (at(i) == u'.') {
        ++i;
        while (isDigit(at(i))) {
            ++i;
            ++digits;
        }
    }
    // Digits on either side of the point are enough, so "5." and ".5" pass, while "." alone fails
    // with code 2.
    if (digits == 0)
        return fail(i);
    if (at(i) == u'e' || at(i) == u'E') {
        ++i;
        if (at(i) == u'-' || at(i) == u'+')
            ++i;
        // An exponent letter needs digits after it: "1e" fails with code 3 rather than being read
        // as 1.
        if (!isDigit(at(i)))
            return fail(i);
        while (isDigit(at(i)))
            ++i;
    }
    if (i < len)
        return fail(i);

    // Only ASCII is left, so Latin-1 is exact.
    const QByteArray ascii = s.sliced(start).toLatin1();
    // The scan above has already limited the syntax, so the forms strtold would also take, such as
    // hexadecimal, "inf" or "nan", do not get this far.
    const long double value = strtold_l(ascii.constData(), nullptr, CLocale());
    // An exponent beyond the range of the type is no number; a value too small for it is 0.
    if (std::isinf(value))
        return fail(len);
    code = 0;
    return value;
}

// A template so that the same conversion serves UTF-16 views and Latin-1 bytes. The value is
// returned even when `ok` is false, and the callers store it.
template <typename Text>
qint32 Integer32(Text field, bool& ok)
{
    qint32 code = 0;
    const qint32 value = IntegerText::Read<qint32>(field, code);
    ok = code == 0;
    return value;
}

qint64 Integer64(QStringView field, bool& ok)
{
    qint32 code = 0;
    const qint64 value = IntegerText::Read<qint64>(field, code);
    ok = code == 0;
    return value;
}

long double Float(QStringView field, bool& ok)
{
    qint32 code = 0;
    const long double value = ConvertFloat(field, code);
    ok = code == 0;
    return value;
}

// Field `n` as ExtractStringA takes it: an `n` below 1 reads field 1.
QStringView FieldA(QStringView text, qint64 n)
{
    return BlankField(text, n < 1 ? 1 : n);
}

} // namespace

QString TQvSysUtils::ChangeChar(const QString& Text, QChar SourceChar, QChar DistinationChar)
{
    QString result = Text;
    result.replace(SourceChar, DistinationChar);
    return result;
}

QString TQvSysUtils::ExtractString(QStringView OrigText, qint32 N)
{
    return BlankField(OrigText, N).toString();
}

QString TQvSysUtils::ExtractStringA(QStringView Text, qint64 N)
{
    return FieldA(Text, N).toString();
}

QString TQvSysUtils::ExtractString1st(QStringView OrigText)
{
    return BlankField(OrigText, 1).toString();
}

qint32 TQvSysUtils::ExtractStringMaxN(QStringView OrigText)
{
    qint32 count = 0;
    ForEachBlankField(OrigText, [&count](QStringView) {
        ++count;
        return true;
    });
    return count;
}

// The views point into the caller's characters, so that text must outlive the list and stay
// unchanged while it is used.
QList<QStringView> TQvSysUtils::BlankFields(QStringView Text)
{
    QList<QStringView> fields;
    ForEachBlankField(Text, [&fields](QStringView field) {
        fields.append(field);
        return true;
    });
    return fields;
}

QString TQvSysUtils::ExtractString(QStringView Text, qint32 N, QChar Delimit)
{
    return DelimitedField(Text, N, Delimit).toString();
}

QString TQvSysUtils::ExtractStringBetwQuota(QStringView Text)
{
    return QuotedText(Text).toString();
}

// The comma cut comes first, then the quotes: field 3 of `M, "a", "b"` is ` "b"`, which gives b. A
// field without quotes gives an empty string.
QString TQvSysUtils::ExtractStringWQuota(QStringView Text, qint32 N)
{
    return QuotedText(DelimitedField(Text, N, u',')).toString();
}

// The unnamed last parameter only tells this overload from the one that returns the value and a
// position code.
bool TQvSysUtils::ExtractInteger(QStringView Text, qint32 N, qint32& Value, quint8 /*Dumy*/)
{
    bool ok = false;
    Value = Integer32(BlankField(Text, N), ok);
    return ok;
}

qint32 TQvSysUtils::ExtractInteger(QStringView OrigText, qint32 N, qint32& Flg)
{
    return IntegerText::Read<qint32>(BlankField(OrigText, N), Flg);
}

bool TQvSysUtils::ExtractIntegerA(QStringView Text, qint32 N, qint32& Value)
{
    bool ok = false;
    Value = Integer32(FieldA(Text, N), ok);
    return ok;
}

bool TQvSysUtils::ExtractInt64(QStringView Text, qint32 N, qint64& Value)
{
    bool ok = false;
    Value = Integer64(BlankField(Text, N), ok);
    return ok;
}

qint64 TQvSysUtils::ExtractInt64(QStringView OrigText, qint32 N, qint32& Flg)
{
    return IntegerText::Read<qint64>(BlankField(OrigText, N), Flg);
}

// Read at 64 bits because the upper half of the quint32 range, such as 4000000000, does not fit a
// qint32.
bool TQvSysUtils::ExtractCardinalA(QStringView Text, qint32 N, quint32& Value)
{
    bool ok = false;
    Value = static_cast<quint32>(Integer64(FieldA(Text, N), ok));
    return ok;
}

bool TQvSysUtils::ExtractByte(QStringView Text, qint32 N, quint8& Value)
{
    bool ok = false;
    Value = static_cast<quint8>(Integer32(BlankField(Text, N), ok));
    return ok;
}

bool TQvSysUtils::ExtractByteA(QStringView Text, qint32 N, quint8& Value)
{
    bool ok = false;
    Value = static_cast<quint8>(Integer32(FieldA(Text, N), ok));
    return ok;
}

// Takes the field already cut, so the caller does the splitting; narrowing is the same as in
// ExtractByteA.
bool TQvSysUtils::ConvertByteLatin1(QByteArrayView Field, quint8& Value)
{
    bool ok = false;
    Value = static_cast<quint8>(Integer32(Field, ok));
    return ok;
}

bool TQvSysUtils::ExtractShortintA(QStringView Text, qint32 N, qint8& Value)
{
    bool ok = false;
    Value = static_cast<qint8>(Integer32(FieldA(Text, N), ok));
    return ok;
}

// Only the low 16 bits are kept: 65537 is stored as 1 and reported as converted.
bool TQvSysUtils::ExtractWord(QStringView Text, qint32 N, quint16& Value)
{
    bool ok = false;
    Value = static_cast<quint16>(Integer32(FieldA(Text, N), ok));
    return ok;
}

// The number is narrowed to a byte before the test, so 256 reads as false while 1 and 255 read as
// true. A field that is no number returns false from the function, which is separate from the
// value.
bool TQvSysUtils::ExtarctBoolean(QStringView Text, qint32 N, bool& Value)
{
    bool ok = false;
    Value = static_cast<quint8>(Integer32(BlankField(Text, N), ok)) != 0;
    return ok;
}

// On failure the output is overwritten with 0, so a default placed in Value beforehand does not
// survive.
bool TQvSysUtils::ExtractExtended(QStringView Text, qint32 N, long double& Value)
{
    bool ok = false;
    Value = Float(BlankField(Text, N), ok);
    return ok;
}

long double TQvSysUtils::ExtractExtended(QStringView OrigText, qint32 N, qint32& Flg)
{
    return ConvertFloat(BlankField(OrigText, N), Flg);
}

bool TQvSysUtils::ExtractExtendedA(QStringView Text, qint64 N, long double& Value)
{
    bool ok = false;
    Value = Float(FieldA(Text, N), ok);
    return ok;
}

bool TQvSysUtils::ExtractReal(QStringView Text, qint32 N, double& Value)
{
    bool ok = false;
    Value = static_cast<double>(Float(BlankField(Text, N), ok));
    return ok;
}

// Differs from ExtractReal only for N below 1: this one reads field 1, the other fails.
bool TQvSysUtils::ExtractDouble(QStringView Text, qint32 N, double& Value)
{
    bool ok = false;
    Value = static_cast<double>(Float(FieldA(Text, N), ok));
    return ok;
}
