// Pelorix8, the window program, as it starts: what it answers before it needs a display, and what
// it does when there is none. Run as the real program.
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

// The defaults describe a run that failed: a result handed back early, after a timeout, holds
// CrashExit and -1 and so cannot match the exit codes 0 and 1 the tests expect.
struct TRun {
    QProcess::ExitStatus fExitStatus = QProcess::CrashExit;
    int fStatus = -1;
    QByteArray fOut;
    QByteArray fErr;
};

// The environment of a session without any display.
QProcessEnvironment WithoutDisplay()
{
    // The rest of the session's environment is kept. QT_QPA_PLATFORM has to go too, since a value
    // such as "offscreen" would let Qt start without a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    return environment;
}

TRun RunPelorix8(const QStringList& args, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(PELORIX8_APP_PATH), args);
    TRun run;
    // False also when the program could not be started at all. The second wait, after kill(), lets
    // the process end before its QProcess is destroyed.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        // ADD_FAILURE, because the ASSERT macros need a function that returns void. The test goes
        // on with the default TRun.
        ADD_FAILURE() << "Pelorix8 did not finish: " << args.join(' ').toStdString();
        return run;
    }
    run.fExitStatus = process.exitStatus();
    run.fStatus = process.exitCode();
    run.fOut = process.readAllStandardOutput();
    run.fErr = process.readAllStandardError();
    return run;
}

class Pelorix8Entry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a program that was not
        // built gives one message per test.
        ASSERT_TRUE(QFileInfo(QStringLiteral(PELORIX8_APP_PATH)).isExecutable()) << "Pelorix8 not built";
    }
};

TEST_F(Pelorix8Entry, HelpAndVersionNeedNoDisplay)
{
    for (const char* option : {"--help", "-h"}) {
        const TRun help = RunPelorix8({QLatin1String(option)}, WithoutDisplay());
        EXPECT_EQ(help.fExitStatus, QProcess::NormalExit) << option;
        EXPECT_EQ(help.fStatus, 0) << option << help.fErr.constData();
        EXPECT_TRUE(help.fOut.startsWith("Usage: Pelorix8 [--adapter=")) << help.fOut.constData();
        EXPECT_TRUE(help.fOut.contains("--lang=ja|en")) << help.fOut.constData();
        EXPECT_EQ(help.fErr, QByteArray());
    }
    const TRun version = RunPelorix8({QStringLiteral("--version")}, WithoutDisplay());
    EXPECT_EQ(version.fStatus, 0);
    EXPECT_EQ(version.fOut, QByteArray("Pelorix8 " PELORIX8_VERSION "\n"));
}

// Without a display the platform plugin used to abort the program, core dump and all.
TEST_F(Pelorix8Entry, WithoutADisplayItSaysSoInOneLineAndFails)
{
    // Naming xcb outright makes Qt go for display :97 and fail there, a later point of the start
    // than having no display variable at all.
    QProcessEnvironment unreachable = WithoutDisplay();
    unreachable.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
    unreachable.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const struct {
        const char* fName;
        QProcessEnvironment fEnvironment;
        QByteArray fStart;
    } cases[] = {
        {"no display at all", WithoutDisplay(), "Pelorix8: no display to open the window on"},
        {"a display that is not there", unreachable, "Pelorix8: the window cannot be opened: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        const TRun run = RunPelorix8({QStringLiteral("--adapter=sim")}, c.fEnvironment);
        // Tells an orderly exit with code 1 from an abort, which would be a CrashExit.
        EXPECT_EQ(run.fExitStatus, QProcess::NormalExit);
        EXPECT_EQ(run.fStatus, 1);
        EXPECT_TRUE(run.fErr.startsWith(c.fStart)) << run.fErr.constData();
        EXPECT_EQ(run.fErr.count('\n'), 1) << run.fErr.constData();
        EXPECT_EQ(run.fOut, QByteArray());
    }
}

} // namespace
