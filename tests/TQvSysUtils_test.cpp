/*
 * Checks, mostly by tables, how a line of text is split into numbered fields and how a field is
 * converted to an integer, boolean or floating-point value. Conversion builds on splitting: a
 * missing field arrives as empty text and fails at position 1. Many readers come in two forms, one
 * returning the value with a stop code and one returning success with the value as output, and the
 * tables hold both to the same expectations. The calls are static and keep no state between tests,
 * but the last test changes the process locale for a moment.
 */
#include "settings/TQvSysUtils_v021.h"

#include "settings/TIntegerText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <limits>

using Sys = TQvSysUtils;
using namespace Qt::StringLiterals;

namespace {

// In these rows the two readers differ only for field numbers below one: the plain one returns
// empty text, the A form returns field one.
struct TFieldCase {
    QString fText;
    qint32 fN;
    QString fField;  // ExtractString
    QString fFieldA; // ExtractStringA
};

TEST(TQvSysUtilsFields, BlankSeparatedFields)
{
    // Blanks, tabs and commas all separate, and a run of them counts as one separator. Leading and
    // trailing runs create no empty fields, so the text with a, b and c has exactly three.
    const TFieldCase cases[] = {
        {u"fServ_Top 120"_s, 1, u"fServ_Top"_s, u"fServ_Top"_s},
        {u"fServ_Top 120"_s, 2, u"120"_s, u"120"_s},
        {u"fServ_Top 120"_s, 3, {}, {}},
        {u"fServ_Top 120"_s, 0, {}, u"fServ_Top"_s},
        {u"fServ_Top 120"_s, -7, {}, u"fServ_Top"_s},
        {u"  a,,b\tc "_s, 1, u"a"_s, u"a"_s},
        {u"  a,,b\tc "_s, 2, u"b"_s, u"b"_s},
        {u"  a,,b\tc "_s, 3, u"c"_s, u"c"_s},
        {u"  a,,b\tc "_s, 4, {}, {}},
        // The key of a series line ends at its comma.
        {u"TxMacro, \"*IDN?\""_s, 1, u"TxMacro"_s, u"TxMacro"_s},
        {u"TxMacro, \"*IDN?\""_s, 2, u"\"*IDN?\""_s, u"\"*IDN?\""_s},
        // Quotes group nothing.
        {u"k \"a b\""_s, 2, u"\"a"_s, u"\"a"_s},
        // CR, LF, the full-width blank and other characters are ordinary.
        {u"a\rb\nc\u3000d e"_s, 1, u"a\rb\nc\u3000d"_s, u"a\rb\nc\u3000d"_s},
        {u""_s, 1, {}, {}},
        {u" ,\t, "_s, 1, {}, {}},
        {u" ,\t, "_s, 0, {}, {}},
    };
    for (const TFieldCase& c : cases) {
        SCOPED_TRACE(c.fText.toStdString() + " N=" + std::to_string(c.fN));
        EXPECT_EQ(Sys::ExtractString(c.fText, c.fN), c.fField);
        EXPECT_EQ(Sys::ExtractStringA(c.fText, c.fN), c.fFieldA);
    }
}

TEST(TQvSysUtilsFields, FirstFieldFieldCountAndAllFieldsAgreeWithExtractString)
{
    const QString texts[] = {
        u""_s,           u" ,\t, "_s,      u"$01 $41 $42"_s, u"  a,,b\tc "_s,
        u"x"_s,          u",x,"_s,         u"\tone two,three\t\t,four"_s,
        u"a\u3000b"_s,   u"\"q r\" s"_s,
    };
    // Paired with the texts by index, so a new text needs its count at the same place.
    const qint32 counts[] = {0, 0, 3, 3, 1, 1, 4, 1, 3};
    for (size_t i = 0; i < std::size(texts); ++i) {
        const QString& text = texts[i];
        SCOPED_TRACE(text.toStdString());
        const qint32 count = Sys::ExtractStringMaxN(text);
        EXPECT_EQ(count, counts[i]);
        // The views point into the text and do not own their characters, so the text must outlive
        // them.
        const QList<QStringView> fields = Sys::BlankFields(text);
        // A wrong size has to end the test here, because the loop below indexes the list up to the
        // count.
        ASSERT_EQ(fields.size(), count);
        for (qint32 n = 1; n <= count; ++n) {
            EXPECT_FALSE(Sys::ExtractString(text, n).isEmpty());
            // Field numbers start at 1, list indexes at 0.
            EXPECT_EQ(fields[n - 1], Sys::ExtractString(text, n));
        }
        // For a text without fields this asks for field 1, so the empty case is covered although
        // the loop does not run.
        EXPECT_TRUE(Sys::ExtractString(text, count + 1).isEmpty());
        EXPECT_EQ(Sys::ExtractString1st(text), Sys::ExtractString(text, 1));
    }
}

TEST(TQvSysUtilsFields, DelimiterSeparatedFields)
{
    struct TCase {
        QString fText;
        qint32 fN;
        QChar fDelimit;
        QString fField;
    };
    // With an explicit delimiter each occurrence ends a field, so empty fields keep their number:
    // in a,,b the second is empty and b is the third. A number below one reads field one here,
    // unlike the blank-separated overload. An empty field and one past the end give the same
    // result.
    const TCase cases[] = {
        {u"a,,b"_s, 1, u',', u"a"_s},
        {u"a,,b"_s, 2, u',', {}},
        {u"a,,b"_s, 3, u',', u"b"_s},
        {u"a,,b"_s, 4, u',', {}},
        {u"a,,b"_s, 0, u',', u"a"_s},
        {u"a,,b"_s, -3, u',', u"a"_s},
        {u"a,"_s, 2, u',', {}},
        {u""_s, 1, u',', {}},
        // Only the delimiter is special: blanks and commas stay in the field.
        {u"a, b;c d"_s, 1, u';', u"a, b"_s},
        {u"a, b;c d"_s, 2, u';', u"c d"_s},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fText.toStdString() + " N=" + std::to_string(c.fN));
        EXPECT_EQ(Sys::ExtractString(c.fText, c.fN, c.fDelimit), c.fField);
    }
}

TEST(TQvSysUtilsFields, QuotedText)
{
    // The result runs from the first quote to the next one, or to the end of the text if there is
    // none. Quotes do not nest, so the last row stops right before hi. A text without a quote and
    // an empty pair both give empty text.
    const std::pair<QString, QString> cases[] = {
        {u"no quote at all"_s, {}},
        {u"k \"rest of it"_s, u"rest of it"_s},
        {u"k \"\""_s, {}},
        {u"k \""_s, {}},
        {u"k \"v\" tail \"w\""_s, u"v"_s},
        {u"fhp2xx_opt \"-W 10000 -H 7200 -m png\""_s, u"-W 10000 -H 7200 -m png"_s},
        {u"k \"say \"hi\"\""_s, u"say "_s},
    };
    for (const auto& [text, quoted] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(Sys::ExtractStringBetwQuota(text), quoted);
    }
}

TEST(TQvSysUtilsFields, QuotedCommaFieldsSplitAtEveryComma)
{
    const QString line = u"M, \"x\", \"a,b\", plain, \"y"_s;
    EXPECT_EQ(Sys::ExtractStringWQuota(line, 1), QString());
    EXPECT_EQ(Sys::ExtractStringWQuota(line, 2), u"x"_s);
    // The comma inside the quotes ends the field; its opening quote runs to that comma.
    EXPECT_EQ(Sys::ExtractStringWQuota(line, 3), u"a"_s);
    // Field 4 is what follows the comma inside the quotes, b and a closing quote. That quote now
    // counts as an opening one with nothing after it, so the result is empty. Field 5 is empty
    // because it has no quote.
    EXPECT_EQ(Sys::ExtractStringWQuota(line, 4), QString());
    EXPECT_EQ(Sys::ExtractStringWQuota(line, 5), QString());
    EXPECT_EQ(Sys::ExtractStringWQuota(line, 6), u"y"_s);
    EXPECT_EQ(Sys::ExtractStringWQuota(line, 7), QString());
}

TEST(TQvSysUtilsFields, ChangeChar)
{
    // Characters are replaced one for one and runs are not merged, so two commas become two
    // blanks.
    EXPECT_EQ(Sys::ChangeChar(u"a,b,,c"_s, u',', u' '), u"a b  c"_s);
    EXPECT_EQ(Sys::ChangeChar(u"abc"_s, u'x', u'y'), u"abc"_s);
}

// The code is 0 on success, otherwise the one-based position where conversion stopped. If the text
// ran out or the complete number was out of range, that is one past the last character: 0x gives
// 3.
struct TIntCase {
    QString fField;
    qint32 fValue; // the output, also on failure
    qint32 fCode;
};

TEST(TQvSysUtilsIntegers, ThirtyTwoBitRule)
{
    constexpr qint32 kMin = std::numeric_limits<qint32>::min();
    // Hex digits fill all 32 bits and are then taken as signed, so $FFFFFFFF is -1 and its
    // negation is 1. For decimals the limit is tested before each digit: in 2147483650 the first
    // nine digits give 214748365, already above 214748364, so the tenth is refused at position 10.
    const TIntCase cases[] = {
        {u"0"_s, 0, 0},
        {u"007"_s, 7, 0},
        {u"+7"_s, 7, 0},
        {u"-12"_s, -12, 0},
        {u"-0"_s, 0, 0},
        {u"2147483647"_s, 2147483647, 0},
        {u"-2147483648"_s, kMin, 0},
        {u"$FF"_s, 255, 0},
        {u"$ff"_s, 255, 0},
        {u"$FFFFFFFF"_s, -1, 0},
        {u"$0FFFFFFFF"_s, -1, 0},
        {u"-$FFFFFFFF"_s, 1, 0},
        {u"-$10"_s, -16, 0},
        {u"0x1f"_s, 31, 0},
        {u"0X1F"_s, 31, 0},
        {u"x10"_s, 16, 0},
        {u"X10"_s, 16, 0},
        {u"+0x10"_s, 16, 0},
        // Failures: the digits taken so far, without the sign, and where the conversion stopped.
        {u""_s, 0, 1},
        {u"12x"_s, 12, 3},
        {u"-12x"_s, 12, 4},
        {u"-"_s, 0, 2},
        {u"+"_s, 0, 2},
        {u"$"_s, 0, 2},
        {u"0x"_s, 0, 3},
        {u"-0x"_s, 0, 4},
        {u"$4G"_s, 4, 3},
        {u"0a"_s, 0, 2},
        {u"+-1"_s, 0, 2},
        {u"$-1"_s, 0, 2},
        {u"yes"_s, 0, 1},
        {u"\uff11\uff12"_s, 0, 1}, // full-width digits are no digits
        {u"1.5"_s, 1, 2},
        // Every digit taken, but outside the signed range: the digits wrapped to 32 bits.
        {u"2147483648"_s, kMin, 11},
        {u"-2147483649"_s, kMin + 1, 12},
        {u"2147483649"_s, kMin + 1, 11},
        // No digit is taken once the value exceeds 214748364.
        {u"2147483650"_s, 214748365, 10},
        {u"21474836470"_s, 2147483647, 11},
        {u"99999999999"_s, 999999999, 10},
        // No hex digit is taken once the value exceeds $0FFFFFFF.
        {u"$100000000"_s, 268435456, 10},
        {u"$123456789"_s, 0x12345678, 10},
    };
    for (const TIntCase& c : cases) {
        SCOPED_TRACE(c.fField.toStdString());
        // The number is placed in field two to show that the stop code counts from the start of
        // the field, not of the line. An empty case leaves the line without a second field.
        const QString line = u"key "_s + c.fField;
        // No row expects -99, so an output that was never written shows up as a mismatch.
        qint32 flg = -99;
        EXPECT_EQ(Sys::ExtractInteger(line, 2, flg), c.fValue);
        EXPECT_EQ(flg, c.fCode);
        qint32 value = -99;
        // Both overloads take a qint32 reference third, once for the stop code and once for the
        // value. Only the extra argument selects the form that returns success.
        EXPECT_EQ(Sys::ExtractInteger(line, 2, value, 0), c.fCode == 0);
        EXPECT_EQ(value, c.fValue);
        value = -99;
        EXPECT_EQ(Sys::ExtractIntegerA(line, 2, value), c.fCode == 0);
        EXPECT_EQ(value, c.fValue);
    }
}

TEST(TQvSysUtilsIntegers, FieldNumberBelowOneFailsOrReadsFieldOne)
{
    // Field 0 is empty text for the plain reader, hence value 0 and code 1, while the A form reads
    // field one.
    qint32 flg = -1;
    EXPECT_EQ(Sys::ExtractInteger(u"5 6"_s, 0, flg), 0);
    EXPECT_EQ(flg, 1);
    qint32 value = -1;
    EXPECT_TRUE(Sys::ExtractIntegerA(u"5 6"_s, 0, value));
    EXPECT_EQ(value, 5);
    quint8 byte = 9;
    // A failed read still overwrites the output, here 9 with 0.
    EXPECT_FALSE(Sys::ExtractByte(u"5 6"_s, 0, byte));
    EXPECT_EQ(byte, 0);
    EXPECT_TRUE(Sys::ExtractByteA(u"5 6"_s, 0, byte));
    EXPECT_EQ(byte, 5);
    long double ext = 0;
    EXPECT_TRUE(Sys::ExtractExtendedA(u"2.5 6"_s, 0, ext));
    EXPECT_EQ(ext, 2.5L);
    EXPECT_FALSE(Sys::ExtractExtended(u"2.5 6"_s, 0, ext));
    double dbl = 0;
    // This reader accepts numbers below one although its name has no A; the one checked after it
    // does not.
    EXPECT_TRUE(Sys::ExtractDouble(u"2.5 6"_s, -1, dbl));
    EXPECT_EQ(dbl, 2.5);
    EXPECT_FALSE(Sys::ExtractReal(u"2.5 6"_s, -1, dbl));
}

// The field readers and the integer edit box read with the same reader; they differ only where a
// decimal number too large stops (the edit box's rows are marked AtTheDigit).
TEST(TQvSysUtilsIntegers, SixtyFourBitRule)
{
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    // For 9223372036854775808 this mode takes all 19 digits, wraps to the minimum and reports
    // position 20. The other mode refuses the last digit, keeps 922337203685477580 and reports 19.
    // Hex overflow gives the same result in both.
    constexpr auto kField = TDecimalOverflow::AfterAllDigits;
    constexpr auto kEditBox = TDecimalOverflow::AtTheDigit;
    const struct {
        QString fField;
        TDecimalOverflow fOverflow;
        qint64 fValue;
        qint32 fCode;
    } cases[] = {
        {u"2147483648"_s, kField, 2147483648LL, 0},
        {u"-1"_s, kField, -1, 0},
        {u"9223372036854775807"_s, kField, kMax, 0},
        {u"-9223372036854775808"_s, kField, kMin, 0},
        {u"$FFFFFFFFFFFFFFFF"_s, kField, -1, 0},
        {u"-0x7FFFFFFFFFFFFFFF"_s, kField, -kMax, 0},
        {u"9223372036854775808"_s, kField, kMin, 20},
        {u"-9223372036854775809"_s, kField, kMin + 1, 21},
        {u"92233720368547758070"_s, kField, kMax, 20},
        {u"$10000000000000000"_s, kField, 0x1000000000000000LL, 18},
        {u"12x"_s, kField, 12, 3},
        {u""_s, kField, 0, 1},
        {u"9223372036854775807"_s, kEditBox, kMax, 0},
        {u"-9223372036854775808"_s, kEditBox, kMin, 0},
        {u"  -$10"_s, kEditBox, -16, 0},
        {u"9223372036854775808"_s, kEditBox, 922337203685477580LL, 19},
        {u"-9223372036854775809"_s, kEditBox, 922337203685477580LL, 20},
        {u"99999999999999999999"_s, kEditBox, 999999999999999999LL, 19},
        {u"$10000000000000000"_s, kEditBox, 0x1000000000000000LL, 18},
        {u"12x"_s, kEditBox, 12, 3},
        {u"0x"_s, kEditBox, 0, 3},
        {u""_s, kEditBox, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fField.toStdString() + (c.fOverflow == kEditBox ? " (edit box)" : " (field)"));
        qint32 code = -99;
        EXPECT_EQ(IntegerText::Read<qint64>(QStringView(c.fField), code, c.fOverflow), c.fValue);
        EXPECT_EQ(code, c.fCode);
        // The line reader follows the field mode only, so edit box rows end here.
        if (c.fOverflow != kField)
            continue;
        qint32 flg = -99;
        // The type of the third argument picks the overload: qint32 receives the stop code, qint64
        // the value.
        EXPECT_EQ(Sys::ExtractInt64(c.fField, 1, flg), c.fValue);
        EXPECT_EQ(flg, c.fCode);
        qint64 value = -99;
        EXPECT_EQ(Sys::ExtractInt64(c.fField, 1, value), c.fCode == 0);
        EXPECT_EQ(value, c.fValue);
    }
}

TEST(TQvSysUtilsIntegers, NarrowedReadersKeepTheLowBitsUnchecked)
{
    quint8 byte = 0xEE;
    EXPECT_TRUE(Sys::ExtractByteA(u"$41"_s, 1, byte));
    EXPECT_EQ(byte, 65);
    // Going beyond the narrow type is no failure: 300 is 0x12C, and its low byte 0x2C is 44.
    EXPECT_TRUE(Sys::ExtractByteA(u"300"_s, 1, byte));
    EXPECT_EQ(byte, 44);
    EXPECT_TRUE(Sys::ExtractByteA(u"-1"_s, 1, byte));
    EXPECT_EQ(byte, 255);
    EXPECT_FALSE(Sys::ExtractByteA(u"$41"_s, 2, byte));
    EXPECT_EQ(byte, 0);
    // A failed conversion still stores the digits read before the stop, here the 4.
    EXPECT_FALSE(Sys::ExtractByteA(u"$4G"_s, 1, byte));
    EXPECT_EQ(byte, 4);
    EXPECT_TRUE(Sys::ExtractByte(u"a $1FF"_s, 2, byte));
    EXPECT_EQ(byte, 255);

    qint8 shortint = 0;
    // 200 does not fit a signed byte and wraps to 200 - 256 = -56.
    EXPECT_TRUE(Sys::ExtractShortintA(u"200"_s, 1, shortint));
    EXPECT_EQ(shortint, -56);
    EXPECT_TRUE(Sys::ExtractShortintA(u"-1"_s, 1, shortint));
    EXPECT_EQ(shortint, -1);

    quint16 word = 0;
    // 70000 - 65536 = 4464 remains in 16 bits.
    EXPECT_TRUE(Sys::ExtractWord(u"70000"_s, 1, word));
    EXPECT_EQ(word, 4464);
    EXPECT_FALSE(Sys::ExtractWord(u"7z"_s, 1, word));
    EXPECT_EQ(word, 7);

    // The cardinal reader converts under the 64-bit rule before it narrows.
    quint32 cardinal = 0;
    // The 32-bit rule would refuse the tenth digit of this number, since 429496729 is already
    // above its limit.
    EXPECT_TRUE(Sys::ExtractCardinalA(u"4294967295"_s, 1, cardinal));
    EXPECT_EQ(cardinal, 4294967295u);
    // This is 2 to the power of 32 plus 1, so the low 32 bits hold 1.
    EXPECT_TRUE(Sys::ExtractCardinalA(u"4294967297"_s, 1, cardinal));
    EXPECT_EQ(cardinal, 1u);
    EXPECT_TRUE(Sys::ExtractCardinalA(u"-1"_s, 0, cardinal));
    EXPECT_EQ(cardinal, 4294967295u);
}

TEST(TQvSysUtilsIntegers, BooleanIsTheLowByteNotZero)
{
    // The field must be a number; words such as yes fail. Only the low byte decides, so 256 is
    // false and 257 true. On failure the digits read so far still set the value, which is why 1y
    // fails but leaves true.
    const struct {
        QString fField;
        bool fOk;
        bool fValue;
    } cases[] = {
        {u"1"_s, true, true},   {u"0"_s, true, false},  {u"256"_s, true, false},
        {u"257"_s, true, true}, {u"-1"_s, true, true},  {u"$100"_s, true, false},
        {u"yes"_s, false, false}, {u"1y"_s, false, true}, {u""_s, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fField.toStdString());
        // Starting from the opposite value exposes a reader that does not write its output.
        bool value = !c.fValue;
        EXPECT_EQ(Sys::ExtarctBoolean(u"k "_s + c.fField, 2, value), c.fOk);
        EXPECT_EQ(value, c.fValue);
    }
}

TEST(TQvSysUtilsFloats, DecimalFloatRule)
{
    const struct {
        QString fField;
        long double fValue;
        qint32 fCode;
    } cases[] = {
        {u"1.5"_s, 1.5L, 0},     {u"-2.5e3"_s, -2500.0L, 0}, {u".5"_s, 0.5L, 0},
        {u"5."_s, 5.0L, 0},      {u"+1E+2"_s, 100.0L, 0},    {u"1e-2"_s, 0.01L, 0},
        {u"0.1"_s, 0.1L, 0},     {u"007"_s, 7.0L, 0},        {u"1e-5000"_s, 0.0L, 0},
        {u""_s, 0, 1},           {u"1.5x"_s, 0, 4},          {u"e5"_s, 0, 1},
        {u"1e"_s, 0, 3},         {u"1e+"_s, 0, 4},           {u"-."_s, 0, 3},
        {u"."_s, 0, 2},          {u"1.2.3"_s, 0, 4},         {u"inf"_s, 0, 1},
        {u"nan"_s, 0, 1},        {u"0x10"_s, 0, 2},          {u"$10"_s, 0, 1},
        {u"1e5000"_s, 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fField.toStdString());
        qint32 flg = -99;
        const long double got = Sys::ExtractExtended(c.fField, 1, flg);
        EXPECT_EQ(flg, c.fCode);
        long double value = -99;
        EXPECT_EQ(Sys::ExtractExtended(c.fField, 1, value), c.fCode == 0);
        // The value in a failing row is only a filler; such rows check the code and the success
        // flag.
        if (c.fCode == 0) {
            // Read at the full precision of the 80-bit type, not through a double.
            EXPECT_EQ(got, c.fValue);
            EXPECT_EQ(value, c.fValue);
        }
        double real = -99;
        EXPECT_EQ(Sys::ExtractReal(c.fField, 1, real), c.fCode == 0);
        if (c.fCode == 0) {
            // The expected value is narrowed to double as well, because 0.1 differs between the
            // two precisions.
            EXPECT_EQ(real, static_cast<double>(c.fValue));
        }
    }
}

TEST(TQvSysUtilsFloats, DecimalPointIsAlwaysAPoint)
{
    // Whatever the process locale says, "." is the decimal point; a comma separates fields anyway.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string behind the returned pointer.
    const std::string saved = previous ? previous : "C";
    // A null result means the locale was not changed, so skipping needs no restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    long double value = 0;
    const bool ok = Sys::ExtractExtended(u"3.25"_s, 1, value);
    // The locale belongs to the whole process, so it is put back before the results are checked
    // and later tests do not inherit it.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_TRUE(ok);
    EXPECT_EQ(value, 3.25L);
}

} // namespace
