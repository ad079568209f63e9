// The monitor's status line: the figures of a run as the line shows them.
#include "cli/CliRunStatus.h"

#include <gtest/gtest.h>

namespace {

// Compares the text of FormatRunStatus with whole expected lines, row by row from a table. With
// starts from default figures and lets a small function change some of them, so a row names just
// the fields it is about. The loop formats a row's figures for its column count and prints the
// row's name when the text differs.
TRunStatusFigures With(void (*set)(TRunStatusFigures&))
{
    TRunStatusFigures figures;
    set(figures);
    return figures;
}

struct TCase {
    const char* fName;
    TRunStatusFigures fFigures;
    // 0 sets no limit: such rows expect the whole line. With 20 the line ends after 19 characters,
    // "Records: 7  Elapsed", which leaves the last column free.
    int fColumns;
    const char* fLine;
};

TEST(CliRunStatusTest, TheLineShowsTheFiguresJournalAndTrigger)
{
    // Time is cut down to whole seconds and rates are rounded: 3723999 ms is 1 h 2 min 3.999 s and
    // shows 1:02:03, while 41.5 shows 42 and 1023.4 shows 1023. Sizes count in 1024s: 6720 / 1024
    // = 6.5625 gives 6.56 KiB. Record 0 counts as fired, so a trigger still armed needs another
    // value in fFiredAt, its default.
    const TCase cases[] = {
        {"a run just started, no journal, no trigger", {}, 0, "Records: 0  Elapsed: 0:00:00  0 records/s  0 bytes/s"},
        {"hours, minutes and seconds; rates rounded",
         With([](TRunStatusFigures& f) { f.fRecords = 1234567; f.fElapsedMs = 3723999; f.fRecordsPerSecond = 41.5; f.fBytesPerSecond = 1023.4; }),
         0,
         "Records: 1234567  Elapsed: 1:02:03  42 records/s  1023 bytes/s"},
        {"past a hundred hours", With([](TRunStatusFigures& f) { f.fElapsedMs = 360000000; }), 0, "Records: 0  Elapsed: 100:00:00  0 records/s  0 bytes/s"},
        {"the journal by its name and size",
         With([](TRunStatusFigures& f) { f.fRecords = 5; f.fJournal = QStringLiteral("run-20261217-092834.sys"); f.fJournalBytes = 6720; }),
         0,
         "Records: 5  Elapsed: 0:00:00  0 records/s  0 bytes/s  Journal: run-20261217-092834.sys (6.56 KiB)"},
        {"an armed trigger with its conditions",
         With([](TRunStatusFigures& f) { f.fTrigger = QStringLiteral("srq,talk=5"); }),
         0,
         "Records: 0  Elapsed: 0:00:00  0 records/s  0 bytes/s  Trigger: armed (srq,talk=5)"},
        {"a trigger that fired",
         With([](TRunStatusFigures& f) { f.fRecords = 900; f.fTrigger = QStringLiteral("srq"); f.fFiredAt = 812; }),
         0,
         "Records: 900  Elapsed: 0:00:00  0 records/s  0 bytes/s  Trigger: fired at record 812"},
        {"one that fired at the first record", With([](TRunStatusFigures& f) { f.fTrigger = QStringLiteral("srq"); f.fFiredAt = 0; }), 0,
         "Records: 0  Elapsed: 0:00:00  0 records/s  0 bytes/s  Trigger: fired at record 0"},
        {"control characters of a name reach the terminal escaped",
         With([](TRunStatusFigures& f) { f.fJournal = QStringLiteral("a\x1b[2Jb.sys"); f.fJournalBytes = 10; f.fTrigger = QStringLiteral("text=\r"); }),
         0,
         "Records: 0  Elapsed: 0:00:00  0 records/s  0 bytes/s  Journal: a\\e[2Jb.sys (10 bytes)  Trigger: armed (text=\\r)"},
        {"cut short of the last column, so it never wraps", With([](TRunStatusFigures& f) { f.fRecords = 7; }), 20, "Records: 7  Elapsed"},
        {"a line that fits is whole", {}, 80, "Records: 0  Elapsed: 0:00:00  0 records/s  0 bytes/s"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FormatRunStatus(c.fFigures, c.fColumns).toStdString(), c.fLine) << c.fName;
}

} // namespace
