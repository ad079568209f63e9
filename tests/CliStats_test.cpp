// pelorix8-cli stats, run as the real program: each format on real recordings with times and on
// captures without, and its failures told as every command tells them.
#include "support/TTempDir.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Starts the program's stats command as a child process and compares its exit status, standard
// output and standard error with fixed bytes. Run carries the three back in a TRun, whose status
// stays -1 when the program did not end by itself. The tests go from the three formats, with and
// without record times, over foreign locales to the failures. There, status 1 means a file or
// output that failed and 2 a wrong command line, which also prints the usage.
struct TRun {
    int fStatus = -1;
    QByteArray fOut;
    QByteArray fErr;
};

class TCliStatsTest : public TTempDirTest {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a program that was not built
    // is told once by its path and not as a row of odd mismatches.
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(CliPath()).isExecutable()) << "pelorix8-cli not built: " << CliPath().toStdString();
    }

    // Environment and output file are set before start(), since QProcess uses them when it
    // launches the program. With an output file the text goes there and fOut stays empty.
    static TRun Run(const QStringList& args, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                    const QString& outputFile = QString())
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        if (!outputFile.isEmpty())
            process.setStandardOutputFile(outputFile);
        process.start(CliPath(), args);
        TRun run;
        // waitForFinished is false after a minute without an end and also when the program could
        // not start; a crash shows in exitStatus. ASSERT macros need a void function, so this adds
        // a failure and returns the status -1, which no test expects.
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
            ADD_FAILURE() << "pelorix8-cli did not finish: " << args.join(' ').toStdString();
            return run;
        }
        run.fStatus = process.exitCode();
        run.fOut = process.readAllStandardOutput();
        run.fErr = process.readAllStandardError();
        return run;
    }
};

TEST_F(TCliStatsTest, EachFormatOnRealCaptures)
{
    // The recording of the 33120A has times since its start; the system data file made of it has none.
    const QString timed = TestDataPath(QStringLiteral("hp33120a-idn.sr"));
    const QString untimed = TestDataPath(QStringLiteral("hp33120a-idn.sys"));
    // The capture holds one answered query, so the smallest, median, 95th percentile and largest
    // time are the same 17538 us, or 17.538 ms in the text. Without record times the query still
    // counts as answered; the times are then left out, empty or null, and the status stays 0.
    const struct {
        QString fFile;
        const char* fFormat;
        QByteArray fOut;
    } cases[] = {
        {timed, "text",
         "address    answered   unanswered   min (ms)     median (ms)  p95 (ms)     max (ms)\n"
         "10         1          0            17.538       17.538       17.538       17.538\n"},
        {timed, "csv",
         "address,answered,unanswered,min_us,median_us,p95_us,max_us\n"
         "10,1,0,17538,17538,17538,17538\n"},
        {timed, "json", "{\"address\":\"10\",\"answered\":1,\"unanswered\":0,\"min_us\":17538,\"median_us\":17538,"
                        "\"p95_us\":17538,\"max_us\":17538}\n"},
        {untimed, "text",
         "address    answered   unanswered   min (ms)     median (ms)  p95 (ms)     max (ms)\n"
         "10         1          0\n"
         "no reply times: the capture has no record times\n"},
        {untimed, "csv", "address,answered,unanswered,min_us,median_us,p95_us,max_us\n10,1,0,,,,\n"},
        {untimed, "json", "{\"address\":\"10\",\"answered\":1,\"unanswered\":0,\"min_us\":null,\"median_us\":null,"
                          "\"p95_us\":null,\"max_us\":null}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fFile.toStdString() + " " + c.fFormat);
        const TRun run = Run({"stats", c.fFile, "--format", c.fFormat});
        EXPECT_EQ(run.fStatus, 0);
        EXPECT_EQ(run.fOut, c.fOut);
        EXPECT_EQ(run.fErr, QByteArray());
    }
    // Text is the format when none is named; this relies on the first row being the timed text
    // one.
    EXPECT_EQ(Run({"stats", timed}).fOut, cases[0].fOut);

    // The same reply time as the bus view gives the response.
    const TRun bus = Run({"show", timed, "--view", "bus"});
    EXPECT_TRUE(bus.fOut.contains("(reply +17.538 ms)")) << bus.fOut.constData();
}

TEST_F(TCliStatsTest, TheSameInEveryLocaleAndTimeZone)
{
    // Host times: a query to 10 and its answer 1.5 ms after it, then a question nobody answers.
    WriteBytes("timed.sys", "$01   $3F $5F $40 $2A   $06 $06 $06 $06 $18F1A03C379C5220\r\n"
                            "$0B   $3F $0A   $02 $02 $18F1A03C379C5608\r\n"
                            "$01   $3F $5F $4A $20   $06 $06 $06 $06 $18F1A03C379CCB38\r\n"
                            "$0C   $31 $0A   $02 $0A $18F1A03C37B33968\r\n"
                            "$01   $3F $5F $40 $2A   $06 $06 $06 $06 $18F1A03C37FF84A8\r\n"
                            "$0B   $56 $3F $0A   $02 $02 $02 $18F1A03C37FF850C\r\n"
                            "$01   $3F $5F   $06 $06 $18F1A03C37FF8570\r\n");
    // The reply time runs from the query's data to the answer's data, not from the command bytes:
    // $...379C5608 to $...37B33968 is 1500000 ns, so 1500 us. The last question has no data after
    // it and makes the one unanswered.
    const QByteArray csv = "address,answered,unanswered,min_us,median_us,p95_us,max_us\n"
                           "10,1,1,1500,1500,1500,1500\n";
    // LC_ALL outranks LANG and the other locale variables. German writes a decimal comma, which in
    // CSV would split a number into two columns.
    for (const char* locale : {"C", "de_DE.UTF-8", "ja_JP.UTF-8"}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LANG", locale);
        environment.insert("LC_ALL", locale);
        environment.insert("TZ", "Asia/Tokyo");
        EXPECT_EQ(Run({"stats", Path("timed.sys"), "--format", "csv"}, environment).fOut, csv) << locale;
    }
}

TEST_F(TCliStatsTest, FailuresAndUsageErrors)
{
    ASSERT_TRUE(QDir().mkpath(Path("folder.sys")));
    WriteBytes("text.sys", "hello\r\n");
    // text.sys alone fails with 1, but with a wrong --format it gives 2: the command line is
    // judged before the file is.
    const struct {
        QStringList fArgs;
        int fStatus;
        QByteArray fErr; // the whole message, or for a usage error what it begins with
    } cases[] = {
        {{"stats", Path("missing.sys")}, 1, "pelorix8-cli: " + Path("missing.sys").toUtf8() + ": No such file or directory\n"},
        {{"stats", Path("folder.sys")}, 1, "pelorix8-cli: " + Path("folder.sys").toUtf8() + ": Is a directory\n"},
        {{"stats", Path("text.sys")}, 1,
         "pelorix8-cli: " + Path("text.sys").toUtf8() + ": not a system data file (it does not begin with \"$\")\n"},
        {{"stats"}, 2, "pelorix8-cli: "},
        {{"stats", Path("text.sys"), "--format", "yaml"}, 2, "pelorix8-cli: --format must be text, csv or json\n"},
        {{"stats", Path("text.sys"), "--view", "bus"}, 2, "pelorix8-cli: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fArgs.join(' ').toStdString());
        const TRun run = Run(c.fArgs);
        EXPECT_EQ(run.fStatus, c.fStatus);
        EXPECT_EQ(run.fOut, QByteArray());
        if (c.fStatus == 1) {
            EXPECT_EQ(run.fErr, c.fErr);
        } else {
            EXPECT_TRUE(run.fErr.startsWith(c.fErr)) << run.fErr.constData();
            EXPECT_TRUE(run.fErr.contains("usage: pelorix8-cli stats FILE")) << run.fErr.constData();
        }
    }
    // On Linux /dev/full opens normally and refuses what is written to it, so the program meets
    // the error while writing its result and must still turn it into status 1.
    const TRun full = Run({"stats", TestDataPath(QStringLiteral("hp33120a-idn.sys"))}, QProcessEnvironment::systemEnvironment(),
                          QStringLiteral("/dev/full"));
    EXPECT_EQ(full.fStatus, 1);
    EXPECT_EQ(full.fErr, "pelorix8-cli: standard output: No space left on device\n");
}

} // namespace
