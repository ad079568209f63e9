/*
 * Reruns the current gtest case in a second process of the same binary under another user, then
 * maps the child's outcome onto the running test. The launcher is chosen first, an environment
 * variable marks the child so that it cannot recurse, and the verdict is read from gtest's own
 * output lines as well as the exit code.
 */
#include "support/TChildTest.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Set in the child's environment, so that a child never starts a child of its own.
constexpr char kChildVariable[] = "PELORIX8_CHILD_TEST";
constexpr int kNobody = 65534;
// The whole test in the child, including a GUI test's start and a sanitizer build's slowness.
constexpr int kChildMs = 300000;

// fProgram is empty when the tool is not on the PATH. fArguments ends with "--", so the test
// binary and its gtest options appended after it are not parsed as launcher options.
struct TLauncher {
    const char* fName;
    QString fProgram;
    QStringList fArguments;
    const char* fWho;
};

TLauncher LauncherFor(TChildUser user)
{
    if (user == TChildUser::Nobody) {
        return {"setpriv", QStandardPaths::findExecutable(QStringLiteral("setpriv")),
                {QStringLiteral("--reuid=%1").arg(kNobody), QStringLiteral("--regid=%1").arg(kNobody),
                 QStringLiteral("--clear-groups"), QStringLiteral("--")},
                "as the user nobody"};
    }
    return {"unshare", QStandardPaths::findExecutable(QStringLiteral("unshare")),
            {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"), QStringLiteral("--")},
            "as root of a user namespace"};
}

} // namespace

bool InChildTest()
{
    return qEnvironmentVariableIsSet(kChildVariable);
}

// GTEST_SKIP returns from this function only, so the caller has to return right after the call or
// its body would still run as the wrong user.
void RunCurrentTestAs(TChildUser user)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QString::fromUtf8(test->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(test->name());
    const TLauncher launcher = LauncherFor(user);
    if (InChildTest())
        GTEST_SKIP() << "a child process " << launcher.fWho << " still is not the user this test needs";
    if (launcher.fProgram.isEmpty())
        GTEST_SKIP() << "cannot run " << launcher.fWho << ": " << launcher.fName << " is missing";

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Resolved here, in the parent: passed on unresolved, /proc/self/exe would name whatever
    // process opens it, such as the launcher.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    child.start(launcher.fProgram, launcher.fArguments + QStringList{self, QStringLiteral("--gtest_filter=") + name,
                                                                     QStringLiteral("--gtest_color=no")});
    if (!child.waitForFinished(kChildMs)) {
        child.kill();
        child.waitForFinished();
        ADD_FAILURE() << "the child process " << launcher.fWho << " did not finish within " << kChildMs / 1000
                      << " s:\n"
                      << child.readAll().toStdString();
        return;
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    // Without a RUN line the launcher failed before the test began. This has to come before the
    // exit code checks, which would turn that into a failure.
    if (!output.contains(QStringLiteral("[ RUN      ] ") + name))
        GTEST_SKIP() << "this test binary cannot run " << launcher.fWho << " here:\n" << output.toStdString();
    // A skipped test exits with 0 but prints no OK line, so the last expectation below would fail
    // it.
    if (output.contains(QStringLiteral("[  SKIPPED ] ") + name))
        GTEST_SKIP() << "skipped " << launcher.fWho << ":\n" << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[       OK ] ") + name)) << output.toStdString();
}
