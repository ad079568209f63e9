// pelorix8-cli monitor and eeprom, run as the user runs them, against the simulated adapter.
#include "support/TFileSizeLimit.h"
#include "support/TTempDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <csignal>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <utility>

namespace {

// PELORIX8_CLI when CTest sets it, else the CLI of the build tree this test binary belongs to.
QString CliPath()
{
    const QByteArray fromEnv = qgetenv("PELORIX8_CLI");
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path cli = self.parent_path().parent_path() / "pelorix8-cli";
    return std::filesystem::exists(cli, error) ? QString::fromStdString(cli.string()) : QString();
}

struct TCliResult {
    int fExit = -1;
    QByteArray fOut;
    QByteArray fErr;
};

TCliResult RunCli(const QStringList& args)
{
    QProcess process;
    process.start(CliPath(), args);
    TCliResult result;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "pelorix8-cli did not finish";
        return result;
    }
    result.fExit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.fOut = process.readAllStandardOutput();
    result.fErr = process.readAllStandardError();
    return result;
}

QByteArray Text(const char* utf8)
{
    return QByteArray(utf8);
}

class CliMonitor : public TTempDirTest {
protected:
    void SetUp() override
    {
        if (CliPath().isEmpty())
            GTEST_SKIP() << "pelorix8-cli not found: set PELORIX8_CLI";
        // Each test's simulated adapter starts from the default EEPROM image and keeps it here.
        qputenv("PELORIX8_SIM_EEPROM", Path(QStringLiteral("sim-eeprom.bin")).toLocal8Bit());
    }
    void TearDown() override { qunsetenv("PELORIX8_SIM_EEPROM"); }
    QString Adapter(const QString& scenario) const { return QStringLiteral("--adapter=sim:") + scenario; }
};

TEST_F(CliMonitor, RunsTheScenarioAnswersWithTheMacroAndSavesTheCapture)
{
    // The multimeter of the real capture (address 23) is addressed to talk once.
    WriteBytes(QStringLiteral("answer.mac"), "*** macro ***\r\n+1.000E+00\r\nnever\r\n");
    const TCliResult result = RunCli({QStringLiteral("monitor"), Adapter(TestDataPath("keithley2015-idn.sys")),
                                      QStringLiteral("--macro"), Path(QStringLiteral("answer.mac")),
                                      QStringLiteral("--save"), Path(QStringLiteral("out.sys")),
                                      QStringLiteral("--my-address"), QStringLiteral("23")});
    EXPECT_EQ(result.fExit, 0) << result.fErr.toStdString();
    const QList<QByteArray> lines = result.fOut.split('\n');
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], Text("[ESC]キーを押すと停止します。"));
    EXPECT_EQ(lines[1], QByteArray("<< START >>"));
    EXPECT_TRUE(lines.contains(QByteArray("* UNL UNT UNL MTA(23) LSN(0)")));
    EXPECT_TRUE(lines.contains(QByteArray("+1.000E+00")));
    EXPECT_FALSE(lines.contains(QByteArray("never")));
    EXPECT_EQ(lines[lines.size() - 2], QByteArray("<< Stop >>"));
    EXPECT_TRUE(result.fErr.isEmpty()) << result.fErr.toStdString();

    const QByteArray saved = ReadBytes(QStringLiteral("out.sys"));
    EXPECT_TRUE(saved.contains("$05   $2B $31 $2E $30 $30 $30 $45 $2B $30 $30"));
    EXPECT_EQ(saved.count("\r\n"), 7); // the six records of the capture and the sent one
}

// Played back as a scenario, a saved capture used to report the program's own sent line (mode 5)
// as bus traffic, beside the answer the program sends again when it is addressed to talk.
TEST_F(CliMonitor, ASavedCapturePlaysBackWithoutItsSentLines)
{
    WriteBytes(QStringLiteral("answer.mac"), "*** macro ***\r\n+1.000E+00\r\n");
    const QString first = Path(QStringLiteral("first.sys"));
    const QString again = Path(QStringLiteral("again.sys"));
    for (const auto& [scenario, saved] : {std::pair{TestDataPath("keithley2015-idn.sys"), first}, std::pair{first, again}}) {
        SCOPED_TRACE(saved.toStdString());
        const TCliResult result = RunCli({QStringLiteral("monitor"), Adapter(scenario), QStringLiteral("--macro"),
                                          Path(QStringLiteral("answer.mac")), QStringLiteral("--save"), saved,
                                          QStringLiteral("--my-address"), QStringLiteral("23")});
        EXPECT_EQ(result.fExit, 0) << result.fErr.toStdString();
        EXPECT_EQ(result.fOut.count("+1.000E+00\n"), 1);
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(bytes.count("\r\n"), 7);
        EXPECT_EQ(bytes.count("\r\n$05 "), 1);
    }
}

// Faults written into a scenario reach the user as the real ones do: the message of the failed
// exchange with the adapter's reason, the end of the run, and the capture as far as it got.
TEST_F(CliMonitor, ScenarioFaultsEndTheRunWithTheirMessageAndKeepTheCapture)
{
    const struct {
        const char* fFault;
        const char* fMessage;
        const char* fReason;
    } cases[] = {
        // In place of the second $12 reply; exchanges 1 to 3 are $38, $10 and the first $12.
        {"# read-timeout", "USB→PC 通信エラー\n($12 GPIBモニタ受信)", "no reply within 1000 ms"},
        {"# write-fail 4", "PC→USB 通信エラー\n($12 GPIBモニタ受信)", "write failure injected at exchange 4"},
        {"# unplug", "PC→USB 通信エラー\n($12 GPIBモニタ受信)", "unplugged at exchange 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fFault);
        WriteBytes(QStringLiteral("faulty.txt"), QByteArray("# latency 0\n# timeout 0\n$0C   $41 $42 $43   $02 $02 $0A\n")
                                                     + c.fFault + "\n$0C   $44 $45 $46   $02 $02 $0A\n");
        QFile::remove(Path(QStringLiteral("out.sys")));
        const TCliResult result = RunCli({QStringLiteral("monitor"), Adapter(Path(QStringLiteral("faulty.txt"))),
                                          QStringLiteral("--save"), Path(QStringLiteral("out.sys"))});
        EXPECT_EQ(result.fExit, 1);
        EXPECT_TRUE(result.fErr.contains(Text(c.fMessage))) << result.fErr.toStdString();
        EXPECT_TRUE(result.fErr.contains(c.fReason)) << result.fErr.toStdString();
        EXPECT_TRUE(result.fOut.contains("\nABC\n")) << result.fOut.toStdString();
        EXPECT_FALSE(result.fOut.contains("DEF"));
        EXPECT_TRUE(result.fOut.endsWith("\n\n<< Stop >>\n")) << result.fOut.right(40).toStdString();
        const QByteArray saved = ReadBytes(QStringLiteral("out.sys"));
        EXPECT_TRUE(saved.startsWith("$0C   $41 $42 $43   $02 $02 $0A")) << saved.toStdString();
        EXPECT_EQ(saved.count("\r\n"), 1);
    }
}

TEST_F(CliMonitor, RefusesAFileThatIsNoMacroBeforeTouchingTheAdapter)
{
    WriteBytes(QStringLiteral("bad.mac"), "not a macro\r\n");
    const TCliResult result = RunCli({QStringLiteral("monitor"), QStringLiteral("--adapter=sim"),
                                      QStringLiteral("--macro"), Path(QStringLiteral("bad.mac"))});
    EXPECT_EQ(result.fExit, 1);
    EXPECT_TRUE(result.fOut.isEmpty());
    EXPECT_TRUE(result.fErr.contains(Text("送信マクロ と異なるので読み込みを中止しました")));
}

TEST_F(CliMonitor, UnknownAdapterIsRefused)
{
    const TCliResult result = RunCli({QStringLiteral("monitor"), QStringLiteral("--adapter=serial"),
                                      QStringLiteral("--save"), Path(QStringLiteral("out.sys"))});
    EXPECT_EQ(result.fExit, 1);
    EXPECT_TRUE(result.fErr.contains("--adapter=sim"));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("out.sys"))));
}

TEST_F(CliMonitor, FailedOpeningPrintsTheMessageAndSavesNothing)
{
    const TCliResult result = RunCli({QStringLiteral("monitor"), QStringLiteral("--adapter=usb"),
                                      QStringLiteral("--save"), Path(QStringLiteral("out.sys"))});
    if (result.fExit == 0)
        GTEST_SKIP() << "an adapter is attached";
    EXPECT_EQ(result.fExit, 1);
    EXPECT_TRUE(result.fOut.isEmpty());
    EXPECT_TRUE(result.fErr.contains(Text("PC→USB 通信エラー\n(USB TX EP オープン)")));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("out.sys"))));
}

TEST_F(CliMonitor, InterruptRunsTheClosingSequence)
{
    WriteBytes(QStringLiteral("endless.txt"), "# loop\n# gap 5\n$0C   $41   $02\n");
    QProcess process;
    process.start(CliPath(),
                  {QStringLiteral("monitor"), Adapter(Path(QStringLiteral("endless.txt"))), QStringLiteral("--save"),
                   Path(QStringLiteral("out.sys"))});
    QByteArray out;
    // Wait until the run has taken data, so the interrupt falls inside the loop.
    while (!out.contains("\nA\n") && process.waitForReadyRead(10000))
        out += process.readAllStandardOutput();
    ASSERT_TRUE(out.contains("\nA\n")) << out.toStdString();
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(10000));
    out += process.readAllStandardOutput();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(out.endsWith("\n\n<< Stop >>\n")) << out.right(40).toStdString();
    // The record, and the time the run gave it.
    EXPECT_TRUE(ReadBytes(QStringLiteral("out.sys")).startsWith("$0C   $41   $02 $"));
}

// Reads what the program on the other side of the terminal writes, until `done` says so, the
// program has closed the terminal, or 10 s have passed.
QByteArray ReadTerminalUntil(int terminal, QByteArray& seen, const std::function<bool(const QByteArray&)>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done(seen) && !clock.hasExpired(10000)) {
        pollfd ready = {terminal, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0)
            continue;
        char bytes[4096];
        const ssize_t count = ::read(terminal, bytes, sizeof bytes);
        if (count <= 0)
            break;
        seen.append(bytes, count);
    }
    return seen;
}

TEST_F(CliMonitor, EscapeTypedOnTheTerminalStopsTheRunAndTheTerminalComesBackAsItWas)
{
    WriteBytes(QStringLiteral("endless.txt"), "# loop\n# gap 5\n$0C   $41   $02\n");
    const QByteArray cli = CliPath().toLocal8Bit();
    const QByteArray adapter = Adapter(Path(QStringLiteral("endless.txt"))).toLocal8Bit();
    const QByteArray out = Path(QStringLiteral("out.sys")).toLocal8Bit();
    int terminal = -1;
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0) << "no pseudo-terminal";
    if (pid == 0) {
        ::execl(cli.constData(), cli.constData(), "monitor", adapter.constData(), "--save", out.constData(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    QByteArray seen;
    auto records = [](const QByteArray& text) { return text.count("\nA\r\n"); };
    ReadTerminalUntil(terminal, seen, [&](const QByteArray& text) { return records(text) >= 1; });
    ASSERT_GE(records(seen), 1) << seen.toStdString();

    // While it runs, keys are taken one by one without echo; an arrow key (a sequence led by
    // Escape) stops nothing.
    termios running = {};
    ASSERT_EQ(::tcgetattr(terminal, &running), 0);
    EXPECT_EQ(running.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_NE(running.c_lflag & ISIG, 0u) << "Ctrl-C must still interrupt";
    ASSERT_EQ(::write(terminal, "\x1b[A", 3), 3);
    const qsizetype afterArrow = records(seen);
    ReadTerminalUntil(terminal, seen, [&](const QByteArray& text) { return records(text) >= afterArrow + 3; });
    EXPECT_GE(records(seen), afterArrow + 3) << "the run stopped at an arrow key";
    EXPECT_FALSE(seen.contains("<< Stop >>"));

    ASSERT_EQ(::write(terminal, "\x1b", 1), 1);
    ReadTerminalUntil(terminal, seen, [](const QByteArray& text) { return text.contains("<< Stop >>"); });
    if (!seen.contains("<< Stop >>"))
        ::kill(pid, SIGKILL); // Escape did not stop it; nothing else will
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(seen.contains("\r\n<< Stop >>\r\n")) << seen.right(60).toStdString();
    // The record as the scenario gave it, then the time the run stamped it with.
    EXPECT_TRUE(ReadBytes(QStringLiteral("out.sys")).startsWith("$0C   $41   $02 $"));

    // A new terminal's line editing and echo, as the program found them.
    termios after = {};
    ASSERT_EQ(::tcgetattr(terminal, &after), 0);
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO), tcflag_t(ICANON | ECHO));
    EXPECT_EQ(after.c_cc[VMIN], 1);
    ::close(terminal);
}

TEST_F(CliMonitor, EepromPrintsTheFieldsAndRewritesThemWithinTheirRanges)
{
    const TCliResult read = RunCli({QStringLiteral("eeprom"), QStringLiteral("--adapter=sim")});
    EXPECT_EQ(read.fExit, 0) << read.fErr.toStdString();
    EXPECT_TRUE(read.fOut.contains("\ntimeout=3\n"));
    EXPECT_TRUE(read.fOut.contains("\nmonitor-my-address=5\n"));
    EXPECT_EQ(read.fOut.count('\n'), 12);

    const TCliResult written = RunCli({QStringLiteral("eeprom"), QStringLiteral("--adapter=sim"), QStringLiteral("--set"),
                                       QStringLiteral("timeout=30"), QStringLiteral("term-crlf=1"),
                                       QStringLiteral("monitor-my-address=0xFF")});
    EXPECT_EQ(written.fExit, 0) << written.fErr.toStdString();
    EXPECT_TRUE(written.fOut.contains("\ntimeout=30\n"));
    EXPECT_TRUE(written.fOut.contains("\nterm-crlf=1\n"));
    EXPECT_TRUE(written.fOut.contains("\nmonitor-my-address=255\n"));
    // The adapter keeps what was written, as its EEPROM does.
    const TCliResult reread = RunCli({QStringLiteral("eeprom"), QStringLiteral("--adapter=sim")});
    EXPECT_TRUE(reread.fOut.contains("\ntimeout=30\n"));
    EXPECT_TRUE(reread.fOut.contains("\nterm-crlf=1\n"));

    for (const char* item : {"timeout=31", "my-address=31", "fet-on-resistance=0", "firmware-major=2", "term-lf=2",
                             "colour=1", "timeout"}) {
        const TCliResult refused = RunCli({QStringLiteral("eeprom"), QStringLiteral("--adapter=sim"),
                                           QStringLiteral("--set"), QString::fromLatin1(item)});
        EXPECT_EQ(refused.fExit, 2) << item;
        EXPECT_TRUE(refused.fOut.isEmpty()) << item;
    }
}

// The simulated adapter's image could not be stored (a full disk): the command printed the new
// fields and ended with 0, and the stored file was left empty, so every later run refused it.
TEST_F(CliMonitor, AnEepromWriteThatCannotBeStoredFailsAndKeepsTheStoredImage)
{
    const auto eeprom = [](const QStringList& sets) {
        QStringList args{QStringLiteral("eeprom"), QStringLiteral("--adapter=sim")};
        if (!sets.isEmpty())
            args << QStringLiteral("--set") << sets;
        return RunCli(args);
    };
    const TCliResult first = eeprom({QStringLiteral("timeout=30")});
    ASSERT_EQ(first.fExit, 0) << first.fErr.toStdString();
    const QByteArray stored = ReadBytes(QStringLiteral("sim-eeprom.bin"));
    ASSERT_EQ(stored.size(), 61);
    const QStringList entries = QDir(Path(QStringLiteral("."))).entryList(QDir::Files | QDir::Hidden);

    TCliResult failed;
    {
        // No file may grow: the image goes into the write buffer whole and fails only at the end.
        TFileSizeLimit full(0);
        ASSERT_TRUE(full.Active()) << full.Error().toStdString();
        failed = eeprom({QStringLiteral("timeout=7")});
    }
    EXPECT_NE(failed.fExit, 0);
    EXPECT_FALSE(failed.fOut.contains("timeout=7")) << failed.fOut.toStdString();
    EXPECT_TRUE(failed.fErr.contains("$37 EEPROM 61-byte")) << failed.fErr.toStdString();
    EXPECT_TRUE(failed.fErr.contains("File too large")) << failed.fErr.toStdString();
    EXPECT_EQ(ReadBytes(QStringLiteral("sim-eeprom.bin")), stored);
    EXPECT_EQ(QDir(Path(QStringLiteral("."))).entryList(QDir::Files | QDir::Hidden), entries);

    const TCliResult reread = eeprom({});
    EXPECT_EQ(reread.fExit, 0) << reread.fErr.toStdString();
    EXPECT_TRUE(reread.fOut.contains("\ntimeout=30\n")) << reread.fOut.toStdString();
}

} // namespace
