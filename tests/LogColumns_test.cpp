// Record numbers and times before the log lines, and what each line is for its colour: the simple,
// normal and detailed log and the live log, over captures with times of day, with times since a
// recording began, and without times.
#include "support/TCaptureRecords.h"
#include "support/TLogViewCases.h"
#include "lines/TCaptureLines.h"
#include "lines/TLiveLogLines.h"
#include "lines/TLogFind.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>

namespace {

using TBase = TQvGpibMon::TTimeBase;
constexpr qint64 kNone = TQvGpibMon::kNoTime;

// 2026-12-16 04:05:06.789012 UTC.
constexpr qint64 kMorning = 1797393906789012000LL;

// A command, a block of data in two records (one normal-log line), a sent line and one more block,
// each record stamped with `ns` (kNone: no time) in `base`.
void FillCapture(TQvGpibMon& mon, TBase base, const std::vector<qint64>& ns)
{
    const std::vector<TRecordSpec> records = {
        {GpibMode::Command, "\x3f\x5f\x24", "\x04\x04\x04"},
        {3, "AB"},
        {GpibMode::Closing, "CD", "\x00\x08"},
        {GpibMode::Sent, "*IDN?"},
        {GpibMode::Closing, "X"},
    };
    for (size_t i = 0; i < records.size(); ++i) {
        AddRecords(mon, {records[i]});
        if (base != TBase::None && ns[i] != kNone)
            mon.SetLastTimeNs(ns[i], base);
    }
}

class LogColumns : public testing::Test {
protected:
    void SetUp() override
    {
        // Times of day are local: the expected texts are those of UTC.
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

TEST_F(LogColumns, EachRecordLineStartsWithItsNumberAndTime)
{
    const std::vector<qint64> morning = {kMorning, kMorning + 1000000, kMorning + 2000000, kMorning + 3500000, kNone};
    const std::vector<qint64> recording = {0, 1500000000, 12000001000, 12000002000, kNone};
    struct TCase {
        const char* fName;
        TBase fBase;
        std::vector<qint64> fNs;
        TLogPrefixSwitches fSwitches;
        QStringList fPrefixes; // of the five records, in order
    };
    const TCase cases[] = {
        {"time of day, both", TBase::UnixEpoch, morning, {true, true},
         {"     0 04:05:06.789012 ", "     1 04:05:06.790012 ", "     2 04:05:06.791012 ", "     3 04:05:06.792512 ",
          "     4 - "}},
        {"time of day, number only", TBase::UnixEpoch, morning, {true, false},
         {"     0 ", "     1 ", "     2 ", "     3 ", "     4 "}},
        {"time of day, time only", TBase::UnixEpoch, morning, {false, true},
         {"04:05:06.789012 ", "04:05:06.790012 ", "04:05:06.791012 ", "04:05:06.792512 ", "- "}},
        {"since the recording began", TBase::Recording, recording, {true, true},
         {"     0 0.000000 ", "     1 1.500000 ", "     2 12.000001 ", "     3 12.000002 ", "     4 - "}},
        // Without times no time is shown, not even a place for one.
        {"no times, both", TBase::None, {}, {true, true}, {"     0 ", "     1 ", "     2 ", "     3 ", "     4 "}},
        {"no times, time only", TBase::None, {}, {false, true}, {"", "", "", "", ""}},
        {"switches off", TBase::UnixEpoch, morning, {}, {"", "", "", "", ""}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fName);
        TQvGpibMon mon;
        FillCapture(mon, c.fBase, c.fNs);
        const QStringList plain = AllLines(TLogSimpleLines(mon));
        ASSERT_EQ(plain.size(), 5);
        QStringList expected;
        for (qsizetype i = 0; i < plain.size(); ++i)
            expected << c.fPrefixes[i] + plain[i];
        EXPECT_EQ(AllLines(TLogSimpleLines(mon, c.fSwitches)), expected);
        // A visit renders the same lines as Line() does.
        QStringList visited;
        TLogSimpleLines(mon, c.fSwitches).Visit(0, 5, [&](qint64, QStringView line) {
            visited << line.toString();
            return true;
        });
        EXPECT_EQ(visited, expected);
    }
}

TEST_F(LogColumns, JoinedAndSplitLinesTakeTheirRecordsNumberAndTime)
{
    TQvGpibMon mon;
    FillCapture(mon, TBase::Recording, {0, 1000, 2000, 3000, 4000});
    const TLogPrefixSwitches both{true, true};

    // The normal log joins records 1 and 2 into one line: it shows the first one's.
    const TLogNormalLines normal(mon, both);
    const QStringList plainNormal = AllLines(TLogNormalLines(mon));
    ASSERT_EQ(plainNormal.size(), 4);
    const qint64 normalRecords[] = {0, 1, 3, 4};
    const QStringList normalPrefixes = {"     0 0.000000 ", "     1 0.000001 ", "     3 0.000003 ", "     4 0.000004 "};
    for (qint64 i = 0; i < 4; ++i) {
        EXPECT_EQ(normal.RecordOf(i), normalRecords[i]) << i;
        EXPECT_EQ(normal.Line(i), normalPrefixes[i] + plainNormal[i]) << i;
    }

    // The detailed log has a line per byte: each shows its own record's.
    const TLogDetailLines detail(mon, both);
    const QStringList plainDetail = AllLines(TLogDetailLines(mon));
    const qint64 detailRecords[] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 3, 3, 3, 4};
    ASSERT_EQ(plainDetail.size(), qsizetype(std::size(detailRecords)));
    QStringList visited;
    detail.Visit(0, detail.Count(), [&](qint64, QStringView line) {
        visited << line.toString();
        return true;
    });
    for (qint64 i = 0; i < detail.Count(); ++i) {
        const qint64 record = detailRecords[i];
        const QString expected = QStringLiteral("     %1 0.00000%1 ").arg(record) + plainDetail[i];
        EXPECT_EQ(detail.RecordOf(i), record) << i;
        EXPECT_EQ(detail.Line(i), expected) << i;
        EXPECT_EQ(visited[i], expected) << i;
    }
    EXPECT_EQ(detail.RecordOf(-1), -1);
    EXPECT_EQ(detail.RecordOf(detail.Count()), -1);
}

TEST_F(LogColumns, FindSeesTheNumbersAndTimesShown)
{
    TQvGpibMon mon;
    FillCapture(mon, TBase::UnixEpoch, {kMorning, kMorning + 1000000, kMorning + 2000000, kMorning + 3500000, kNone});
    // Record 2's time: the detailed log's lines 5 and 6, the simple log's line 2.
    const TLogSearch search(QStringLiteral("04:05:06.791012"), Qt::CaseSensitive);
    const TLogDetailLines detail(mon, {false, true});
    EXPECT_EQ(detail.FindLine(0, detail.Count(), search, true), 5);
    EXPECT_EQ(detail.FindLine(0, detail.Count(), search, false), 6);
    const std::optional<TLogMatch> match = LogFind::Find(detail, search, {}, true, false);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->fPos, (TLogPos{5, 0}));
    const TLogSimpleLines simple(mon, {true, true});
    EXPECT_EQ(simple.FindLine(0, simple.Count(), search, true), 2);
    // Switched off, the time is nowhere.
    EXPECT_EQ(TLogDetailLines(mon).FindLine(0, detail.Count(), search, true), -1);
}

TEST_F(LogColumns, LinesAreWhatTheirRecordsAre)
{
    const std::pair<quint8, TLogLineKind> modes[] = {
        {GpibMode::Command, TLogLineKind::Command}, {GpibMode::Sent, TLogLineKind::Sent},
        {GpibMode::ClosingCrLf, TLogLineKind::Data}, {GpibMode::ClosingLf, TLogLineKind::Data},
        {GpibMode::Closing, TLogLineKind::Data},     {GpibMode::Closing2, TLogLineKind::Data},
        {3, TLogLineKind::Data},                     {0, TLogLineKind::Data},
    };
    for (const auto& [mode, kind] : modes)
        EXPECT_EQ(LogLineKind::OfMode(mode), kind) << int(mode);

    TQvGpibMon mon;
    FillCapture(mon, TBase::None, {});
    using K = TLogLineKind;
    const std::pair<TLogView, std::vector<K>> views[] = {
        {TLogView::Simple, {K::Command, K::Data, K::Data, K::Sent, K::Data}},
        // A joined line is what its first record is.
        {TLogView::Normal, {K::Command, K::Data, K::Sent, K::Data}},
        {TLogView::Detail, {K::Command, K::Command, K::Command, K::Data, K::Data, K::Data, K::Data, K::Sent, K::Sent,
                            K::Sent, K::Sent, K::Sent, K::Data}},
        // The received text is all data and stays in the text's colour.
        {TLogView::Ascii, {K::Plain, K::Plain}},
    };
    for (const auto& [view, expected] : views) {
        SCOPED_TRACE(NameOf(view));
        const std::unique_ptr<TLogLines> lines = MakeLogView(view, mon);
        ASSERT_EQ(lines->Count(), qint64(expected.size()));
        std::vector<K> kinds;
        lines->Kinds(0, lines->Count(), kinds);
        EXPECT_EQ(kinds, expected);
        // A stretch from the middle.
        lines->Kinds(1, lines->Count(), kinds);
        EXPECT_EQ(kinds, std::vector<K>(expected.begin() + 1, expected.end()));
    }
}

TEST_F(LogColumns, ACaptureViewAsksUnderItsGuardAndForgetsReplacedRecords)
{
    TSharedCapture capture;
    FillCapture(*capture.Write(), TBase::None, {});
    const TCaptureLines<TLogNormalLines> lines(capture, TLogPrefixSwitches{true, false});
    EXPECT_EQ(lines.Line(2), QStringLiteral("     3 *IDN?"));
    EXPECT_EQ(lines.RecordOf(2), 3);
    std::vector<TLogLineKind> kinds;
    lines.Kinds(2, 3, kinds);
    EXPECT_EQ(kinds, std::vector<TLogLineKind>{TLogLineKind::Sent});
    // A load replaced the records: the view's lines are nobody's.
    capture.Write()->Reset();
    EXPECT_EQ(lines.Line(2), QString());
    EXPECT_EQ(lines.RecordOf(2), -1);
    lines.Kinds(0, 4, kinds);
    EXPECT_EQ(kinds, std::vector<TLogLineKind>(4, TLogLineKind::Plain));
}

TEST_F(LogColumns, TheLiveLogNumbersTheRunsRecordsAndNotItsOwnLines)
{
    TSharedCapture capture;
    TLiveLogLines live(capture);
    live.AppendText(QStringLiteral("<< START >>"));
    {
        const TSharedCapture::TWrite mon = capture.Write();
        AddRecords(*mon, {{GpibMode::Command, "\x3f"}});
        mon->SetLastTimeNs(kMorning, TBase::UnixEpoch);
        AddRecords(*mon, {{GpibMode::Closing, "AB"}});
        mon->SetLastTimeNs(kMorning + 250000000, TBase::UnixEpoch);
    }
    live.AppendRecords(capture.State());
    live.AppendText(QStringLiteral("<< Stop >>"));
    EXPECT_EQ(AllLines(live), QStringList({"<< START >>", "* UNL", "AB", "<< Stop >>"}));
    live.SetPrefix({true, true});
    EXPECT_EQ(AllLines(live), QStringList({"<< START >>", "     0 04:05:06.789012 * UNL", "     1 04:05:07.039012 AB",
                                        "<< Stop >>"}));
    EXPECT_EQ(live.RecordOf(0), -1);
    EXPECT_EQ(live.RecordOf(2), 1);
    std::vector<TLogLineKind> kinds;
    live.Kinds(0, live.Count(), kinds);
    EXPECT_EQ(kinds, std::vector<TLogLineKind>({TLogLineKind::Message, TLogLineKind::Command, TLogLineKind::Data,
                                                TLogLineKind::Message}));
}

} // namespace
