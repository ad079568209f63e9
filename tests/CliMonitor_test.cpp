// pelorix8-cli monitor and eeprom, run as the user runs them, against the simulated adapter.
#include "support/TFileSizeLimit.h"
#include "support/TTempDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <csignal>
#include <cstring>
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

TCliResult RunCli(const QStringList& args, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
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
        // The runs' journals stay in the test's folder.
        qputenv("XDG_DATA_HOME", Path(QStringLiteral("data")).toLocal8Bit());
    }
    void TearDown() override
    {
        qunsetenv("PELORIX8_SIM_EEPROM");
        qunsetenv("XDG_DATA_HOME");
    }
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
    // The live log alone on standard output; how to stop the run, its start and its stop are
    // messages, on standard error (standard input is no terminal here: no Escape key to press).
    const QList<QByteArray> lines = result.fOut.split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("* UNL ")) << lines[0].toStdString();
    EXPECT_TRUE(lines.contains(QByteArray("* UNL UNT UNL MTA(23) LSN(0)")));
    EXPECT_TRUE(lines.contains(QByteArray("+1.000E+00")));
    EXPECT_FALSE(lines.contains(QByteArray("never")));
    EXPECT_EQ(lines.count(QByteArray()), 1) << "only the end of the last line: " << result.fOut.toStdString();
    // The run's journal is named as the run starts.
    const QString journal = Path(QStringLiteral("data/pelorix8/runs/run-"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^pelorix8-cli: Ctrl-C, SIGTERM or SIGHUP stops the run\n<< START >>\n"
                                                  "pelorix8-cli: the run is journalled to %1[0-9-]+\\.sys\n<< Stop >>\n$")
                                       .arg(QRegularExpression::escape(journal)))
                    .match(QString::fromUtf8(result.fErr))
                    .hasMatch())
        << result.fErr.toStdString();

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
        {"# read-timeout", "USB→PC communication error ($12 GPIB monitor receive): ", "no reply within 1000 ms"},
        {"# write-fail 4", "PC→USB communication error ($12 GPIB monitor receive): ", "write failure injected at exchange 4"},
        {"# unplug", "PC→USB communication error ($12 GPIB monitor receive): ", "unplugged at exchange 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fFault);
        WriteBytes(QStringLiteral("faulty.txt"), QByteArray("# latency 0\n# timeout 0\n$0C   $41 $42 $43   $02 $02 $0A\n")
                                                     + c.fFault + "\n$0C   $44 $45 $46   $02 $02 $0A\n");
        QFile::remove(Path(QStringLiteral("out.sys")));
        const TCliResult result = RunCli({QStringLiteral("monitor"), Adapter(Path(QStringLiteral("faulty.txt"))),
                                          QStringLiteral("--save"), Path(QStringLiteral("out.sys"))});
        EXPECT_EQ(result.fExit, 1);
        // One line: the adapter as named, the failed step, and the adapter's reason.
        const QByteArray start = "pelorix8-cli: " + Adapter(Path(QStringLiteral("faulty.txt"))).mid(10).toUtf8() + ": "
                                 + Text(c.fMessage);
        const QList<QByteArray> lines = result.fErr.split('\n');
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const QByteArray& l) { return l.startsWith(start); });
        ASSERT_NE(line, lines.end()) << result.fErr.toStdString();
        EXPECT_TRUE(line->endsWith(c.fReason)) << line->toStdString();
        EXPECT_EQ(result.fOut, "ABC\n");
        EXPECT_TRUE(result.fErr.endsWith("\n<< Stop >>\n")) << result.fErr.toStdString();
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
    EXPECT_EQ(result.fErr, "pelorix8-cli: " + Path(QStringLiteral("bad.mac")).toUtf8()
                               + ": not a transmit macro file (it does not begin with \"*\")\n");
}

TEST_F(CliMonitor, UnknownAdapterIsRefused)
{
    const TCliResult result = RunCli({QStringLiteral("monitor"), QStringLiteral("--adapter=serial"),
                                      QStringLiteral("--save"), Path(QStringLiteral("out.sys"))});
    EXPECT_EQ(result.fExit, 1);
    EXPECT_TRUE(result.fErr.contains("--adapter=sim"));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("out.sys"))));
}

// Both adapter commands tell the failed step and why it failed, on one line.
TEST_F(CliMonitor, FailedOpeningPrintsTheMessageWithItsReasonAndSavesNothing)
{
    for (const QStringList& args : {QStringList{QStringLiteral("monitor"), QStringLiteral("--adapter=usb"),
                                                QStringLiteral("--save"), Path(QStringLiteral("out.sys"))},
                                    QStringList{QStringLiteral("eeprom")}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const TCliResult result = RunCli(args);
        if (result.fExit == 0)
            GTEST_SKIP() << "an adapter is attached";
        EXPECT_EQ(result.fExit, 1);
        EXPECT_TRUE(result.fOut.isEmpty());
        EXPECT_TRUE(result.fErr.startsWith(Text("pelorix8-cli: usb: PC→USB communication error (USB TX EP open): ")))
            << result.fErr.toStdString();
        // The backend's reason: no adapter, no permission, or another program holding it.
        EXPECT_GT(result.fErr.size(), qsizetype(strlen("pelorix8-cli: usb: PC→USB communication error (USB TX EP open): ") + 10));
        EXPECT_EQ(result.fErr.count('\n'), 1) << result.fErr.toStdString();
        EXPECT_FALSE(QFile::exists(Path(QStringLiteral("out.sys"))));
    }
}

// Ctrl-C, a kill, a timeout, a service stop or a closed terminal: each ends the run with its
// closing sequence, and the capture is saved.
TEST_F(CliMonitor, InterruptTerminateAndHangUpRunTheClosingSequence)
{
    WriteBytes(QStringLiteral("endless.txt"), "# loop\n# gap 5\n$0C   $41   $02\n");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        QFile::remove(Path(QStringLiteral("out.sys")));
        QProcess process;
        process.start(CliPath(), {QStringLiteral("monitor"), Adapter(Path(QStringLiteral("endless.txt"))),
                                  QStringLiteral("--save"), Path(QStringLiteral("out.sys"))});
        QByteArray out;
        // Wait until the run has taken data, so the signal falls inside the loop.
        while (!out.contains("A\nA\n") && process.waitForReadyRead(10000))
            out += process.readAllStandardOutput();
        ASSERT_TRUE(out.contains("A\nA\n")) << out.toStdString();
        ::kill(static_cast<pid_t>(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        const QByteArray err = process.readAllStandardError();
        EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
        EXPECT_TRUE(err.endsWith("\n<< Stop >>\n")) << err.toStdString();
        // The record, and the time the run gave it.
        EXPECT_TRUE(ReadBytes(QStringLiteral("out.sys")).startsWith("$0C   $41   $02 $"));
    }
}

// timeout(1) sends TERM to the run and then to its process group: the second must not cut the
// closing sequence short (it used to end the program before the capture was saved).
TEST_F(CliMonitor, ARunEndedByTimeoutSavesTheCapture)
{
    QProcess process;
    process.start(QStringLiteral("timeout"), {QStringLiteral("-s"), QStringLiteral("TERM"), QStringLiteral("2"),
                                              CliPath(), QStringLiteral("monitor"), QStringLiteral("--adapter=sim"),
                                              QStringLiteral("--save"), Path(QStringLiteral("out.sys"))});
    ASSERT_TRUE(process.waitForFinished(30000));
    const QByteArray err = process.readAllStandardError();
    EXPECT_EQ(process.exitCode(), 124) << err.toStdString(); // timeout's own: the time ran out
    EXPECT_TRUE(err.endsWith("\n<< Stop >>\n")) << err.toStdString();
    EXPECT_TRUE(ReadBytes(QStringLiteral("out.sys")).startsWith("$")) << err.toStdString();
}

// A reader that has seen enough (| grep -m1, | head) closes the pipe: the run ends as if stopped,
// the capture is saved, and the failed output is told.
TEST_F(CliMonitor, AClosedPipeEndsTheRunAndTheCaptureIsSaved)
{
    WriteBytes(QStringLiteral("endless.txt"), "# loop\n# gap 5\n$0C   $41   $02\n");
    QProcess shell;
    shell.setProcessEnvironment([&] {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CLI"), CliPath());
        environment.insert(QStringLiteral("ADAPTER"), Adapter(Path(QStringLiteral("endless.txt"))));
        environment.insert(QStringLiteral("OUT"), Path(QStringLiteral("out.sys")));
        return environment;
    }());
    shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("\"$CLI\" monitor \"$ADAPTER\" --save \"$OUT\" | "
                                                                               "head -n 3 >/dev/null; echo \"${PIPESTATUS[0]}\"")});
    ASSERT_TRUE(shell.waitForFinished(20000)) << "the run went on after its reader had gone";
    const QByteArray err = shell.readAllStandardError();
    EXPECT_EQ(shell.readAllStandardOutput(), "1\n") << err.toStdString();
    EXPECT_TRUE(err.contains("\n<< Stop >>\n")) << err.toStdString();
    EXPECT_TRUE(err.endsWith("pelorix8-cli: standard output: Broken pipe\n")) << err.toStdString();
    EXPECT_GE(ReadBytes(QStringLiteral("out.sys")).count("$0C   $41   $02 $"), 3);
}

TEST_F(CliMonitor, ASaveThatCannotBeWrittenIsRefusedBeforeTheRun)
{
    WriteBytes(QStringLiteral("answer.mac"), "*** macro ***\r\n+1.000E+00\r\n");
    const QString scenario = Path(QStringLiteral("scenario.sys"));
    ASSERT_TRUE(QFile::copy(TestDataPath("keithley2015-idn.sys"), scenario));
    const QByteArray played = ReadBytes(QStringLiteral("scenario.sys"));
    const QString missing = Path(QStringLiteral("no-folder/out.sys"));
    const struct {
        QStringList fArgs;
        int fExit;
        QByteArray fErr;
    } cases[] = {
        {{QStringLiteral("--save"), missing}, 1, "pelorix8-cli: " + missing.toUtf8() + ": No such file or directory\n"},
        {{QStringLiteral("--save"), Path(QStringLiteral("."))}, 1, "pelorix8-cli: " + Path(QStringLiteral(".")).toUtf8() + ": Is a directory\n"},
        {{QStringLiteral("--macro"), Path(QStringLiteral("answer.mac")), QStringLiteral("--save"), Path(QStringLiteral("answer.mac"))}, 2, {}},
        {{QStringLiteral("--save"), scenario}, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fArgs.join(' ').toStdString());
        const TCliResult result = RunCli(QStringList{QStringLiteral("monitor"), Adapter(scenario)} + c.fArgs);
        EXPECT_EQ(result.fExit, c.fExit);
        EXPECT_EQ(result.fOut, QByteArray()) << "the run was made";
        if (!c.fErr.isEmpty()) {
            EXPECT_EQ(result.fErr, c.fErr);
        }
        EXPECT_FALSE(result.fErr.contains("<< START >>")) << result.fErr.toStdString();
    }
    EXPECT_EQ(ReadBytes(QStringLiteral("answer.mac")), "*** macro ***\r\n+1.000E+00\r\n");
    EXPECT_EQ(ReadBytes(QStringLiteral("scenario.sys")), played);
}

// The place that was writable at the start may not be at the end (a removed folder, a full
// disk): the capture goes to the data folder then, and the user is told where.
TEST_F(CliMonitor, ACaptureThatCannotBeSavedAtTheEndGoesToTheDataFolder)
{
    WriteBytes(QStringLiteral("endless.txt"), "# loop\n# gap 5\n$0C   $41   $02\n");
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("gone"))));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), Path(QStringLiteral("data")));
    process.setProcessEnvironment(environment);
    process.start(CliPath(), {QStringLiteral("monitor"), Adapter(Path(QStringLiteral("endless.txt"))),
                              QStringLiteral("--save"), Path(QStringLiteral("gone/out.sys"))});
    QByteArray out;
    while (!out.contains("A\nA\n") && process.waitForReadyRead(10000))
        out += process.readAllStandardOutput();
    ASSERT_TRUE(out.contains("A\nA\n")) << out.toStdString();
    ASSERT_TRUE(QDir(Path(QStringLiteral("gone"))).removeRecursively());
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(10000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("pelorix8-cli: %1: No such file or directory\n").arg(Path(QStringLiteral("gone/out.sys")))))
        << err.toStdString();
    // The run's journal sits there too.
    const QStringList kept = QDir(Path(QStringLiteral("data/pelorix8/runs"))).entryList({QStringLiteral("monitor-*.sys")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << err.toStdString();
    const QString rescue = Path(QStringLiteral("data/pelorix8/runs/")) + kept.first();
    EXPECT_TRUE(err.endsWith(QStringLiteral("pelorix8-cli: %1: warning: the capture is saved as %2 instead\n")
                                 .arg(Path(QStringLiteral("gone/out.sys")), rescue)))
        << err.toStdString();
    QFile saved(rescue);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().startsWith("$0C   $41   $02 $"));
}

TEST_F(CliMonitor, ARunWithoutTrafficSavesAnEmptyFileWithAWarning)
{
    WriteBytes(QStringLiteral("quiet.txt"), "# latency 0\n# read-timeout\n");
    const TCliResult result = RunCli({QStringLiteral("monitor"), Adapter(Path(QStringLiteral("quiet.txt"))),
                                      QStringLiteral("--save"), Path(QStringLiteral("out.sys"))});
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("out.sys"))));
    EXPECT_EQ(ReadBytes(QStringLiteral("out.sys")), QByteArray());
    EXPECT_TRUE(result.fErr.endsWith("pelorix8-cli: " + Path(QStringLiteral("out.sys")).toUtf8()
                                     + ": warning: the capture has no records: the file is empty\n"))
        << result.fErr.toStdString();
}

TEST_F(CliMonitor, ScenarioTextInMessagesHasItsControlCharactersEscaped)
{
    WriteBytes(QStringLiteral("hostile.txt"), "$0C   \x1b]0;owned\x07   $02\n");
    const TCliResult result = RunCli({QStringLiteral("monitor"), Adapter(Path(QStringLiteral("hostile.txt")))});
    EXPECT_EQ(result.fExit, 1);
    EXPECT_FALSE(result.fErr.contains('\x1b')) << result.fErr.toStdString();
    EXPECT_FALSE(result.fErr.contains('\x07')) << result.fErr.toStdString();
    EXPECT_TRUE(result.fErr.contains("\\e]0;owned\\x07")) << result.fErr.toStdString();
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

// What the terminal shows as lines: every draw of the monitor's status line (led by "\r\e[K" and
// taken off again by the next "\r\e[K") and every clearing of it removed.
QByteArray WithoutStatusLine(const QByteArray& seen)
{
    static const QRegularExpression drawn(QStringLiteral("\r\x1b\\[K[^\r\n]*(?=\r\x1b\\[K)"));
    static const QRegularExpression clear(QStringLiteral("\r\x1b\\[K"));
    return QString::fromUtf8(seen).remove(drawn).remove(clear).toUtf8();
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
    auto records = [](const QByteArray& text) { return WithoutStatusLine(text).count("\nA\r\n"); };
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
    EXPECT_TRUE(WithoutStatusLine(seen).contains("\r\n<< Stop >>\r\n")) << seen.right(60).toStdString();
    // The record as the scenario gave it, then the time the run stamped it with.
    EXPECT_TRUE(ReadBytes(QStringLiteral("out.sys")).startsWith("$0C   $41   $02 $"));

    // A new terminal's line editing and echo, as the program found them.
    termios after = {};
    ASSERT_EQ(::tcgetattr(terminal, &after), 0);
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO), tcflag_t(ICANON | ECHO));
    EXPECT_EQ(after.c_cc[VMIN], 1);
    ::close(terminal);
}

TEST_F(CliMonitor, OnATerminalAStatusLineKeepsToTheBottomAndTheLiveLogStaysWhole)
{
    WriteBytes(QStringLiteral("endless.txt"), "# loop\n# gap 5\n$0C   $41   $02\n");
    const QByteArray cli = CliPath().toLocal8Bit();
    const QByteArray adapter = Adapter(Path(QStringLiteral("endless.txt"))).toLocal8Bit();
    int terminal = -1;
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0) << "no pseudo-terminal";
    if (pid == 0) {
        ::execl(cli.constData(), cli.constData(), "monitor", adapter.constData(), "--max-time", "1500ms", "--stop-on",
                "records=1000000", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    QByteArray seen;
    ReadTerminalUntil(terminal, seen, [](const QByteArray&) { return false; });
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(terminal);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    static const QRegularExpression line(QStringLiteral(
        "\r\x1b\\[KRecords: \\d+  Elapsed: 0:00:0\\d  \\d+ records/s  \\d+ bytes/s  Journal: run-[-0-9]+\\.sys \\([^)]+\\)  "
        "Trigger: armed \\(records=1000000\\)"));
    EXPECT_TRUE(line.match(QString::fromUtf8(seen)).hasMatch()) << seen.left(2000).toStdString();

    // Taken off the terminal, the line leaves the live log and the messages line by line as they
    // were written, and the stop line last.
    const QList<QByteArray> lines = WithoutStatusLine(seen).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.at(lines.size() - 2), "<< Stop >>\r");
    EXPECT_EQ(lines.last(), "");
    qsizetype records = 0;
    for (const QByteArray& shown : lines.first(lines.size() - 1)) {
        EXPECT_TRUE(shown == "A\r" || shown == "<< START >>\r" || shown == "<< Stop >>\r" || shown.startsWith("pelorix8-cli: "))
            << shown.toStdString();
        records += shown == "A\r";
    }
    EXPECT_GT(records, 10);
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
                             "colour=1", "timeout", "timeout=0b11", "timeout=+5", "timeout= 5", "timeout=5 ",
                             "timeout=0x", "timeout=-1", "timeout=1e1", "timeout=0o7"}) {
        const TCliResult refused = RunCli({QStringLiteral("eeprom"), QStringLiteral("--adapter=sim"),
                                           QStringLiteral("--set"), QString::fromLatin1(item)});
        EXPECT_EQ(refused.fExit, 2) << item;
        EXPECT_TRUE(refused.fOut.isEmpty()) << item;
    }
}

// Numbers are what the help says: decimal (leading zeros and all) or 0x-hexadecimal, never octal.
TEST_F(CliMonitor, EepromValuesAreDecimalOrHexadecimalAsTheHelpSays)
{
    const struct {
        const char* fItem;
        const char* fRead;
    } cases[] = {
        {"timeout=010", "timeout=10"},
        {"timeout=09", "timeout=9"},
        {"timeout=0x1E", "timeout=30"},
        {"timeout=0X0a", "timeout=10"},
        {"monitor-my-address=0255", "monitor-my-address=255"},
        {"term-eoi=00", "term-eoi=0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fItem);
        const TCliResult written = RunCli({QStringLiteral("eeprom"), QStringLiteral("--adapter=sim"), QStringLiteral("--set"),
                                           QString::fromLatin1(c.fItem)});
        EXPECT_EQ(written.fExit, 0) << written.fErr.toStdString();
        const TCliResult read = RunCli({QStringLiteral("eeprom"), QStringLiteral("--adapter=sim")});
        EXPECT_TRUE(read.fOut.contains("\n" + QByteArray(c.fRead) + "\n")) << read.fOut.toStdString();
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

// A bus of 15 records, 20 ms apart, so that nothing is left for the closing flush when the run is
// stopped on a record: 0 TAD6, 1 its answer, 2 TAD7, 3-4 "ERR" over two records, 5 SRQ rises,
// 6 SPE TAD7, 7 the status byte with RQS, 8 SPD, 9-14 UNL. (The adapter is 5 here.)
const char* const kTriggerScenario =
    "# gap 20\n"
    "$01 $3F $5F $46 $20 $06 $06 $06 $06\n"
    "$0A $4F $4B $0D $0A $02 $02 $02 $0A\n"
    "$01 $3F $5F $47 $20 $06 $06 $06 $06\n"
    "$00 $45 $52 $02 $02\n"
    "$0A $52 $0D $0A $02 $02 $0A\n"
    "$01 $3F $5F $41 $20 $16 $16 $16 $16\n"
    "$01 $18 $47 $16 $16\n"
    "$0C $50 $1A\n"
    "$01 $19 $5F $06 $06\n"
    "$01 $3F $06\n$01 $3F $06\n$01 $3F $06\n$01 $3F $06\n$01 $3F $06\n$01 $3F $06\n";

TEST_F(CliMonitor, StopOnStopsTheRunAfterTheTriggerAndSaysSoInItsExitStatus)
{
    WriteBytes(QStringLiteral("bus.sys"), kTriggerScenario);
    struct TCase {
        QStringList fOptions;
        int fExit;
        const char* fTold; // on standard error; nullptr: no trigger
        int fRecords;      // saved
    };
    const std::vector<TCase> cases = {
        {{QStringLiteral("--stop-on"), QStringLiteral("talk=7")}, 3, "trigger at record 2: talk=7", 3},
        {{QStringLiteral("--stop-on"), QStringLiteral("text=ERR")}, 3, "trigger at record 4: text=ERR", 5},
        {{QStringLiteral("--stop-on"), QStringLiteral("rqs,srq"), QStringLiteral("--after"), QStringLiteral("3")}, 3,
         "trigger at record 5: srq", 9},
        {{QStringLiteral("--stop-on=listen=9,records=20"), QStringLiteral("--after=2")}, 0, nullptr, 15},
        {{QStringLiteral("--max-records"), QStringLiteral("4")}, 0, nullptr, 4},
        {{QStringLiteral("--max-records"), QStringLiteral("12"), QStringLiteral("--stop-on"), QStringLiteral("rqs"),
          QStringLiteral("--after"), QStringLiteral("10")},
         3, "trigger at record 7: rqs", 12},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fOptions.join(u' ').toStdString());
        const QString saved = Path(QStringLiteral("out.sys"));
        const TCliResult result = RunCli(QStringList{QStringLiteral("monitor"), Adapter(Path(QStringLiteral("bus.sys"))),
                                                     QStringLiteral("--no-journal"), QStringLiteral("--save"), saved}
                                         + c.fOptions);
        EXPECT_EQ(result.fExit, c.fExit) << result.fErr.toStdString();
        if (c.fTold)
            EXPECT_TRUE(result.fErr.contains(QByteArray("pelorix8-cli: ") + c.fTold + "\n")) << result.fErr.toStdString();
        else
            EXPECT_FALSE(result.fErr.contains("trigger")) << result.fErr.toStdString();
        // The run still ends as a stopped run does, and the capture is saved whole.
        EXPECT_TRUE(result.fErr.endsWith("<< Stop >>\n")) << result.fErr.toStdString();
        EXPECT_EQ(ReadBytes(QStringLiteral("out.sys")).count("\r\n"), c.fRecords);
    }
}

TEST_F(CliMonitor, MarkOnTellsEachMarkAndListsThemAtTheEnd)
{
    WriteBytes(QStringLiteral("bus.sys"), kTriggerScenario);
    const TCliResult result = RunCli({QStringLiteral("monitor"), Adapter(Path(QStringLiteral("bus.sys"))),
                                      QStringLiteral("--no-journal"), QStringLiteral("--mark-on"),
                                      QStringLiteral("text=ERR,talk=7"), QStringLiteral("--save"),
                                      Path(QStringLiteral("out.sys"))});
    EXPECT_EQ(result.fExit, 0) << result.fErr.toStdString();
    EXPECT_TRUE(result.fErr.contains("pelorix8-cli: mark at record 2: talk=7\n"
                                     "pelorix8-cli: mark at record 4: text=ERR\n"
                                     "pelorix8-cli: mark at record 6: talk=7\n"))
        << result.fErr.toStdString();
    EXPECT_TRUE(result.fErr.endsWith("<< Stop >>\npelorix8-cli: marks:\n  record 2: talk=7\n  record 4: text=ERR\n"
                                     "  record 6: talk=7\n"))
        << result.fErr.toStdString();
    EXPECT_EQ(ReadBytes(QStringLiteral("out.sys")).count("\r\n"), 15);

    const TCliResult none = RunCli({QStringLiteral("monitor"), Adapter(Path(QStringLiteral("bus.sys"))),
                                    QStringLiteral("--no-journal"), QStringLiteral("--mark-on"), QStringLiteral("ifc")});
    EXPECT_EQ(none.fExit, 0) << none.fErr.toStdString();
    EXPECT_TRUE(none.fErr.endsWith("<< Stop >>\npelorix8-cli: marks: none\n")) << none.fErr.toStdString();
}

TEST_F(CliMonitor, MaxTimeStopsARunThatWouldNeverEnd)
{
    WriteBytes(QStringLiteral("loop.sys"), "# loop\n# gap 20\n$01 $3F $06\n");
    QElapsedTimer timer;
    timer.start();
    const TCliResult result = RunCli({QStringLiteral("monitor"), Adapter(Path(QStringLiteral("loop.sys"))),
                                      QStringLiteral("--no-journal"), QStringLiteral("--max-time"), QStringLiteral("400ms"),
                                      QStringLiteral("--save"), Path(QStringLiteral("out.sys"))});
    EXPECT_EQ(result.fExit, 0) << result.fErr.toStdString();
    EXPECT_TRUE(result.fErr.contains("pelorix8-cli: the run's time is up: it stops\n")) << result.fErr.toStdString();
    EXPECT_TRUE(result.fErr.endsWith("<< Stop >>\n")) << result.fErr.toStdString();
    EXPECT_GE(timer.elapsed(), 400);
    EXPECT_GT(ReadBytes(QStringLiteral("out.sys")).count("\r\n"), 2);
}

TEST_F(CliMonitor, TriggerOptionsThatCannotBeReadAreUsageErrors)
{
    const std::vector<std::pair<QStringList, const char*>> cases = {
        {{QStringLiteral("--stop-on"), QStringLiteral("srqq")}, "--stop-on: 'srqq' is not a condition"},
        {{QStringLiteral("--mark-on=")}, "--mark-on: no condition given"},
        {{QStringLiteral("--mark-on"), QStringLiteral("talk=40")}, "--mark-on: 'talk=40': not an address"},
        {{QStringLiteral("--stop-on"), QStringLiteral("hex=0D,,text=x")}, "--stop-on: an empty condition"},
        {{QStringLiteral("--after"), QStringLiteral("2")}, "--after needs --stop-on"},
        {{QStringLiteral("--stop-on"), QStringLiteral("srq"), QStringLiteral("--after"), QStringLiteral("-1")},
         "--after takes a number of records from 0 up"},
        {{QStringLiteral("--max-records"), QStringLiteral("0")}, "--max-records takes a number of records from 1 up"},
        {{QStringLiteral("--max-time"), QStringLiteral("1.5h")}, "--max-time takes a duration"},
        {{QStringLiteral("--stop-on"), QStringLiteral("time=\x1b[2J")}, "--stop-on: 'time=\\e[2J': not a duration"},
    };
    for (const auto& [options, message] : cases) {
        SCOPED_TRACE(options.join(u' ').toStdString());
        const TCliResult result = RunCli(QStringList{QStringLiteral("monitor"), QStringLiteral("--adapter=sim")} + options);
        EXPECT_EQ(result.fExit, 2);
        EXPECT_TRUE(result.fErr.startsWith(QByteArray("pelorix8-cli: ") + message)) << result.fErr.toStdString();
        EXPECT_TRUE(result.fErr.contains("usage: pelorix8-cli monitor ")) << result.fErr.toStdString();
    }
}

TEST_F(CliMonitor, AKeepLimitThatIsNoCountOfRecordsIsAUsageError)
{
    for (const QString& value : {QStringLiteral("0"), QStringLiteral("-5"), QStringLiteral("1e6"), QStringLiteral("many")}) {
        SCOPED_TRACE(value.toStdString());
        const TCliResult result = RunCli({QStringLiteral("monitor"), QStringLiteral("--adapter=sim"), QStringLiteral("--keep"), value});
        EXPECT_EQ(result.fExit, 2);
        EXPECT_TRUE(result.fErr.startsWith("pelorix8-cli: --keep takes a number of records from 1 up")) << result.fErr.toStdString();
    }
}

} // namespace
