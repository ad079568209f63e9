#include "platform/TWritablePlaces.h"

#include "support/TChildTest.h"
#include "support/TTempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const TXdgEnvironment kPlainHome{QStringLiteral("/home/ann"), {}, {}};

class TWritablePlacesTest : public TTempDirTest {
protected:
    QString Folder(const QString& name) const
    {
        const QString path = Path(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
};

TEST(TWritablePlacesSystem, SystemFoldersAreKnownByTheirTopFolder)
{
    for (const char* dir : {"/", "/usr", "/usr/bin", "/usr/local/bin", "/bin", "/sbin", "/lib/x86_64-linux-gnu",
                            "/opt/pelorix8/bin", "/etc", "/nix/store/x", "/snap/bin", "/app/bin"})
        EXPECT_TRUE(TWritablePlaces::IsSystemFolder(QString::fromLatin1(dir))) << dir;
    for (const char* dir : {"/home/ann/bin", "/tmp", "/tmp/usr/bin", "/usrx", "/optical", "/var/tmp", "/srv/lab"})
        EXPECT_FALSE(TWritablePlaces::IsSystemFolder(QString::fromLatin1(dir))) << dir;
}

// Root may write into /usr/bin, and the installed program must not write there all the same.
TEST(TWritablePlacesSystem, AnInstalledProgramKeepsItsFilesInTheXdgFolders)
{
    EXPECT_EQ(TWritablePlaces::SettingsFile("/usr/bin/Pelorix8", kPlainHome), "/home/ann/.config/pelorix8/Pelorix8.ini");
    EXPECT_EQ(TWritablePlaces::PlotFolder("/usr/bin", kPlainHome), "/home/ann/.local/share/pelorix8/plots");
    EXPECT_EQ(TWritablePlaces::SettingsFile("/usr/local/bin/Pelorix8", kPlainHome),
              "/home/ann/.config/pelorix8/Pelorix8.ini");
}

TEST(TWritablePlacesSystem, XdgVariablesCountOnlyWithAnAbsolutePath)
{
    struct TCase {
        const char* fConfigHome;
        const char* fDataHome;
        const char* fSettings;
        const char* fPlots;
    };
    const TCase cases[] = {
        {"", "", "/home/ann/.config/pelorix8/Pelorix8.ini", "/home/ann/.local/share/pelorix8/plots"},
        {"/cfg", "/data/", "/cfg/pelorix8/Pelorix8.ini", "/data/pelorix8/plots"},
        {"cfg", "data", "/home/ann/.config/pelorix8/Pelorix8.ini", "/home/ann/.local/share/pelorix8/plots"},
    };
    for (const TCase& c : cases) {
        const TXdgEnvironment env{QStringLiteral("/home/ann"), QString::fromLatin1(c.fConfigHome),
                                  QString::fromLatin1(c.fDataHome)};
        EXPECT_EQ(TWritablePlaces::SettingsFile("/usr/bin/Pelorix8", env), c.fSettings) << c.fConfigHome;
        EXPECT_EQ(TWritablePlaces::PlotFolder("/usr/bin", env), c.fPlots) << c.fDataHome;
    }
}

TEST_F(TWritablePlacesTest, AProgramInAFolderOfItsOwnKeepsItsFilesBesideIt)
{
    const QString dir = Folder("tools/pelorix8");
    EXPECT_EQ(TWritablePlaces::SettingsFile(dir + "/Pelorix8", kPlainHome), dir + "/Pelorix8.ini");
    // The settings file is named after the program, as it always was.
    EXPECT_EQ(TWritablePlaces::SettingsFile(dir + "/Pelorix8-test.bin", kPlainHome), dir + "/Pelorix8-test.ini");
    EXPECT_EQ(TWritablePlaces::PlotFolder(dir + "/", kPlainHome), dir);
}

TEST_F(TWritablePlacesTest, AFolderThatIsNotThereOrLeadsIntoTheSystemIsNotTheProgramsOwn)
{
    EXPECT_EQ(TWritablePlaces::SettingsFile(Path("gone/Pelorix8"), kPlainHome),
              "/home/ann/.config/pelorix8/Pelorix8.ini");
    const QString link = Path("looks-like-mine");
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin"), link));
    EXPECT_EQ(TWritablePlaces::SettingsFile(link + "/Pelorix8", kPlainHome), "/home/ann/.config/pelorix8/Pelorix8.ini");
    EXPECT_EQ(TWritablePlaces::PlotFolder(link, kPlainHome), "/home/ann/.local/share/pelorix8/plots");
}

TEST_F(TWritablePlacesTest, AFolderThisUserMayNotWriteIsNotTheProgramsOwn)
{
    // Root may write into any folder.
    if (::geteuid() == 0) {
        RunCurrentTestAs(TChildUser::Nobody);
        return;
    }
    const QString dir = Folder("read-only");
    ASSERT_TRUE(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_EQ(TWritablePlaces::SettingsFile(dir + "/Pelorix8", kPlainHome), "/home/ann/.config/pelorix8/Pelorix8.ini");
    EXPECT_EQ(TWritablePlaces::PlotFolder(dir, kPlainHome), "/home/ann/.local/share/pelorix8/plots");
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
