// Marks of a capture: kept in record order, toggled by a line's records, followed both ways; they go
// with their records; and the views say which records each line shows, so a mark is found and drawn
// in every view.
#include "capture/TRecordMarks.h"
#include "capture/TSharedCapture.h"
#include "lines/TCaptureLines.h"
#include "lines/TLiveLogLines.h"
#include "lines/TLogDetailLines.h"
#include "lines/TLogNormalLines.h"
#include "support/TCaptureRecords.h"
#include "support/TLogViewCases.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr qint64 kNone = -1;

std::vector<qint64> Records(const TRecordMarks& marks)
{
    std::vector<qint64> records;
    for (const TRecordMark& mark : marks.All())
        records.push_back(mark.fRecord);
    return records;
}

// Records 0 and 3 commands (3 without bytes), 1 and 2 one line of the normal log, 4 a closing
// record too short to keep its line (dropped from the normal log), 5 a command.
const std::vector<TRecordSpec> kRecords = {
    {GpibMode::Command, QByteArray("\x3F\x2A", 2)},
    {3, QByteArray("AB")},
    {GpibMode::ClosingCrLf, QByteArray("C\r\n")},
    {GpibMode::Command, QByteArray()},
    {GpibMode::ClosingLf, QByteArray()},
    {GpibMode::Command, QByteArray("\x5F", 1)},
};

} // namespace

TEST(TRecordMarks, KeepRecordOrderToggleByLineAndFollowBothWays)
{
    TRecordMarks marks;
    EXPECT_FALSE(marks.Next(-1));
    EXPECT_FALSE(marks.Previous(100));
    for (const qint64 record : {40, 7, 12, 7})
        marks.Set(record);
    marks.Set(12, QStringLiteral("srq"));
    EXPECT_EQ(Records(marks), (std::vector<qint64>{7, 12, 40}));
    EXPECT_EQ(marks.All()[1].fNote, QString()) << "a record marked already keeps its first note";

    struct TStep {
        qint64 fFrom;
        std::optional<qint64> fNext;
        std::optional<qint64> fPrevious;
    };
    for (const TStep& step : {TStep{-1, 7, std::nullopt}, TStep{6, 7, std::nullopt}, TStep{7, 12, std::nullopt},
                              TStep{8, 12, 7}, TStep{12, 40, 7}, TStep{40, std::nullopt, 12}, TStep{41, std::nullopt, 40}}) {
        EXPECT_EQ(marks.Next(step.fFrom), step.fNext) << "from " << step.fFrom;
        EXPECT_EQ(marks.Previous(step.fFrom), step.fPrevious) << "from " << step.fFrom;
    }

    EXPECT_TRUE(marks.AnyIn(8, 12));
    EXPECT_FALSE(marks.AnyIn(13, 39));
    // A line of records 10 to 20 holds the mark of 12: toggling takes it away, then marks 10.
    EXPECT_FALSE(marks.Toggle(10, 20));
    EXPECT_EQ(Records(marks), (std::vector<qint64>{7, 40}));
    EXPECT_TRUE(marks.Toggle(10, 20));
    EXPECT_EQ(Records(marks), (std::vector<qint64>{7, 10, 40}));
    // Every mark of the line goes at once.
    marks.Set(15);
    EXPECT_FALSE(marks.Toggle(10, 20));
    EXPECT_EQ(Records(marks), (std::vector<qint64>{7, 40}));
    marks.Clear(7);
    EXPECT_EQ(Records(marks), (std::vector<qint64>{40}));
}

TEST(TRecordMarks, GoWithTheirRecords)
{
    QTemporaryDir dir;
    TQvGpibMon store;
    AddRecords(store, kRecords);
    store.Marks().Set(2);
    TQvGpibMon other;
    AddRecords(other, {{GpibMode::Command, QByteArray("\x3F", 1)}});
    store.SwapRecords(other);
    EXPECT_TRUE(store.Marks().IsEmpty());
    EXPECT_EQ(Records(other.Marks()), std::vector<qint64>{2}) << "the marks go along with their records";

    other.Reset();
    EXPECT_TRUE(other.Marks().IsEmpty());

    AddRecords(store, kRecords);
    store.Marks().Set(1);
    store.SaveSys(dir.filePath(QStringLiteral("marked.sys")));
    TQvGpibMon loaded;
    loaded.Marks().Set(0);
    ASSERT_EQ(loaded.LoadSys(dir.filePath(QStringLiteral("marked.sys"))).fCode, TLoadSys::Loaded);
    EXPECT_TRUE(loaded.Marks().IsEmpty());
    EXPECT_EQ(RecordsOf(loaded), RecordsOf(store));
}

TEST(TRecordMarks, EveryViewTellsTheRecordsOfItsLinesAndTheLineOfARecord)
{
    TQvGpibMon store;
    AddRecords(store, kRecords);
    struct TCase {
        TLogView fView;
        std::vector<TLineRecords> fLines;   // the records of each line
        std::vector<qint64> fLineOfRecord; // records 0 to 6
    };
    const TCase cases[] = {
        {TLogView::Simple, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}, {0, 1, 2, 3, 4, 5, kNone}},
        // Record 4's line is dropped: the next line shown stands for it.
        {TLogView::Normal, {{0, 0}, {1, 2}, {3, 3}, {5, 5}}, {0, 1, 1, 2, 3, 3, kNone}},
        // A line per byte; records 3 and 4 have none.
        {TLogView::Detail, {{0, 0}, {0, 0}, {1, 1}, {1, 1}, {2, 2}, {2, 2}, {2, 2}, {5, 5}}, {0, 2, 4, 7, 7, 7, kNone}},
        // The received text has no records per line.
        {TLogView::Ascii, {{}}, {kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(NameOf(c.fView));
        const std::unique_ptr<TLogLines> view = MakeLogView(c.fView, store);
        if (c.fView != TLogView::Ascii) {
            ASSERT_EQ(view->Count(), qint64(c.fLines.size()));
        }
        for (qint64 line = 0; line < qint64(c.fLines.size()); ++line) {
            EXPECT_EQ(view->RecordsOf(line).fFirst, c.fLines[size_t(line)].fFirst) << "line " << line;
            EXPECT_EQ(view->RecordsOf(line).fLast, c.fLines[size_t(line)].fLast) << "line " << line;
        }
        EXPECT_TRUE(view->RecordsOf(view->Count()).IsEmpty());
        for (qint64 record = 0; record < qint64(c.fLineOfRecord.size()); ++record)
            EXPECT_EQ(view->LineOf(record), c.fLineOfRecord[size_t(record)]) << "record " << record;
    }
}

TEST(TRecordMarks, AViewOfTheSharedCaptureMarksTheLinesOfMarkedRecordsWhileItsRecordsLast)
{
    TSharedCapture capture;
    // The live log starts before the run's records, as a run's does.
    TLiveLogLines live(capture);
    live.AppendText(QStringLiteral("<< Start >>"));
    AddRecords(*capture.Write(), kRecords);
    live.AppendRecords(capture.State());
    const TCaptureLines<TLogNormalLines> normal(capture);
    const TCaptureLines<TLogDetailLines> detail(capture);
    capture.Write()->Marks().Set(2);

    const auto marked = [](const TLogLines& lines) {
        std::vector<qint64> found;
        for (qint64 line = 0; line < lines.Count(); ++line) {
            if (lines.IsMarked(line))
                found.push_back(line);
        }
        return found;
    };
    EXPECT_EQ(marked(normal), std::vector<qint64>{1}) << "a joined line is marked by any of its records";
    EXPECT_EQ(marked(detail), (std::vector<qint64>{4, 5, 6}));
    EXPECT_EQ(marked(live), std::vector<qint64>{3}) << "after the run's own line";
    EXPECT_EQ(live.LineOf(2), 3);
    EXPECT_EQ(normal.LineOf(4), 3);

    // Once the records are replaced the marks are theirs no longer.
    capture.Write()->Reset();
    AddRecords(*capture.Write(), kRecords);
    capture.Write()->Marks().Set(2);
    EXPECT_TRUE(marked(normal).empty());
    EXPECT_TRUE(marked(live).empty());
    EXPECT_EQ(normal.LineOf(2), kNone);
}
