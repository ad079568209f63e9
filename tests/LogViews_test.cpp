// The log views over the capture store: each shows exactly the lines the window's text box showed,
// from indexes built in one pass; the live log of a run; views that outlive what they show.
#include "support/TCaptureRecords.h"
#include "support/TLogViewCases.h"
#include "support/TTempDir.h"
#include "lines/TLiveLogLines.h"

#include <gtest/gtest.h>
#include <chrono>
#include <future>

namespace {

const char* const kRealCaptures[] = {"hp1631d-id.sys", "hp33120a-idn.sys", "hpgl-plot.sys", "keithley2015-idn.sys"};

// Every line of `lines` through Line() and through a visit from every tenth line on, against `expected`.
void ExpectLines(const TLogLines& lines, const QStringList& expected)
{
    ASSERT_EQ(lines.Count(), expected.size());
    EXPECT_EQ(AllLines(lines), expected);
    for (qint64 first = 0; first < lines.Count(); first += std::max<qint64>(1, lines.Count() / 10)) {
        QStringList visited;
        lines.Visit(first, lines.Count(), [&](qint64 index, QStringView line) {
            EXPECT_EQ(index, first + visited.size());
            visited << line.toString();
            return true;
        });
        EXPECT_EQ(visited, expected.mid(first)) << "visit from " << first;
    }
}

TEST(LogViews, RealCapturesShowTheLinesOfTheTextBox)
{
    for (const char* name : kRealCaptures) {
        TQvGpibMon mon;
        ASSERT_EQ(mon.LoadSys(TestDataPath(QString::fromLatin1(name))).fCode, TLoadSys::Loaded);
        ASSERT_GT(mon.GetCountI(), 0);
        for (TLogView view : kLogViews) {
            SCOPED_TRACE(std::string(name) + " " + NameOf(view));
            const QStringList expected = BoxLinesOf(OldBoxText(view, mon));
            ASSERT_FALSE(expected.isEmpty());
            ExpectLines(*MakeLogView(view, mon), expected);
        }
    }
}

TEST(LogViews, RandomCapturesShowTheLinesOfTheTextBox)
{
    // Blocks spread over continuations, broken by CRs and LFs of their own, closed with and without
    // their terminators, too short to count, empty records of every kind.
    for (quint32 seed = 1; seed <= 20; ++seed) {
        TQvGpibMon mon;
        mon.SetMyAds(5);
        FillRandomCapture(mon, seed, 300);
        for (TLogView view : kLogViews) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " " + NameOf(view));
            ExpectLines(*MakeLogView(view, mon), BoxLinesOf(OldBoxText(view, mon)));
        }
    }
}

TEST(LogViews, ReceivedTextBreaksWhereTheBoxBrokeIt)
{
    TQvGpibMon mon;
    AddRecords(mon, {
                        {GpibMode::Closing, "one\rtwo"},          // a lone CR breaks
                        {GpibMode::Closing, "ends in CR\r"},      // ... but not at the end: it pairs with the line end
                        {3, "a\r"},                               // a CR LF pair spread over two records
                        {GpibMode::Closing, "\nb"},
                        {GpibMode::ClosingLf, "x\r\n"},           // LF removed, CR kept: one line
                        {GpibMode::ClosingCrLf, "y\n\n\r\n"},     // terminator removed, two LFs left
                        {GpibMode::ClosingCrLf, "z"},             // too short: no line
                        {GpibMode::Closing2, QByteArray("nb\xa0sp", 5)},
                    });
    TLogAsciiLines lines(mon);
    ExpectLines(lines, {"one", "two", "ends in CR", "a", "b", "x", "y", "", "", "nb sp"});
    // Each line is made of its block's records (the timeline goes by them); a record of no line of
    // its own is found on the next block's; marks still find no record on a line.
    const std::pair<qint64, qint64> blocks[] = {{0, 0}, {0, 0}, {1, 1}, {2, 3}, {2, 3}, {4, 4}, {5, 5}, {5, 5}, {5, 5}, {7, 7}};
    for (qint64 line = 0; line < lines.Count(); ++line) {
        SCOPED_TRACE(line);
        EXPECT_EQ(lines.RecordsIn(line).fFirst, blocks[line].first);
        EXPECT_EQ(lines.RecordsIn(line).fLast, blocks[line].second);
        EXPECT_TRUE(lines.RecordsOf(line).IsEmpty());
    }
    EXPECT_TRUE(lines.RecordsIn(lines.Count()).IsEmpty());
    const std::pair<qint64, qint64> lineWith[] = {{0, 0}, {1, 2}, {2, 3}, {3, 3}, {4, 5}, {5, 6}, {6, 9}, {7, 9}, {8, -1}};
    for (const auto& [record, line] : lineWith)
        EXPECT_EQ(lines.LineWith(record), line) << record;
}

TEST(LogViews, IndexesHoldAFewIntegersPerRecord)
{
    // Records without bytes between records with bytes, where a detail index must not stumble.
    TQvGpibMon mon;
    AddRecords(mon, {{3, ""}, {GpibMode::Command, "\x3f\x5f"}, {3, ""}, {3, ""}, {GpibMode::Closing, "ABC"}, {3, ""}});
    TLogDetailLines detail(mon);
    ASSERT_EQ(detail.Count(), 5);
    EXPECT_TRUE(detail.Line(1).startsWith(QStringLiteral("* 0x5F UNT")));
    EXPECT_TRUE(detail.Line(2).startsWith(QStringLiteral("  0x41")));
    EXPECT_TRUE(detail.Line(4).startsWith(QStringLiteral("  0x43")));
    for (qint64 outside : {qint64(-1), qint64(5)})
        EXPECT_TRUE(detail.Line(outside).isEmpty());
    // Where each record's lines start (an empty record: where the next one's do), the record count
    // giving the end.
    const std::pair<qint64, qint64> firstLines[] = {{0, 0}, {1, 0}, {2, 2}, {3, 2}, {4, 2}, {5, 5}, {6, 5}, {-1, 0}, {99, 5}};
    for (const auto& [record, line] : firstLines)
        EXPECT_EQ(detail.FirstLine(record), line) << record;
    EXPECT_EQ(TLogSimpleLines(mon).Count(), 6);
    EXPECT_EQ(TLogNormalLines(mon).Count(), 2);
    EXPECT_EQ(TLogAsciiLines(mon).Count(), 1);
}

TEST(LogViews, ViewsKeepTheNamesTheyWereBuiltWith)
{
    // The Option dialog sets the own address after a view is shown; the view stays as shown.
    TSharedCapture capture;
    capture.Write()->SetMyAds(5);
    TLiveLogLines live(capture);
    AddRecords(*capture.Write(), {{GpibMode::Command, "\x25\x45"}, {GpibMode::Closing, "1"}});
    live.AppendRecords(capture.State());
    const TQvGpibMon& mon = *capture.Read();
    const std::unique_ptr<TLogLines> simple = MakeLogView(TLogView::Simple, mon);
    const std::unique_ptr<TLogLines> detail = MakeLogView(TLogView::Detail, mon);
    capture.Write()->SetMyAds(7);
    EXPECT_EQ(simple->Line(0), QStringLiteral("* MLA(5) MTA(5)"));
    EXPECT_EQ(live.Line(0), QStringLiteral("* MLA(5) MTA(5)"));
    EXPECT_TRUE(detail->Line(1).startsWith(QStringLiteral("* 0x45 MTA(5)")));
    EXPECT_EQ(capture.Read()->PrnLogQuick(0), QStringLiteral("* LSN(5) TKA(5)"));
}

TEST(LogViews, AViewOfAnEmptiedStoreShowsEmptyLines)
{
    // A load that fails shows its box while the old view is still on screen over the emptied store.
    TQvGpibMon mon;
    FillRandomCapture(mon, 7, 50);
    std::vector<std::unique_ptr<TLogLines>> views;
    for (TLogView view : kLogViews)
        views.push_back(MakeLogView(view, mon));
    mon.Reset();
    for (const auto& view : views) {
        for (qint64 i = 0; i < view->Count(); ++i)
            EXPECT_TRUE(view->Line(i).isEmpty());
        qint64 visited = 0;
        view->Visit(0, view->Count(), [&](qint64, QStringView line) {
            EXPECT_TRUE(line.isEmpty());
            return ++visited > 0;
        });
        EXPECT_EQ(visited, view->Count());
        EXPECT_EQ(view->FindLine(0, view->Count(), TLogSearch(QStringLiteral("A"), Qt::CaseSensitive), true), -1);
    }
}

TEST(LiveLog, TheRunsLinesAndOneQuickLinePerRecord)
{
    TSharedCapture capture;
    AddRecords(*capture.Write(), {{GpibMode::Sent, "old"}});
    // Only what the capture gains from now on shows.
    TLiveLogLines live(capture);
    EXPECT_EQ(live.Count(), 0);
    live.AppendText(QStringLiteral("[ESC]キーを押すと停止します。"));
    live.AppendText(QStringLiteral("<< START >>"));
    live.AppendText(QStringLiteral("\r")); // the box made one empty line of it
    AddRecords(*capture.Write(), {{GpibMode::Command, "\x3f"}, {GpibMode::Closing, "AB"}});
    live.AppendRecords(capture.State());
    AddRecords(*capture.Write(), {{GpibMode::Sent, "*IDN?"}});
    live.AppendRecords(capture.State());
    live.AppendText(QStringLiteral("\r"));
    live.AppendText(QStringLiteral("<< Stop >>"));
    ExpectLines(live, {"[ESC]キーを押すと停止します。", "<< START >>", "", "* UNL", "AB", "*IDN?", "", "<< Stop >>"});
    // The capture emptied and filled again (the next run): the records shown before are gone, and
    // the new ones count from the first. Then a text with a line break of its own.
    {
        const TSharedCapture::TWrite mon = capture.Write();
        mon->Reset();
        AddRecords(*mon, {{GpibMode::Command, "\x3f"}});
    }
    live.AppendRecords(capture.State());
    live.AppendText(QStringLiteral("two\nlines"));
    ExpectLines(live, {"[ESC]キーを押すと停止します。", "<< START >>", "", "", "", "", "", "<< Stop >>", "* UNL", "two",
                       "lines"});
}

TEST(LiveLog, LongLogsVisitAsTheirLinesWithoutHoldingTheStoreLock)
{
    // A run writes the store on its own thread: the log reads it only under a read guard, and hands
    // lines on without it, so whatever the reader does with a line never holds the run up.
    TSharedCapture capture;
    TLiveLogLines live(capture);
    QStringList expected;
    live.AppendText(QStringLiteral("<< START >>"));
    expected << QStringLiteral("<< START >>");
    for (int i = 0; i < 700; ++i) {
        AddRecords(*capture.Write(), {{GpibMode::Closing, QByteArray(1 + i % 20, char('A' + i % 26))}});
        live.AppendRecords(capture.State());
        expected << capture.Read()->PrnLogQuick(i);
        if (i % 300 == 299) {
            live.AppendText(QStringLiteral("text %1").arg(i));
            expected << QStringLiteral("text %1").arg(i);
        }
    }
    ExpectLines(live, expected);

    qint64 last = -1;
    live.Visit(250, live.Count(), [&](qint64 index, QStringView) {
        // A writer on another thread gets the capture while the line is being taken.
        if (index % 50 == 0) {
            auto writer = std::async(std::launch::async, [&capture] { capture.Write()->SetMyAds(3); });
            EXPECT_EQ(writer.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "line " << index;
        }
        last = index;
        return index < 600;
    });
    EXPECT_EQ(last, 600);
}

} // namespace
