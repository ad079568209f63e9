// The text of the log views: lines broken as the box broke them, copied selections, streamed saves.
#include "platform/TAnsiText.h"
#include "support/TLogViewCases.h"
#include "support/TTempDir.h"
#include "lines/TLogTextLines.h"

#include <gtest/gtest.h>

namespace {

TEST(LogText, BoxLinesBreakAtCrLfAndLoneCrOrLf)
{
    const std::pair<QString, QStringList> cases[] = {
        {"", {""}},
        {"A", {"A"}},
        {"A\r", {"A"}},         // the CR pairs with the line end that follows
        {"\r", {""}},
        {"A\n", {"A", ""}},
        {"A\r\n", {"A", ""}},
        {"A\rB", {"A", "B"}},
        {"A\r\rB", {"A", "", "B"}},
        {"A\n\rB\r", {"A", "", "B"}},
        {QString::fromLatin1("a\0b\tc", 5), {QString::fromLatin1("a\0b\tc", 5)}},
    };
    for (const auto& [text, lines] : cases)
        EXPECT_EQ(LogText::BoxLines(text), lines) << text.toStdString();
}

TEST(LogText, SelectionsAreCopiedWithLineFeedsBetweenLines)
{
    const TLogTextLines lines({"first", "second", "third"});
    struct TCase {
        TLogPos fFrom, fTo;
        QString fText;
    };
    const TCase cases[] = {
        {{0, 1}, {0, 4}, "irs"},
        {{0, 3}, {2, 2}, "st\nsecond\nth"},
        {{1, 0}, {2, 0}, "second\n"},
        // To the box's last line, the empty one after the last line end: all the text.
        {{0, 0}, {3, 0}, "first\nsecond\nthird\n"},
        {{2, 5}, {3, 0}, "\n"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(LogText::Text(lines, c.fFrom, c.fTo, 1000), c.fText) << c.fText.toStdString();
    // Too long for the limit: nothing.
    EXPECT_FALSE(LogText::Text(lines, {0, 0}, {3, 0}, 10));
    EXPECT_FALSE(LogText::Text(lines, {1, 0}, {1, 6}, 5));
    EXPECT_EQ(LogText::Text(lines, {1, 0}, {1, 6}, 6), QStringLiteral("second"));
}

class TLogTextSave : public TTempDirTest {};

TEST_F(TLogTextSave, EveryLineIsWrittenWithCrLfInPieces)
{
    // More text than one piece handed to the writer, and a view that renders its lines itself.
    TQvGpibMon mon;
    FillRandomCapture(mon, 5, 50000);
    for (TLogView view : {TLogView::Detail, TLogView::Ascii}) {
        const std::unique_ptr<TLogLines> lines = MakeLogView(view, mon);
        QByteArray expected;
        for (const QString& line : AllLines(*lines))
            expected += AnsiText::Encode(line) + "\r\n";
        TAnsiTextWriter writer(Path(QStringLiteral("log.txt")), TAnsiTextWriter::TMode::Replace);
        qint64 reported = 0;
        EXPECT_TRUE(LogText::Write(*lines, writer, [&](qint64 done) {
            EXPECT_GT(done, reported);
            reported = done;
            return true;
        }));
        writer.Commit();
        EXPECT_EQ(ReadBytes(QStringLiteral("log.txt")), expected) << NameOf(view);
        if (view == TLogView::Detail) {
            EXPECT_GT(reported, 0);
        }
    }
}

TEST_F(TLogTextSave, AStoppedSaveLeavesTheFileAsItWas)
{
    WriteBytes(QStringLiteral("log.txt"), "before");
    TQvGpibMon mon;
    FillRandomCapture(mon, 5, 50000);
    const std::unique_ptr<TLogLines> lines = MakeLogView(TLogView::Detail, mon);
    {
        TAnsiTextWriter writer(Path(QStringLiteral("log.txt")), TAnsiTextWriter::TMode::Replace);
        EXPECT_FALSE(LogText::Write(*lines, writer, [](qint64) { return false; }));
    }
    EXPECT_EQ(ReadBytes(QStringLiteral("log.txt")), "before");
}

} // namespace
