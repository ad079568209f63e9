// The log renderers: quick, detailed and raw renderings of a record, and the normal log.
#include "capture/TDetailBytes.h"
#include "capture/TQvGpibMon_v001.h"
#include "support/TCaptureRecords.h"

#include <gtest/gtest.h>

namespace {

// Renders records as log text and compares it with exact strings, from single records up to the
// whole normal log. The quick, detailed and raw forms take a record index and return a string,
// while ExeLogSimple walks all records and leaves its lines in SL. Byte names depend on the own
// address and on the name maps, so tests that rely on these set them before rendering. The helper
// gives the runs of blanks that pad the detail columns.
QString Blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

TEST(TQvGpibMonRender, QuickLines)
{
    TQvGpibMon store;
    store.SetMyAds(5);
    AddRecords(store, {
                          {GpibMode::Command, "\x3f\x5f\x25\x45"},
                          {GpibMode::ClosingCrLf, "HELLO\r\n"},
                          {GpibMode::Sent, "*IDN?"},
                          {GpibMode::Command, "\x3f\x5f"},
                          {3, QByteArray("\x00\x80\xff\x7f", 4)},
                      });
    // The low five bits carry the address: 0x25 is 0x20 + 5 and 0x45 is 0x40 + 5, both equal to
    // the own address, hence the MLA and MTA names.
    EXPECT_EQ(store.PrnLogQuick(0), "* UNL UNT MLA(5) MTA(5)");
    EXPECT_EQ(store.PrnLogQuick(1), "HELLO[CR][LF]");
    EXPECT_EQ(store.PrnLogQuick(2), "*IDN?");
    EXPECT_EQ(store.PrnLogQuick(3), "* UNL UNT");
    EXPECT_EQ(store.PrnLogQuick(4), "[NUL][80][FF][DEL]");

    // Names are looked up when rendering, so a changed address shows at once.
    store.SetMyAds(255);
    // No address byte can match 255, so the same two bytes now get the names for other devices.
    EXPECT_EQ(store.PrnLogQuick(0), "* UNL UNT LSN(5) TKA(5)");
}

TEST(TQvGpibMonRender, EmptyResultsOutsideRecordsAndForEmptyRecords)
{
    TQvGpibMon store;
    AddRecords(store, {{GpibMode::Command, ""}, {GpibMode::Closing, ""}, {3, "A"}});
    // Indexes -1 and 3 lie just outside the three records, while 0 and 1 exist but hold no bytes.
    // An empty command record does not even give the "* " mark.
    for (qint64 index : {qint64(-1), qint64(0), qint64(1), qint64(3)}) {
        EXPECT_EQ(store.PrnLogQuick(index), QString()) << index;
        EXPECT_EQ(store.PrnLogDetail(index), QString()) << index;
        EXPECT_EQ(store.PrnLogSpecial(index), QString()) << index;
    }
}

TEST(TQvGpibMonRender, DetailLinesFromTheThreeKindsOfRecord)
{
    TQvGpibMon store;
    // The zero state byte is built with a count, since a string literal of one NUL would be taken
    // as empty.
    AddRecords(store, {
                          {GpibMode::Command, "\x3f", "\x04"},
                          {3, "\x0d", QByteArray(1, '\0')},
                          {GpibMode::Sent, "\x2a", "\x1f"},
                      });
    const QString hiLoLoLoLo = "ATN=Hi IFC=Lo REN=Lo EOI=Lo SRQ=Lo";
    // The columns are 2 for the mark, 5 for the hex value, 9 for the command name and 9 for the
    // character, so the line states start at 25. A set bit reads Hi: 0x04 is ATN.
    EXPECT_EQ(store.PrnLogDetail(0), "* 0x3F UNL" + Blanks(6) + "?" + Blanks(8) + hiLoLoLoLo + "\r");
    EXPECT_EQ(store.PrnLogDetail(1),
              "  0x0D " + Blanks(9) + "[CR]" + Blanks(5) + "ATN=Lo IFC=Lo REN=Lo EOI=Lo SRQ=Lo\r");
    // A sent record shows no line states, whatever its state bytes say.
    EXPECT_EQ(store.PrnLogDetail(2), "  0x2A " + Blanks(9) + "*" + Blanks(8) + "ATN=-- IFC=-- REN=-- EOI=-- SRQ=--\r");
}

TEST(TQvGpibMonRender, DetailHasOneCrEndedLineOf59CharactersPerByte)
{
    TQvGpibMon store;
    store.SetMyAds(30);
    // State 0xE0 sets only the three bits that belong to no line, so all five read Lo. 0x12 is
    // 0x10 + 0x02, which gives SRQ and REN.
    AddRecords(store, {{GpibMode::Command, "\x3e\x5e\x01", "\x1f\xe0\x08"}, {12, "a\xff\n", "\x1f\xe0\x12"}});
    const QString states[] = {"ATN=Hi IFC=Hi REN=Hi EOI=Hi SRQ=Hi", "ATN=Lo IFC=Lo REN=Lo EOI=Lo SRQ=Lo",
                              "ATN=Lo IFC=Lo REN=Lo EOI=Hi SRQ=Lo"};
    const QString dataStates[] = {states[0], states[1], "ATN=Lo IFC=Lo REN=Hi EOI=Lo SRQ=Hi"};
    for (qint64 index : {qint64(0), qint64(1)}) {
        const QString text = store.PrnLogDetail(index);
        // The data record contains a real 0x0A, which has to appear by name and not as a line
        // break.
        EXPECT_FALSE(text.contains(QLatin1Char('\n')));
        ASSERT_TRUE(text.endsWith(QLatin1Char('\r')));
        // Without dropping the final CR, the split would give an empty fourth line.
        const QStringList lines = text.chopped(1).split(QLatin1Char('\r'));
        ASSERT_EQ(lines.size(), 3);
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(lines[j].size(), 59) << lines[j].toStdString();
            EXPECT_EQ(lines[j].mid(25), index == 0 ? states[j] : dataStates[j]);
        }
    }
    EXPECT_EQ(store.PrnLogDetail(0).left(25), "* 0x3E MLA(30)  >        ");
    EXPECT_EQ(store.PrnLogDetail(1).section(QLatin1Char('\r'), 1, 1).left(25), "  0xFF          [FF]     ");
}

// The byte form of the detailed log (the headless front end's) is PrnLogDetail in Latin-1: every
// byte value in every kind of record, names wider than their column and names beyond Latin-1.
TEST(TQvGpibMonRender, DetailBytesAreTheDetailLinesInLatin1)
{
    TQvGpibMon store;
    store.SetMyAds(7);
    QByteArray all, states;
    for (int b = 0; b < 256; ++b) {
        all += char(b);
        // 37 is odd, so b * 37 modulo 256 takes every state value exactly once, in another order
        // than the data bytes: b = 7 gives 259, which is stored as 3.
        states += char(b * 37);
    }
    AddRecords(store, {{GpibMode::Command, all, states}, {3, all, states}, {GpibMode::Sent, all, states},
                       {GpibMode::ClosingCrLf, ""}, {GpibMode::Command, "\x20\x41\x45"}});
    // Nineteen characters overflow the column of 9, so both forms must agree on what follows a
    // name that leaves no room for padding. Of the names below, é exists in Latin-1 and € does
    // not.
    store.MapCnt[0x20] = QStringLiteral("A-LONG-COMMAND-NAME");
    store.MapCnt[0x45] = QStringLiteral("TWELVE-CHARS");
    store.MapDat[0x41] = QString::fromUtf8("Ａ長い名前");
    store.MapDat[0xE9] = QString::fromUtf8("é€");
    const TDetailBytes detail(store, '\n');
    // Both ends of the loop are outside the records, where nothing may be appended.
    for (qint64 index = -1; index <= store.GetCountI(); ++index) {
        // Text already in the buffer must survive, as Append adds to its end.
        QByteArray out = "before\n";
        detail.Append(out, index);
        EXPECT_EQ(out, "before\n" + store.PrnLogDetail(index).toLatin1().replace('\r', '\n')) << index;
    }
}

TEST(TQvGpibMonRender, CalHL)
{
    EXPECT_EQ(TQvGpibMon::CalHL(0x04, GpibLine::Atn), "Hi");
    // 0xFB has every bit set except the one for ATN, so the other lines must not influence the
    // answer.
    EXPECT_EQ(TQvGpibMon::CalHL(0xFB, GpibLine::Atn), "Lo");
    EXPECT_EQ(TQvGpibMon::CalHL(0x10, GpibLine::Srq), "Hi");
    EXPECT_EQ(TQvGpibMon::CalHL(0xFF, GpibLine::Ifc), "Hi");
    EXPECT_EQ(TQvGpibMon::CalHL(0x00, GpibLine::Eoi), "Lo");
    // With a mask of two bits only both set give the quotient 1.
    EXPECT_EQ(TQvGpibMon::CalHL(0x03, 0x03), "Hi");
    EXPECT_EQ(TQvGpibMon::CalHL(0x01, 0x03), "Lo");
    // A mask of zero selects no line and gives Lo, even with all state bits set.
    EXPECT_EQ(TQvGpibMon::CalHL(0xFF, 0x00), "Lo");
}

TEST(TQvGpibMonRender, SpecialGivesTheRawCharacters)
{
    TQvGpibMon store;
    AddRecords(store, {{3, QByteArray("A\x00\r\n\xe9", 5)}, {GpibMode::Command, "\x3f"}});
    const QString special = store.PrnLogSpecial(0);
    // The size is checked first to show that the NUL does not cut the text short.
    ASSERT_EQ(special.size(), 5);
    EXPECT_EQ(special, QString(QLatin1Char('A')) + QChar(0) + QChar(13) + QChar(10) + QChar(0xE9));
    // Raw output applies to data only; a command record still comes out as names.
    EXPECT_EQ(store.PrnLogSpecial(1), "* UNL");
}

struct TNormalLogCase {
    const char* fName;
    std::vector<TRecordSpec> fRecords;
    QStringList fLines;
};

TEST(TQvGpibMonRender, NormalLog)
{
    // Unlike the text extraction, this log keeps data pending before a command and puts it in
    // front of that line. The mode 10 minimum applies to rendered text: "\r" becomes the four
    // characters "[CR]" and passes, while "X" is dropped and does not run into the next record,
    // which gives "XY" and not "XXY".
    const TNormalLogCase cases[] = {
        {"example with own address 5",
         {{1, "\x3f\x5f\x25\x45"}, {3, "HEL"}, {10, "LO\r\n"}, {5, "*IDN?"}, {12, "1,2"}},
         {"* UNL UNT MLA(5) MTA(5)", "HELLO[CR][LF]", "*IDN?", "1,2"}},
        {"pending data goes in front of the command line", {{3, "AB"}, {1, "\x3f"}}, {"AB* UNL"}},
        {"mode 10 needs two characters", {{10, "X"}, {10, "XY"}}, {"XY"}},
        {"empty closing records give nothing", {{2, ""}, {11, ""}, {12, ""}, {10, ""}}, {}},
        {"a command record without bytes is an empty line", {{1, ""}, {5, ""}}, {"", ""}},
        {"a trailing continuation is not shown", {{12, "A"}, {3, "tail"}}, {"A"}},
        {"modes 11, 12, 2 close their text", {{11, "a\n"}, {0, "b"}, {12, "c"}, {2, "d"}}, {"a[LF]", "bc", "d"}},
        {"mode 10 counts names, not bytes", {{10, "\r"}}, {"[CR]"}},
    };
    for (const TNormalLogCase& c : cases) {
        TQvGpibMon store;
        store.SetMyAds(5);
        AddRecords(store, c.fRecords);
        // A leftover line shows whether the log clears SL first, which matters most for the case
        // that expects no lines.
        store.SL = QStringList{"old"};
        store.ExeLogSimple();
        EXPECT_EQ(store.SL, c.fLines) << c.fName;
    }
}

} // namespace
