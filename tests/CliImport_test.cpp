// pelorix8-cli on logic-analyser recordings (sigrok sessions): import, and show, export and checksum
// taking a .sr file wherever they take a .sys file, run as the real program.
#include "capture/TQvGpibMon_v001.h"
#include "support/TCaptureRecords.h"
#include "support/TTempDir.h"
#include "support/sigrok/TGpibBusSamples.h"
#include "support/sigrok/TSigrokWriter.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

struct TRun {
    // Stays -1 when the program did not end normally, so it cannot match any of the exit codes 0,
    // 1 and 2 that the tests expect.
    int fStatus = -1;
    QByteArray fOut;
    QByteArray fErr;
};

class TCliImportTest : public TTempDirTest {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so an absent program is
        // reported once and not as a string of odd mismatches.
        ASSERT_TRUE(QFileInfo(CliPath()).isExecutable()) << "pelorix8-cli not built: " << CliPath().toStdString();
    }

    // Runs a program to its end and collects its exit code and both output streams. The streams
    // stay apart, which the tests rely on when they compare standard error exactly or demand that
    // it is empty.
    static TRun Run(const QString& program, const QStringList& args)
    {
        QProcess process;
        process.start(program, args);
        TRun run;
        // The wait also fails when the program could not be started. Such a run, a crash or more
        // than 60 seconds is recorded as a test failure, and the caller gets a TRun with status -1
        // and no output.
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
            ADD_FAILURE() << "did not finish: " << args.join(' ').toStdString();
            return run;
        }
        run.fStatus = process.exitCode();
        run.fOut = process.readAllStandardOutput();
        run.fErr = process.readAllStandardError();
        return run;
    }
    static TRun Cli(const QStringList& args) { return Run(CliPath(), args); }

    // A short exchange recorded with the analyser's own channel names D0..D15.
    QString AnalyserNamedSession()
    {
        const QString path = Path(QStringLiteral("analyser.sr"));
        QString error;
        EXPECT_TRUE(TSigrokWriter::WriteAnalyserNamedSession(path, &error)) << error.toStdString();
        return path;
    }

    // Loads a system data file through the program's own store, so that tests compare captures
    // record by record and not by the bytes of the file.
    static std::vector<TRecordSpec> SysRecords(const QString& path)
    {
        TQvGpibMon store;
        EXPECT_EQ(store.LoadSys(path).fCode, TLoadSys::Loaded) << path.toStdString();
        return RecordsOf(store);
    }
};

TEST_F(TCliImportTest, ImportWritesTheRecordsOfEachRealRecording)
{
    // Each recording in the test data has a .sys file of the same base name beside it, which holds
    // the records the import must produce.
    for (const char* name : {"hp1631d-id", "hp33120a-idn", "keithley2015-idn"}) {
        SCOPED_TRACE(name);
        const QString out = Path(QStringLiteral("%1.sys").arg(QLatin1String(name)));
        const TRun run = Cli({"import", TestDataPath(QStringLiteral("%1.sr").arg(QLatin1String(name))), out});
        EXPECT_EQ(run.fStatus, 0) << run.fErr.constData();
        // Not a terminal: no progress line, nothing at all.
        EXPECT_EQ(run.fErr, QByteArray());
        EXPECT_EQ(SysRecords(out), SysRecords(TestDataPath(QStringLiteral("%1.sys").arg(QLatin1String(name)))));
    }
}

TEST_F(TCliImportTest, ShowExportAndChecksumGiveForTheRecordingWhatTheyGiveForItsCapture)
{
    for (const char* name : {"hp1631d-id", "hp33120a-idn", "keithley2015-idn"}) {
        SCOPED_TRACE(name);
        const QString sr = TestDataPath(QStringLiteral("%1.sr").arg(QLatin1String(name)));
        const QString sys = TestDataPath(QStringLiteral("%1.sys").arg(QLatin1String(name)));
        for (const QStringList& tail : {QStringList{"show", "--view", "simple"}, QStringList{"show", "--view", "normal"},
                                        QStringList{"show", "--view", "detail"}, QStringList{"show", "--view", "asc"},
                                        QStringList{"checksum"}}) {
            QStringList fromSr = tail;
            // The file name goes in right after the command: "show --view simple" becomes "show
            // FILE --view simple". Both runs thus differ in the file alone.
            fromSr.insert(1, sr);
            QStringList fromSys = tail;
            fromSys.insert(1, sys);
            const TRun a = Cli(fromSr);
            const TRun b = Cli(fromSys);
            EXPECT_EQ(a.fStatus, 0) << a.fErr.constData();
            // Without this check two empty outputs would pass as equal.
            EXPECT_FALSE(a.fOut.isEmpty());
            EXPECT_EQ(a.fOut, b.fOut) << tail.join(' ').toStdString();
        }
        const TRun exported = Cli({"export", sr, "--bin", Path(QStringLiteral("sr.bin")), "--asc", Path(QStringLiteral("sr.asc"))});
        EXPECT_EQ(exported.fStatus, 0) << exported.fErr.constData();
        // Fatal on purpose: if this export failed, the comparisons below would have no reference
        // files.
        ASSERT_EQ(Cli({"export", sys, "--bin", Path(QStringLiteral("sys.bin")), "--asc", Path(QStringLiteral("sys.asc"))}).fStatus, 0);
        EXPECT_EQ(ReadBytes(QStringLiteral("sr.bin")), ReadBytes(QStringLiteral("sys.bin")));
        EXPECT_EQ(ReadBytes(QStringLiteral("sr.asc")), ReadBytes(QStringLiteral("sys.asc")));
    }
    // The content decides too: a session under another name is still read as one.
    const QString renamed = Path(QStringLiteral("recording.dat"));
    // The copy ends in .dat, so its name gives no hint that it is a session.
    ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("hp1631d-id.sr")), renamed));
    EXPECT_EQ(Cli({"checksum", renamed}).fOut, Cli({"checksum", TestDataPath(QStringLiteral("hp1631d-id.sys"))}).fOut);
}

// export --sr writes a session that import reads back as the same records; the output rules and
// the reports are those of every other export.
TEST_F(TCliImportTest, ExportAsSigrokSessionAndImportBack)
{
    for (const char* name : {"hp1631d-id", "hp33120a-idn", "keithley2015-idn"}) {
        SCOPED_TRACE(name);
        const QString sys = TestDataPath(QStringLiteral("%1.sys").arg(QLatin1String(name)));
        const QString sr = Path(QStringLiteral("%1.sr").arg(QLatin1String(name)));
        const TRun exported = Cli({"export", sys, "--sr", sr});
        EXPECT_EQ(exported.fStatus, 0) << exported.fErr.constData();
        EXPECT_EQ(exported.fErr, QByteArray());
        // The same back.sys serves all three rounds, so from the second round on the import also
        // has to replace an existing file.
        const QString back = Path(QStringLiteral("back.sys"));
        ASSERT_EQ(Cli({"import", sr, back}).fStatus, 0);
        EXPECT_EQ(SysRecords(back), SysRecords(sys));
    }
    const QString sys = TestDataPath(QStringLiteral("hp1631d-id.sys"));
    const QString missing = Path(QStringLiteral("no-folder/out.sr"));
    struct TCase {
        QStringList fArgs;
        int fStatus;
        QByteArray fErr;
    };
    // Exit status 1 stands for work that failed, here a folder that does not exist. Status 2
    // stands for a command line that is refused: an output equal to the input, or an option
    // without its value.
    const TCase cases[] = {
        {{"export", sys, "--sr", missing}, 1, "pelorix8-cli: " + missing.toUtf8() + ": No such file or directory\n"},
        {{"export", sys, "--sr", sys}, 2, "pelorix8-cli: " + sys.toUtf8() + ": --sr would overwrite the file it reads\n"},
        {{"export", sys, "--sr"}, 2, "pelorix8-cli: option '--sr' needs one value\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fArgs.join(' ').toStdString());
        const TRun run = Cli(c.fArgs);
        EXPECT_EQ(run.fStatus, c.fStatus);
        // Only the start of the message is fixed, so further text may follow it.
        EXPECT_TRUE(run.fErr.startsWith(c.fErr)) << run.fErr.constData();
    }
    EXPECT_TRUE(Cli({"export", "--help"}).fOut.contains("--sr OUT"));
}

TEST_F(TCliImportTest, ChannelsNotNamedAfterTheLinesAreMappedWithAnOption)
{
    // The channels D0 to D15 say nothing about which GPIB line they carry. The run must therefore
    // fail with nothing on standard output, list the channels it found and point to the option
    // that maps them.
    const QString session = AnalyserNamedSession();
    const TRun unmatched = Cli({"show", session, "--view", "simple"});
    EXPECT_EQ(unmatched.fStatus, 1);
    EXPECT_EQ(unmatched.fOut, QByteArray());
    EXPECT_TRUE(unmatched.fErr.startsWith("pelorix8-cli: " + session.toUtf8() + ": the GPIB lines cannot all be found"))
        << unmatched.fErr.constData();
    EXPECT_TRUE(unmatched.fErr.contains("channels in the file: D0, D1, D2, D3,")) << unmatched.fErr.constData();
    EXPECT_TRUE(unmatched.fErr.contains("--channels")) << unmatched.fErr.constData();

    // Each pair reads line=channel. All sixteen lines are given: eight data lines, the handshake
    // lines DAV, NRFD and NDAC, and the management lines EOI, IFC, SRQ, ATN and REN.
    const QString mapping = QStringLiteral("DIO1=D0,DIO2=D1,DIO3=D2,DIO4=D3,DIO5=D4,DIO6=D5,DIO7=D6,DIO8=D7,"
                                           "EOI=D8,DAV=D9,NRFD=D10,NDAC=D11,IFC=D12,SRQ=D13,ATN=D14,REN=D15");
    const TRun shown = Cli({"show", session, "--view", "simple", "--channels", mapping});
    EXPECT_EQ(shown.fStatus, 0) << shown.fErr.constData();
    // The line with the star shows the command bytes, the other one the data bytes; these are the
    // two records counted in the imported file below.
    EXPECT_EQ(shown.fOut, QByteArray("* UNL LSN(10) TKA(0)\nVOLT 1.5[CR][LF]\n"));
    const QString out = Path(QStringLiteral("mapped.sys"));
    EXPECT_EQ(Cli({"import", session, out, "--channels", mapping}).fStatus, 0);
    EXPECT_EQ(SysRecords(out).size(), 2u);
    // A system data file takes the option and ignores it, so a script may pass it for every file.
    EXPECT_EQ(Cli({"checksum", TestDataPath(QStringLiteral("hp1631d-id.sys")), "--channels", mapping}).fStatus, 0);
}

TEST_F(TCliImportTest, BadFilesAndBadOptions)
{
    // The content is a line of system data under a .sr name: import must reject it for what it
    // holds, whatever the name says.
    WriteBytes(QStringLiteral("text.sr"), "$0C   $41   $02\r\n");
    const TRun notSession = Cli({"import", Path(QStringLiteral("text.sr")), Path(QStringLiteral("out.sys"))});
    EXPECT_EQ(notSession.fStatus, 1);
    EXPECT_TRUE(notSession.fErr.contains(Path(QStringLiteral("text.sr")).toUtf8() + ": not a sigrok session file"))
        << notSession.fErr.constData();
    // A refused import must not leave an output file behind.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("out.sys"))));

    const QString sr = TestDataPath(QStringLiteral("hp1631d-id.sr"));
    // In order: no output name, one name too many, --channels without a value, a line called FOO
    // that does not exist, a pair without '=', and DAV given twice. The last pair is spelled
    // "dav", so line names are compared without regard to case.
    const QStringList usage[] = {
        {"import", sr},
        {"import", sr, Path(QStringLiteral("a.sys")), Path(QStringLiteral("b.sys"))},
        {"import", sr, Path(QStringLiteral("a.sys")), "--channels"},
        {"import", sr, Path(QStringLiteral("a.sys")), "--channels", "FOO=D1"},
        {"show", sr, "--view", "simple", "--channels", "DAV"},
        {"checksum", sr, "--channels", "DAV=D9,dav=D8"},
    };
    for (const QStringList& args : usage) {
        const TRun run = Cli(args);
        EXPECT_EQ(run.fStatus, 2) << args.join(' ').toStdString();
        // The usage text has to be that of the command in args[0], not the general one.
        EXPECT_TRUE(run.fErr.contains("usage: pelorix8-cli " + args[0].toUtf8())) << run.fErr.constData();
    }
    EXPECT_TRUE(Cli({"--help"}).fOut.contains("import FILE.sr OUT.sys"));
}

// A recording must hold samples: metadata alone would give an empty file that no reader takes for
// system data. Samples of a quiet bus give a capture without records, which is said.
TEST_F(TCliImportTest, RecordingsWithoutDataOrTrafficAreToldOf)
{
    const QString empty = Path(QStringLiteral("nodata.sr"));
    QString error;
    // The session carries the GPIB channel names, so the lines can be matched and the run ends on
    // the absent data, not on unknown channels.
    ASSERT_TRUE(TSigrokWriter::WriteAnalogOnly(empty, 1000, &error, TGpibBusSamples::ChannelNames())) << error.toStdString();
    TRun run = Cli({"import", empty, Path(QStringLiteral("nodata.sys"))});
    EXPECT_EQ(run.fStatus, 1);
    EXPECT_EQ(run.fErr, "pelorix8-cli: " + empty.toUtf8() + ": the recording holds no logic data\n");
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("nodata.sys"))));

    const QString quiet = Path(QStringLiteral("quiet.sr"));
    {
        // The inner block destroys the writer before the program opens the session. The bus stays
        // idle for all samples, so there is data to decode but no traffic in it.
        TGpibBusSamples bus;
        bus.Idle(1000);
        TSigrokWriter writer(quiet, TGpibBusSamples::ChannelNames(), 1'000'000);
        writer.Append(bus.Samples());
        ASSERT_TRUE(writer.Finish(&error)) << error.toStdString();
    }
    // Unlike the recording without data, this one succeeds: status 0, an empty output file, and a
    // warning that names the output, not the recording.
    run = Cli({"import", quiet, Path(QStringLiteral("quiet.sys"))});
    EXPECT_EQ(run.fStatus, 0);
    EXPECT_EQ(run.fErr, "pelorix8-cli: " + Path(QStringLiteral("quiet.sys")).toUtf8()
                            + ": warning: the capture has no records: the file is empty\n");
    EXPECT_EQ(ReadBytes(QStringLiteral("quiet.sys")), QByteArray());
}

// Channel names come from the file: shown in a message, they must not reach the terminal as commands.
TEST_F(TCliImportTest, ChannelNamesInMessagesHaveTheirControlCharactersEscaped)
{
    QStringList names = TGpibBusSamples::ChannelNames();
    // To a terminal this name is two commands: ESC ]2; up to BEL sets the window title, and ESC
    // [2J clears the screen. Replacing one of the expected names also makes the channel match
    // fail, and that failure is what prints the names.
    names[9] = QStringLiteral("\x1b]2;owned\x07\x1b[2J");
    const QString path = Path(QStringLiteral("hostile.sr"));
    {
        TGpibBusSamples bus;
        bus.Byte('A', 0);
        TSigrokWriter writer(path, names, 1'000'000);
        writer.Append(bus.Samples());
        QString error;
        ASSERT_TRUE(writer.Finish(&error)) << error.toStdString();
    }
    const TRun run = Cli({"checksum", path});
    EXPECT_EQ(run.fStatus, 1);
    EXPECT_FALSE(run.fErr.contains('\x1b')) << run.fErr.constData();
    EXPECT_FALSE(run.fErr.contains('\x07')) << run.fErr.constData();
    // The escaped form keeps the name readable: ESC appears as the two characters \e, BEL as \x07,
    // and the printable rest is unchanged.
    EXPECT_TRUE(run.fErr.contains("\\e]2;owned\\x07\\e[2J")) << run.fErr.constData();
}

TEST_F(TCliImportTest, ATerminalGetsAProgressLine)
{
    // script(1) gives the program a terminal for standard error.
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    if (script.isEmpty())
        GTEST_SKIP() << "script(1) is not installed";
    // script hands the command to a shell, hence the single quotes around both paths.
    const QString command = QStringLiteral("'%1' checksum '%2'").arg(CliPath(), TestDataPath(QStringLiteral("hp33120a-idn.sr")));
    // With -e script returns the exit status of the command, so fStatus is that of pelorix8-cli;
    // -q drops script's own messages, and the typescript goes to /dev/null. The terminal merges
    // both output streams, which is why the progress line is looked for in fOut.
    const TRun run = Run(script, {"-qec", command, "/dev/null"});
    EXPECT_EQ(run.fStatus, 0);
    EXPECT_TRUE(run.fOut.contains("pelorix8-cli: reading ")) << run.fOut.constData();
    EXPECT_TRUE(run.fOut.contains("100%")) << run.fOut.constData();
    // The line is erased again before the result.
    EXPECT_TRUE(run.fOut.contains("\r\033[K")) << run.fOut.constData();

    // The name is shown, not obeyed.
    const QString hostile = Path(QStringLiteral("\x1b[2Jwiped.sr"));
    // This time the control sequence sits in the file name itself, which the progress line
    // repeats.
    ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("hp33120a-idn.sr")), hostile));
    const TRun named = Run(script, {"-qec", QStringLiteral("'%1' checksum '%2'").arg(CliPath(), hostile), "/dev/null"});
    EXPECT_EQ(named.fStatus, 0);
    EXPECT_TRUE(named.fOut.contains("\\e[2Jwiped.sr: 100%")) << named.fOut.constData();
    // Looks for the name's own sequence and not for any ESC, because the program legitimately
    // sends ESC [K to erase its progress line.
    EXPECT_FALSE(named.fOut.contains("\x1b[2J")) << named.fOut.constData();
}

} // namespace
