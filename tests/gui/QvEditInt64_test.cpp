// The integer edit box: its number rules as tables over the widget-free functions, then the box
// itself driven by real key and focus events, then its one-line settings file.
#include "controls/QvEditInt64_v002.h"
#include "platform/TAnsiText.h"
#include "platform/TFileError.h"
#include "support/TTempDir.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// Its magnitude, 2^63, is one more than kMax64, so negating it in qint64 would overflow. The
// tables use it to reach that edge.
constexpr qint64 kMin64 = std::numeric_limits<qint64>::min();
constexpr qint64 kMax64 = std::numeric_limits<qint64>::max();

const char* TypeName(TQvType type)
{
    // A value that is neither Bin nor Hex prints as "Dec". The result goes into failure messages
    // and decides no expectation.
    return type == TQvType::Bin ? "Bin" : type == TQvType::Hex ? "Hex" : "Dec";
}

// ---------------------------------------------------------------- number rules

struct TFormatCase {
    TQvType Type;
    bool Minus;
    // For Format this is a minimum width: 4 in binary with d=1 still gives "100". In signed binary
    // and hexadecimal it also sets the modulus b^d that negative values wrap around.
    int Digit;
    qint64 Value;
    QString Text;
    // 1 marks a value outside the requested form, such as 128 in signed 8-bit binary or a negative
    // in an unsigned box. Text is still produced then, so each row checks both results.
    int Flg;
};

TEST(QvNumberFormat, EveryTypeSignAndDigitCount)
{
    // A signed binary or hexadecimal value in range is shown modulo b^d: -1 with d=8 becomes 256 -
    // 1 = 255, "11111111". Out of range the magnitude is shown instead: -129 gives "81" in
    // hexadecimal, which is 129, with the flag set. An unsigned value wider than d is not flagged,
    // as 0x1FF with d=2 shows.
    const TFormatCase cases[] = {
        // Binary: the last quotient always stands in front, so 0 and 1 have two digits.
        {TQvType::Bin, false, 1, 0, "00", 0},
        {TQvType::Bin, false, 1, 1, "01", 0},
        {TQvType::Bin, false, 1, 2, "10", 0},
        {TQvType::Bin, false, 1, 4, "100", 0},
        {TQvType::Bin, false, 3, 5, "101", 0},
        {TQvType::Bin, false, 3, -5, "101", 1},
        {TQvType::Bin, false, 8, 5, "00000101", 0},
        {TQvType::Bin, true, 8, -1, "11111111", 0},
        {TQvType::Bin, true, 8, -128, "10000000", 0},
        {TQvType::Bin, true, 8, 127, "01111111", 0},
        {TQvType::Bin, true, 8, 128, "10000000", 1},
        {TQvType::Bin, true, 8, -129, "10000001", 1},
        {TQvType::Bin, true, 1, -1, "01", 0},
        {TQvType::Bin, true, 62, -1, QString(62, u'1'), 0},
        {TQvType::Bin, false, 1, kMin64, u'1' + QString(63, u'0'), 1},
        // Hexadecimal: upper case, padded to d.
        {TQvType::Hex, true, 2, -1, "FF", 0},
        {TQvType::Hex, true, 2, -128, "80", 0},
        {TQvType::Hex, true, 2, 127, "7F", 0},
        {TQvType::Hex, true, 2, 128, "80", 1},
        {TQvType::Hex, true, 2, -129, "81", 1},
        {TQvType::Hex, true, 2, 200, "C8", 1},
        {TQvType::Hex, true, 2, -200, "C8", 1},
        {TQvType::Hex, true, 1, 0x1A3F, "1A3F", 1},
        {TQvType::Hex, true, 4, 0xab, "00AB", 0},
        {TQvType::Hex, false, 2, 0x1FF, "1FF", 0},
        {TQvType::Hex, false, 2, -1, "01", 1},
        {TQvType::Hex, false, 1, kMin64, "8000000000000000", 1},
        {TQvType::Hex, true, 15, -1, "FFFFFFFFFFFFFFF", 0},
        // Decimal: the sign takes a digit place, zeros go after it; no upper bound.
        {TQvType::Dec, true, 2, 5, "05", 0},
        {TQvType::Dec, true, 2, -5, "-5", 0},
        {TQvType::Dec, true, 3, -5, "-05", 0},
        {TQvType::Dec, true, 2, 12345, "12345", 0},
        {TQvType::Dec, false, 3, -7, "007", 1},
        {TQvType::Dec, true, 1, kMin64, "-9223372036854775808", 0},
        {TQvType::Dec, false, 1, kMin64, "9223372036854775808", 1},
        {TQvType::Dec, true, 1, kMax64, "9223372036854775807", 0},
    };
    for (const TFormatCase& c : cases) {
        // No row expects -1, so a Format call that left the flag unset would fail the check below.
        qint32 flg = -1;
        const QString text = QvNumber::Format(c.Type, c.Value, c.Minus, c.Digit, flg);
        EXPECT_EQ(text, c.Text)
            << TypeName(c.Type) << " minus=" << c.Minus << " d=" << c.Digit << " value=" << c.Value;
        EXPECT_EQ(flg, c.Flg)
            << TypeName(c.Type) << " minus=" << c.Minus << " d=" << c.Digit << " value=" << c.Value;
    }
}

// One call to Parse and its outcome. A nonzero Flg is usually the 1-based position of the
// offending character, or one past the end when digits are missing. Binary and hexadecimal also
// return 1 for a value too large or not allowed, so 1 has to be read together with the type.
struct TParseCase {
    TQvType Type;
    bool Minus;
    int Digit;
    QString Text;
    qint64 Value; // only checked when Flg is 0
    int Flg;
};

TEST(QvNumberParse, EveryTypeSignAndResultCode)
{
    // Signed binary and hexadecimal subtract b^d from the upper half: "FF" with d=2 is 255 - 256 =
    // -1. The bound lets b^d itself through, so "100" is 256 - 256 = 0 while "101" gives code 1.
    // In hexadecimal a sign moves ahead of the added "$": a lone "-" becomes "-$", and the missing
    // digit is at position 3. Overflow is reported at the digit that causes it, so 17 hexadecimal
    // digits give 18, counting the "$".
    const TParseCase cases[] = {
        // Binary, scanned from the right: the rightmost bad character is reported.
        {TQvType::Bin, true, 8, "11111111", -1, 0},
        {TQvType::Bin, true, 8, "10000000", -128, 0},
        {TQvType::Bin, true, 8, "01111111", 127, 0},
        {TQvType::Bin, true, 8, "100000000", 0, 0}, // 2^8 itself is let through and wraps to 0
        {TQvType::Bin, true, 8, "100000001", 0, 1},
        {TQvType::Bin, true, 8, "1021", 0, 3},
        {TQvType::Bin, true, 8, "a1b1", 0, 3},
        {TQvType::Bin, true, 8, "", 0, 0},
        {TQvType::Bin, true, 8, " \t101\r\n", 5, 0},
        {TQvType::Bin, false, 3, "11111111", 255, 0},
        {TQvType::Bin, false, 1, QStringLiteral("01") + QString(62, u'0'), qint64(1) << 62, 0},
        {TQvType::Bin, false, 1, u'1' + QString(63, u'0'), 0, 1}, // 2^63 has no 64-bit value
        {TQvType::Bin, false, 1, QStringLiteral("0000") + QString(10, u'1'), 1023, 0},
        // Hexadecimal: positions count the "$" put in front, so they are one more than typed.
        {TQvType::Hex, true, 2, "FF", -1, 0},
        {TQvType::Hex, true, 2, "ff", -1, 0},
        {TQvType::Hex, true, 2, "80", -128, 0},
        {TQvType::Hex, true, 2, "7F", 127, 0},
        {TQvType::Hex, true, 2, "100", 0, 0},
        {TQvType::Hex, true, 2, "101", 0, 1},
        {TQvType::Hex, true, 2, "-1", 0, 1},
        {TQvType::Hex, true, 2, "1G", 0, 3},
        {TQvType::Hex, true, 2, "", 0, 2},
        {TQvType::Hex, true, 2, "$1F", 0, 2},
        {TQvType::Hex, true, 2, "-", 0, 3},
        {TQvType::Hex, false, 2, "-1F", -31, 0},
        {TQvType::Hex, false, 2, "+1F", 31, 0},
        {TQvType::Hex, false, 2, "FFFFFFFFFFFFFFFF", -1, 0},
        {TQvType::Hex, false, 2, "10000000000000000", 0, 18},
        // Decimal: no range check; an unsigned box takes the magnitude.
        {TQvType::Dec, true, 2, "12", 12, 0},
        {TQvType::Dec, true, 2, " 123456 ", 123456, 0},
        {TQvType::Dec, true, 2, "-12", -12, 0},
        {TQvType::Dec, false, 2, "-12", 12, 0},
        {TQvType::Dec, true, 2, "12a", 0, 3},
        {TQvType::Dec, true, 2, "", 0, 1},
        {TQvType::Dec, true, 2, "   ", 0, 1},
        {TQvType::Dec, true, 2, "-", 0, 2},
        {TQvType::Dec, true, 2, "$1F", 31, 0},
        {TQvType::Dec, true, 2, "x1F", 31, 0},
        {TQvType::Dec, true, 2, "0x1F", 31, 0},
        {TQvType::Dec, true, 2, "1 2", 0, 2},
        {TQvType::Dec, true, 1, "9223372036854775807", kMax64, 0},
        {TQvType::Dec, true, 1, "9223372036854775808", 0, 19},
        {TQvType::Dec, true, 1, "99999999999999999999", 0, 19},
        {TQvType::Dec, true, 1, "-9223372036854775808", kMin64, 0},
        {TQvType::Dec, true, 1, "-9223372036854775809", 0, 20},
        {TQvType::Dec, false, 1, "-9223372036854775808", 0, 20},
    };
    for (const TParseCase& c : cases) {
        qint32 flg = -1;
        const qint64 value = QvNumber::Parse(c.Type, c.Text, c.Minus, c.Digit, flg);
        EXPECT_EQ(flg, c.Flg) << TypeName(c.Type) << " minus=" << c.Minus << " d=" << c.Digit
                              << " text='" << c.Text.toStdString() << "'";
        // Both codes must be 0 before the values are compared. A wrong code has already been
        // reported above, and the value in a failing row is just a filler.
        if (c.Flg == 0 && flg == 0) {
            EXPECT_EQ(value, c.Value) << TypeName(c.Type) << " text='" << c.Text.toStdString() << "'";
        }
    }
}

TEST(QvNumberParse, ReaderStopsAtOverflowingHexDigit)
{
    // These calls go straight to the reader, without the trimming and the added "$" that Parse
    // supplies, so the positions refer to the literal as written.
    qint32 code = -1;
    EXPECT_EQ(QvNumber::ReadInt64(u"$7FFFFFFFFFFFFFFF", code), kMax64);
    EXPECT_EQ(code, 0);
    // The sign stands before the base prefix, and the digits after it are hexadecimal: -16, not
    // -10.
    EXPECT_EQ(QvNumber::ReadInt64(u"-$10", code), -16);
    EXPECT_EQ(code, 0);
    // Leading blanks are skipped but still counted. The text has four characters, so the missing
    // first digit is reported at position 5.
    QvNumber::ReadInt64(u"  0x", code);
    EXPECT_EQ(code, 5);
    QvNumber::ReadInt64(u"$", code);
    EXPECT_EQ(code, 2);
    QvNumber::ReadInt64(u"", code);
    EXPECT_EQ(code, 1);
}

TEST(QvNumberParse, EveryValueInRangeComesBackFromItsText)
{
    // Four digits at most keep the exhaustive walk small: the largest range, hexadecimal with d=4,
    // has 65536 values. A signed example with d=1 is -8, written as 16 - 8 = "8" and read back as
    // 8 - 16 = -8.
    for (TQvType type : {TQvType::Bin, TQvType::Dec, TQvType::Hex}) {
        for (bool minus : {true, false}) {
            for (int d : {1, 2, 3, 4}) {
                const QvNumber::TRange range = QvNumber::Range(type, minus, d);
                // The unsigned maximum is b^d, one past the last value with d digits.
                const qint64 last = minus ? range.Max : range.Max - 1;
                for (qint64 v = range.Min; v <= last; ++v) {
                    qint32 fmt = -1;
                    qint32 parse = -1;
                    const QString text = QvNumber::Format(type, v, minus, d, fmt);
                    // ASSERT ends the test at the first bad value. EXPECT could print thousands of
                    // lines for one broken rule.
                    ASSERT_EQ(fmt, 0) << TypeName(type) << " d=" << d << " v=" << v;
                    ASSERT_EQ(QvNumber::Parse(type, text, minus, d, parse), v)
                        << TypeName(type) << " d=" << d << " text=" << text.toStdString();
                    // The code is written by the Parse call in the statement above, so it can be
                    // checked only after it.
                    ASSERT_EQ(parse, 0);
                }
            }
        }
    }
}

TEST(QvNumberRange, MinimumMaximumAndText)
{
    // With base b, the signed range runs from -b^d/2 to b^d/2 - 1, and the unsigned one from 0 to
    // b^d. Decimal with d=2 therefore gives -50 to 49. The rows with 62, 15 and 18 digits sit at
    // the width limits: one digit more would make b^d equal 2^63, 2^64 or 10^19, none of which
    // fits a qint64.
    struct {
        TQvType Type;
        bool Minus;
        int Digit;
        qint64 Min;
        qint64 Max;
        const char* Text;
    } const cases[] = {
        {TQvType::Dec, true, 2, -50, 49, "-50 ～ 49"},
        {TQvType::Dec, false, 2, 0, 100, "0 ～ 100"},
        {TQvType::Bin, true, 8, -128, 127, "-128 ～ 127"},
        {TQvType::Bin, false, 8, 0, 256, "0 ～ 256"},
        {TQvType::Hex, true, 2, -128, 127, "-128 ～ 127"},
        {TQvType::Hex, false, 15, 0, qint64(1) << 60, "0 ～ 1152921504606846976"},
        {TQvType::Bin, true, 62, -(qint64(1) << 61), (qint64(1) << 61) - 1,
         "-2305843009213693952 ～ 2305843009213693951"},
        {TQvType::Dec, false, 18, 0, 1000000000000000000, "0 ～ 1000000000000000000"},
    };
    for (const auto& c : cases) {
        const QvNumber::TRange range = QvNumber::Range(c.Type, c.Minus, c.Digit);
        EXPECT_EQ(range.Min, c.Min) << TypeName(c.Type) << " d=" << c.Digit;
        EXPECT_EQ(range.Max, c.Max) << TypeName(c.Type) << " d=" << c.Digit;
        // The expected text contains a wide tilde outside Latin-1, so the bytes have to be decoded
        // as UTF-8 to compare equal.
        EXPECT_EQ(range.Text, QString::fromUtf8(c.Text)) << TypeName(c.Type) << " d=" << c.Digit;
    }
}

// ---------------------------------------------------------------- the box

TEST(QvEditInt64, StartsWithItsDefaultsAndNoRange)
{
    TQvEditInt64 box;
    EXPECT_EQ(box.QvType(), TQvType::Dec);
    EXPECT_TRUE(box.QvMinus());
    EXPECT_EQ(box.QvDigit(), 1);
    EXPECT_TRUE(box.QvSpace());
    EXPECT_EQ(box.QvInt64(), 0);
    // Zero here means that no range has been worked out yet. One signed decimal digit would give
    // -5 to 4.
    EXPECT_EQ(box.QvMinValue(), 0);
    EXPECT_EQ(box.QvMaxValue(), 0);
    EXPECT_TRUE(box.QvMinVax().isEmpty());
    EXPECT_TRUE(box.QvText().isEmpty());
    EXPECT_EQ(box.QvIniFName(), QStringLiteral("Default.ini"));
}

TEST(QvEditInt64, DigitCountIsKeptWithinTheTypesLimits)
{
    TQvEditInt64 box;
    box.SetfQvDigit(0);
    EXPECT_EQ(box.QvDigit(), 1);
    box.SetfQvDigit(20);
    EXPECT_EQ(box.QvDigit(), 18);
    box.SetfQvType(TQvType::Bin);
    box.SetfQvDigit(70);
    EXPECT_EQ(box.QvDigit(), 62);
    box.SetfQvType(TQvType::Hex);
    // The type change alone lowers the 62 digits kept from binary to the hexadecimal limit of 15,
    // and the range follows: 16^15 / 2 - 1 is 2^59 - 1.
    EXPECT_EQ(box.QvDigit(), 15);
    EXPECT_EQ(box.QvMaxValue(), (qint64(1) << 59) - 1);
    // An enum value outside the three known types falls back to decimal. The 15 digits stay, being
    // below the decimal limit of 18.
    box.SetfQvType(static_cast<TQvType>(7));
    EXPECT_EQ(box.QvType(), TQvType::Dec);
    EXPECT_EQ(box.QvDigit(), 15);
    box.SetfQvMinus(false);
    EXPECT_EQ(box.QvMinVax(), QStringLiteral("0 ～ 1000000000000000"));
}

TEST(QvEditInt64, ValueIsShownBehindTheBlankAndStoredEvenWhenOutOfForm)
{
    TQvEditInt64 box;
    box.SetfQvType(TQvType::Hex);
    box.SetfQvDigit(2);
    // Two signed hexadecimal digits reach from -128 to 127, so 200 is out of form. The setter
    // stores it all the same and records the formatting code, so callers have to look at QvError
    // to notice.
    box.SetfQvInt64(200);
    EXPECT_EQ(box.text(), QStringLiteral(" C8"));
    EXPECT_EQ(box.QvText(), QStringLiteral(" C8"));
    EXPECT_EQ(box.QvInt64(), 200);
    EXPECT_EQ(box.QvInt2StrErr(), 1);
    EXPECT_EQ(box.QvError(), 1);

    box.SetQvSpace(false);
    box.SetfQvInt64(-1);
    EXPECT_EQ(box.text(), QStringLiteral("FF"));
    EXPECT_EQ(box.QvError(), 0);
}

TEST(QvEditInt64, RejectedTextKeepsTheValueAndPutsItsTextBack)
{
    TQvEditInt64 box;
    box.SetfQvDigit(2);
    box.SetfQvInt64(7);
    // Parsing stops at the "a", the third character. The box then formats the kept 7 again, with
    // two digits behind the blank, instead of leaving the bad text in place.
    box.SetQvText(QStringLiteral("12a"));
    EXPECT_EQ(box.QvInt64(), 7);
    EXPECT_EQ(box.QvStr2IntErr(), 3);
    EXPECT_EQ(box.QvError(), 1);
    EXPECT_EQ(box.text(), QStringLiteral(" 07"));

    // Assigning a value clears the parse code again.
    box.SetfQvInt64(8);
    EXPECT_EQ(box.QvStr2IntErr(), 0);
    EXPECT_EQ(box.QvError(), 0);
}

TEST(QvEditInt64, ChangingTheTypeLeavesTheTextUntilTheNextValue)
{
    TQvEditInt64 box;
    box.SetfQvDigit(3);
    box.SetfQvInt64(255);
    // The text and the type disagree from here until a value is assigned or the text is read
    // again. Whatever reads the text in between gets a different number.
    box.SetfQvType(TQvType::Hex);
    EXPECT_EQ(box.text(), QStringLiteral(" 255"));
    // The digits 255 now mean 2*256 + 5*16 + 5 = 597. That is below 16^3 / 2 = 2048, so no wrap to
    // a negative takes place, and formatting 597 gives the same digits back.
    box.QvStr2Int64(); // " 255" read as hexadecimal now
    EXPECT_EQ(box.QvInt64(), 0x255);
    EXPECT_EQ(box.text(), QStringLiteral(" 255"));
    box.SetfQvType(TQvType::Bin);
    // Three signed bits hold -4 to 3, so 5 is out of form here too, yet its magnitude is still
    // shown as "101".
    box.SetfQvInt64(5);
    EXPECT_EQ(box.text(), QStringLiteral(" 101"));
}

// Keeps the reason of every focus loss of the widget it watches.
class TFocusOutRecorder : public QObject {
public:
    // The recorder keeps a reference to the caller's vector, which must therefore outlive it.
    explicit TFocusOutRecorder(std::vector<Qt::FocusReason>& reasons) : fReasons(reasons) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut)
            fReasons.push_back(static_cast<QFocusEvent*>(event)->reason());
        // The base class returns false, so the event still reaches the watched widget. Returning
        // true would swallow the focus loss that is under test.
        return QObject::eventFilter(watched, event);
    }

private:
    std::vector<Qt::FocusReason>& fReasons;
};

// A box beside a button in a shown window, so that focus moves as a user moves it.
class QvEditInt64Box : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The layout, the box and the button are children of fWindow, which deletes them. The
        // fixture must not delete them itself.
        auto* layout = new QVBoxLayout(&fWindow);
        fBox = new TQvEditInt64(&fWindow);
        fButton = new QPushButton(QStringLiteral("OK"), &fWindow);
        layout->addWidget(fBox);
        layout->addWidget(fButton);
        fBox->SetfQvType(TQvType::Dec);
        fBox->SetfQvMinus(true);
        fBox->SetfQvDigit(2);
        fBox->SetfQvInt64(5);
        fWindow.show();
        // Keyboard focus needs an active window. In an inactive one setFocus only marks the widget
        // to get the focus later, and the hasFocus check below would fail.
        QApplication::setActiveWindow(&fWindow);
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs without
        // real focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fWindow));
        fBox->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(fBox->hasFocus());
    }

    void Type(const QString& text)
    {
        // Selecting the old text lets the first key replace it; otherwise the new characters would
        // be added to " 05". Nothing is confirmed here, so callers send Enter or move the focus
        // themselves.
        fBox->selectAll();
        QTest::keyClicks(fBox, text);
    }

    QWidget fWindow;
    TQvEditInt64* fBox = nullptr;
    QPushButton* fButton = nullptr;
};

TEST_F(QvEditInt64Box, EnterConfirmsSelectsAllAndRaisesTheEventOnce)
{
    // The spy counts from its construction, after SetUp has assigned the first value.
    QSignalSpy spy(fBox, &TQvEditInt64::OnQvExecute);
    Type(QStringLiteral("-12"));
    EXPECT_EQ(fBox->QvInt64(), 5); // typing alone changes nothing
    EXPECT_EQ(spy.count(), 0);

    QTest::keyClick(fBox, Qt::Key_Return);
    EXPECT_EQ(fBox->QvInt64(), -12);
    EXPECT_EQ(fBox->text(), QStringLiteral(" -12"));
    // With the whole text selected after Enter, the user's next key replaces the value.
    EXPECT_EQ(fBox->selectedText(), fBox->text());
    // ASSERT is needed before spy.at(0), which must not be called on an empty list.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<TQvEditInt64*>(), fBox);

    Type(QStringLiteral("3"));
    QTest::keyClick(fBox, Qt::Key_Enter); // the keypad's Enter
    EXPECT_EQ(fBox->QvInt64(), 3);
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(QvEditInt64Box, EnterWithBadTextRestoresTheValueAndStillRaisesTheEvent)
{
    QSignalSpy spy(fBox, &TQvEditInt64::OnQvExecute);
    Type(QStringLiteral("12a"));
    QTest::keyClick(fBox, Qt::Key_Return);
    EXPECT_EQ(fBox->QvInt64(), 5);
    EXPECT_EQ(fBox->QvStr2IntErr(), 3);
    EXPECT_EQ(fBox->text(), QStringLiteral(" 05"));
    // The event means that the user confirmed, not that the text was valid. A handler that cares
    // has to check QvStr2IntErr.
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(QvEditInt64Box, UnsignedBoxTakesTheMagnitudeOfATypedNegative)
{
    fBox->SetfQvMinus(false);
    Type(QStringLiteral("-12"));
    QTest::keyClick(fBox, Qt::Key_Return);
    // A typed minus is not an error in an unsigned decimal box: -12 is stored as 12 and the parse
    // code stays 0.
    EXPECT_EQ(fBox->QvInt64(), 12);
    EXPECT_EQ(fBox->QvStr2IntErr(), 0);
}

TEST_F(QvEditInt64Box, LeavingTheBoxConfirmsBeforeTheButtonIsClicked)
{
    QSignalSpy spy(fBox, &TQvEditInt64::OnQvExecute);
    qint64 valueAtClick = 0;
    // Starting at -1 tells a click handler that did not run apart from one that ran before the
    // event was raised, which would store 0.
    int eventsAtClick = -1;
    QObject::connect(fButton, &QPushButton::clicked, [&] {
        valueAtClick = fBox->QvInt64();
        eventsAtClick = spy.count();
    });
    Type(QStringLiteral("42"));
    // The press moves the focus to the button and the release raises clicked. The box confirms on
    // losing the focus, so the handler already sees 42 instead of the old 5.
    QTest::mouseClick(fButton, Qt::LeftButton);
    EXPECT_EQ(eventsAtClick, 1);
    EXPECT_EQ(valueAtClick, 42);
    EXPECT_EQ(fBox->text(), QStringLiteral(" 42"));
}

TEST_F(QvEditInt64Box, TabAwayConfirmsOnce)
{
    QSignalSpy spy(fBox, &TQvEditInt64::OnQvExecute);
    Type(QStringLiteral("9"));
    QTest::keyClick(fBox, Qt::Key_Tab);
    EXPECT_TRUE(fButton->hasFocus());
    EXPECT_EQ(fBox->QvInt64(), 9);
    // Focus loss is the one trigger here; a second event would mean that the key and the focus
    // change had both confirmed.
    EXPECT_EQ(spy.count(), 1);
}

// Switching to another window takes the focus from the box, but the user has not left it: the typed
// text stays unconfirmed and is still there, to be confirmed, on coming back.
TEST_F(QvEditInt64Box, SwitchingToAnotherWindowConfirmsNothing)
{
    QSignalSpy spy(fBox, &TQvEditInt64::OnQvExecute);
    std::vector<Qt::FocusReason> focusOuts;
    TFocusOutRecorder recorder(focusOuts);
    // The recorder is destroyed at the end of this test, before the fixture's box. Qt drops a
    // destroyed filter object from the widget by itself.
    fBox->installEventFilter(&recorder);
    Type(QStringLiteral("42"));

    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // The box really lost the focus to the window switch.
    ASSERT_EQ(focusOuts, std::vector<Qt::FocusReason>{Qt::ActiveWindowFocusReason});
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(fBox->QvInt64(), 5);
    // The missing leading blank shows that the box has not rewritten the text: a confirmed 42
    // would read " 42".
    EXPECT_EQ(fBox->text(), QStringLiteral("42"));

    QApplication::setActiveWindow(&fWindow);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fWindow));
    // Qt returns the focus to the widget that had it when the window becomes active again, so the
    // test sets no focus itself.
    ASSERT_TRUE(fBox->hasFocus());
    QTest::keyClick(fBox, Qt::Key_Return);
    EXPECT_EQ(fBox->QvInt64(), 42);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(QvEditInt64Box, OtherKeysGoToTheBoxUnfiltered)
{
    QSignalSpy spy(fBox, &TQvEditInt64::OnQvExecute);
    // Neither character can be part of a decimal number, yet both are accepted. Text is judged on
    // confirmation, not while typing.
    Type(QStringLiteral("x!"));
    EXPECT_EQ(fBox->text(), QStringLiteral("x!"));
    EXPECT_EQ(spy.count(), 0);
}

TEST(QvEditInt64InDialog, EnterIsConsumedAndDoesNotPressTheDefaultButton)
{
    // A QDialog clicks its default button when an Enter key press reaches it unhandled. The plain
    // QWidget of the fixture would not show whether the box consumes the key.
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* box = new TQvEditInt64(&dialog);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    layout->addWidget(box);
    layout->addWidget(ok);
    QSignalSpy clicks(ok, &QPushButton::clicked);
    QSignalSpy confirmations(box, &TQvEditInt64::OnQvExecute);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    box->setFocus(Qt::OtherFocusReason);
    // A new box has no text, so nothing needs to be selected before typing.
    QTest::keyClicks(box, QStringLiteral("4"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->QvInt64(), 4);
    EXPECT_EQ(confirmations.count(), 1);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(QvEditInt64Box, AssignmentsInCodeRaiseNothing)
{
    QSignalSpy spy(fBox, &TQvEditInt64::OnQvExecute);
    fBox->SetfQvInt64(17);
    fBox->SetQvText(QStringLiteral("23"));
    // The rejected text puts " 23" back, so the explicit parse on the next line reads 23 again and
    // the value survives both calls.
    fBox->SetQvText(QStringLiteral("bad"));
    fBox->QvStr2Int64();
    EXPECT_EQ(fBox->QvInt64(), 23);
    EXPECT_EQ(spy.count(), 0);
}

// ---------------------------------------------------------------- the settings file

class QvEditInt64Ini : public TTempDirTest {
protected:
    void SetUp() override
    {
        // The object name is the key under which the box writes and looks up its line.
        fBox.setObjectName(QStringLiteral("Qv64_MyAdrs"));
        fBox.SetQvIniFName(Path(QStringLiteral("edit.ini")));
        fBox.SetfQvDigit(2);
    }

    TQvEditInt64 fBox;
};

TEST_F(QvEditInt64Ini, ClearWritesOneLineAndAddAppends)
{
    fBox.SetfQvInt64(7);
    fBox.QvSaveIniClear();
    // The second call must replace the file, not extend it: one line is expected after both.
    fBox.QvSaveIniClear();
    // Two blanks follow the equals sign: one belongs to the " = " separator, the other is the
    // blank in front of the shown value.
    EXPECT_EQ(ReadBytes(QStringLiteral("edit.ini")), QByteArray("Qv64_MyAdrs =  07\r\n"));

    // This word is no number, and it is written without being parsed, so a saved line need not be
    // readable as a value.
    fBox.setText(QStringLiteral("typed")); // the visible text is what goes out
    fBox.QvSaveIniAdd();
    EXPECT_EQ(ReadBytes(QStringLiteral("edit.ini")),
              QByteArray("Qv64_MyAdrs =  07\r\nQv64_MyAdrs = typed\r\n"));
}

TEST_F(QvEditInt64Ini, AddToAMissingFileFails)
{
    // Nothing has created edit.ini yet. Adding does not create it, whereas QvSaveIniClear does.
    EXPECT_THROW(fBox.QvSaveIniAdd(), TFileError);
}

TEST_F(QvEditInt64Ini, ReadTakesTheFirstLineOfItsNameWithBlanksRemoved)
{
    // The first line has a longer name, so a match on the beginning is not enough. The third
    // matches once the tab and the inner blank are removed, and its value "1 2" becomes 12,
    // although Parse itself rejects an inner blank. The last line would give 34 if later matches
    // won.
    WriteBytes(QStringLiteral("edit.ini"), QByteArray("Qv64_MyAdrsX = 99\r\n"
                                                      "other = 1\r\n"
                                                      "\tQv64_My Adrs =\t1 2\r\n"
                                                      "Qv64_MyAdrs = 34\r\n"));
    QSignalSpy spy(&fBox, &TQvEditInt64::OnQvExecute);
    fBox.QvReadIni();
    EXPECT_EQ(fBox.QvInt64(), 12);
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(QvEditInt64Ini, ReadWithoutFileOrMatchingLineLeavesTheValue)
{
    fBox.SetfQvInt64(5);
    // A missing file is no error when reading, unlike when adding: nothing is thrown and the 5
    // stays.
    fBox.QvReadIni();
    EXPECT_EQ(fBox.QvInt64(), 5);
    // The name differs only in case, so names are compared with case respected.
    WriteBytes(QStringLiteral("edit.ini"), QByteArray("qv64_myadrs = 34\r\n"));
    fBox.QvReadIni();
    EXPECT_EQ(fBox.QvInt64(), 5);
}

TEST_F(QvEditInt64Ini, WhatClearWroteReadsBack)
{
    fBox.SetfQvInt64(-42);
    fBox.QvSaveIniClear();
    // Resetting to 0 makes sure that the -42 below comes from the file and not from the earlier
    // assignment.
    fBox.SetfQvInt64(0);
    fBox.QvReadIni();
    EXPECT_EQ(fBox.QvInt64(), -42);
}

} // namespace
