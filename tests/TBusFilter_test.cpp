// The bus table's filter: each condition and their combination over one small capture, times in
// each form the table shows them, and the errors of expressions that say nothing sensible.
#include "analysis/TBusFilter.h"

#include "analysis/TBusAnalysis.h"
#include "capture/TQvGpibMon_v001.h"
#include "support/TCaptureRecords.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

// Four transactions, two records each, record i at i seconds after `startNs` (unless `base` is None):
//   0 query     0 -> 5     "*IDN?"
//   1 response  5 -> 0     "ACME,DM-7"
//   2 message   0 -> 10/3  "VOLT 1"
//   3 message   nobody listens (a warning)
void Fill(TQvGpibMon& store, TQvGpibMon::TTimeBase base, qint64 startNs = 0)
{
    // Each pair is a command record, sent as bus bytes, and the data it frames. 0x3F clears the
    // listeners and 0x5F the talker; 0x20 plus an address makes a listener, 0x40 plus an address
    // the talker. In the third pair 0x2A is listener 10 and 0x63 its secondary 3, so 0x63 must
    // come directly after 0x2A. The last pair addresses nobody, which earns row 3 its warning.
    const std::vector<TRecordSpec> records = {
        CommandRecord("\x3F\x25\x40"),     MessageRecord("*IDN?\n"),
        CommandRecord("\x3F\x5F\x45\x20"), MessageRecord("ACME,DM-7\n"),
        CommandRecord("\x3F\x5F\x2A\x63\x40"), MessageRecord("VOLT 1\n"),
        CommandRecord("\x3F\x5F"),         MessageRecord("xx\n"),
    };
    // Records go in one at a time because SetLastTimeNs stamps just the newest one. Transaction n
    // begins with record 2n, so its row lies 2n seconds after the start: 0, 2, 4 and 6.
    for (size_t i = 0; i < records.size(); ++i) {
        AddRecords(store, {records[i]});
        if (base != TQvGpibMon::TTimeBase::None)
            store.SetLastTimeNs(startNs + qint64(i) * 1'000'000'000, base);
    }
}

// Gives the indexes of the rows the expression keeps. A parse error is reported as a test failure
// and yields an empty list, so a case that expects no rows still fails when its expression is
// refused.
std::vector<qint64> Kept(const TQvGpibMon& store, const char* expression)
{
    QString error;
    const std::optional<TBusFilter> filter = TBusFilter::Parse(QString::fromUtf8(expression), &error);
    EXPECT_TRUE(filter) << expression << ": " << error.toStdString();
    return filter ? filter->Rows(store, TBusAnalysis::Decode(store)) : std::vector<qint64>{};
}

using TRows = std::vector<qint64>;

} // namespace

TEST(TBusFilter, EachConditionAndTheirCombination)
{
    TQvGpibMon store;
    Fill(store, TQvGpibMon::TTimeBase::Recording);
    const TBusAnalysis bus = TBusAnalysis::Decode(store);
    // The expected rows below are indexes into these four transactions, so the test stops here if
    // the capture decodes differently.
    ASSERT_EQ(bus.Count(), 4);
    ASSERT_EQ(bus.At(2).fKind, TBusKind::Message);
    // Both time bounds are inclusive: row 1 lies at 2 s, so "from=2" and "to=2" both keep it,
    // while "from=2.000001" drops it. Repeating a condition narrows the result too:
    // "device=0,device=5" leaves the rows in which both take part.
    const struct {
        const char* fExpression;
        TRows fRows;
    } cases[] = {
        {"talker=5", {1}},
        {"talker=0", {0, 2}},
        {"talker=7", {}},
        {"listener=5", {0}},
        {"listener=10", {2}},       // any secondary
        {"listener=10/3", {2}},
        {"listener=10/4", {}},
        {"device=5", {0, 1}},       // the talker or a listener
        {"device=10/3", {2}},
        {"device=0,kind=message", {2}},
        {"device=0,device=5", {0, 1}},
        {"kind=query", {0}},
        {" KIND = Message ", {2, 3}},
        {"warnings", {3}},
        {"text~idn", {0}},
        {"text~acme,kind=response", {1}},
        {"text~volt 1", {2}},
        {"text~?[lf]", {0}},        // across the names of two bytes
        {"text~-7[LF]", {1}},
        {"text~idn,text~acme", {}},
        {"text~SDC", {}},
        {"talker=0,kind=message", {2}},
        {"talker=0,listener=5,kind=query", {0}},
        {"kind=query,kind=response", {}}, // every condition holds, or the row goes
        // A recording's times: seconds since it began, as the table shows them, or h:mm:ss.
        {"from=2", {1, 2, 3}},
        {"to=2", {0, 1}},
        {"from=2.000001", {2, 3}},
        {"from=2,to=4.000000", {1, 2}},
        {"from=0:00:04", {2, 3}},
        {"from=6,warnings", {3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Kept(store, c.fExpression), c.fRows) << c.fExpression;
}

// Parse splits its expression at commas, so a text holding one can be sought only through
// FromConditions, which takes the conditions already separated. An empty list is accepted here and
// keeps every row, whereas Parse refuses an empty expression.
TEST(TBusFilter, ConditionsGivenOneByOneMayHoldCommas)
{
    TQvGpibMon store;
    Fill(store, TQvGpibMon::TTimeBase::None);
    const TBusAnalysis bus = TBusAnalysis::Decode(store);
    const struct {
        QStringList fConditions;
        TRows fRows;
    } cases[] = {
        {{}, {0, 1, 2, 3}},
        {{"text~acme,dm"}, {1}},
        {{"device=0", "kind=message"}, {2}},
    };
    // The filter is dereferenced below, hence ASSERT rather than EXPECT.
    for (const auto& c : cases) {
        QString error;
        const std::optional<TBusFilter> filter = TBusFilter::FromConditions(c.fConditions, &error);
        ASSERT_TRUE(filter) << error.toStdString();
        EXPECT_EQ(filter->Rows(store, bus), c.fRows) << c.fConditions.join('|').toStdString();
    }
    QString error;
    // Primary addresses end at 30; as a listen address 31 would give 0x3F, the unlisten byte.
    EXPECT_FALSE(TBusFilter::FromConditions({"device=31"}, &error));
    EXPECT_TRUE(error.startsWith("'device': '31' is not an address")) << error.toStdString();
}

TEST(TBusFilter, HostTimesByTimeOfDayOrSecondsSinceTheFirst)
{
    // Times of day depend on the local zone, so it is pinned before any are compared; tzset makes
    // the C library take up the new value. The setting holds for the whole process.
    setenv("TZ", "UTC", 1);
    tzset();
    // 2026-12-16 23:59:58.789012 UTC: the capture runs past midnight.
    TQvGpibMon store;
    Fill(store, TQvGpibMon::TTimeBase::UnixEpoch, 1797465598789012000LL);
    // The rows lie at 23:59:58.789012, 00:00:00.789012, 00:00:02.789012 and 00:00:04.789012. A
    // time after midnight therefore has to count as later than row 0, though its clock reading is
    // smaller. A plain number counts seconds from the first record: 1.5 to 4.5 takes in the rows
    // at 2 and 4.
    const struct {
        const char* fExpression;
        TRows fRows;
    } cases[] = {
        {"from=23:59:58.789012", {0, 1, 2, 3}},
        {"from=23:59:58.789013", {1, 2, 3}},
        {"to=00:00:00.789012", {0, 1}}, // the next day, as the records reach it
        {"from=00:00:02.789012", {2, 3}},
        {"from=2", {1, 2, 3}},
        {"from=1.5,to=4.5", {1, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Kept(store, c.fExpression), c.fRows) << c.fExpression;

    // Without times no row meets a time condition; the others still apply.
    TQvGpibMon untimed;
    Fill(untimed, TQvGpibMon::TTimeBase::None);
    // Zero is the lowest bound there is, so an empty result shows that the missing times exclude
    // the rows, not the comparison.
    EXPECT_EQ(Kept(untimed, "from=0"), TRows{});
    EXPECT_EQ(Kept(untimed, "kind=response"), TRows{1});
}

TEST(TBusFilter, ExpressionsThatSayNothingSensibleAreRefusedWithTheirReason)
{
    // fError holds just the beginning of the expected message, so the lists of valid conditions
    // and kinds that follow can grow without touching these cases.
    const struct {
        const char* fExpression;
        const char* fError;
    } cases[] = {
        {"", "the filter has no condition"},
        {"kind=query,,talker=5", "an empty condition"},
        {"kind=query,", "an empty condition"},
        {"colour=red", "'colour' is not a condition: use talker=ADDR"},
        {"talker", "'talker' wants =VALUE"},
        {"talker~5", "'talker' wants =VALUE"},
        {"talker=", "'talker': '' is not an address"},
        {"talker=31", "'talker': '31' is not an address"},
        {"listener=5/32", "'listener': '5/32' is not an address"},
        {"talker=5/", "'talker': '5/' is not an address"},
        {"kind=poll", "'kind': 'poll' is not a kind (message, query, response, serial-poll,"},
        {"warnings=1", "'warnings' takes no value"},
        {"text=abc", "'text' wants ~TEXT"},
        {"text~", "'text' wants a text to look for"},
        {"from=12:3", "'from': '12:3' is not a time"},
        {"to=10:61:00", "'to': '10:61:00' is not a time"},
        {"from=abc", "'from': 'abc' is not a time"},
        {"to=-1", "'to': '-1' is not a time"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(TBusFilter::Parse(QString::fromUtf8(c.fExpression), &error)) << c.fExpression;
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.fError))) << c.fExpression << ": " << error.toStdString();
    }
}
