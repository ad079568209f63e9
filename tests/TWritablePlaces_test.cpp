/*
 * Checks where the program keeps its settings file and plots, given its own location and an XDG
 * environment passed in as a value. A program in a writable folder of its own keeps both beside
 * it; one in a system folder, a missing folder or a read-only folder falls back to the XDG folders
 * under the home. The plain tests only compare paths, while the fixture's tests need real folders,
 * links and permissions on disk.
 */
#include "platform/TWritablePlaces.h"

#include "support/TChildTest.h"
#include "support/TTempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// A made-up home folder: the functions only put paths together, nothing is made there.
const QString kHome = QDir::tempPath() + QStringLiteral("/ann");
// Both XDG variables are empty, so the defaults below the home folder apply: .config for settings
// and .local/share for plots.
const TXdgEnvironment kPlainHome{kHome, {}, {}};
const QString kHomeSettings = kHome + QStringLiteral("/.config/pelorix8/Pelorix8.ini");
const QString kHomePlots = kHome + QStringLiteral("/.local/share/pelorix8/plots");

class TWritablePlacesTest : public TTempDirTest {
protected:
    QString Folder(const QString& name) const
    {
        // The folder must really exist, since a missing one is not taken as the program's own.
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
    // Whole path components count, and only from the root: /usrx merely begins like /usr, and a
    // usr/bin below the temporary folder is not the system's.
    for (const QString& dir : {kHome + QStringLiteral("/bin"), QDir::tempPath(), QDir::tempPath() + QStringLiteral("/usr/bin"),
                               QStringLiteral("/usrx"), QStringLiteral("/optical"), QStringLiteral("/var/tmp"), QStringLiteral("/srv/lab")})
        EXPECT_FALSE(TWritablePlaces::IsSystemFolder(dir)) << dir.toStdString();
}

// Root may write into /usr/bin, and the installed program must not write there all the same.
TEST(TWritablePlacesSystem, AnInstalledProgramKeepsItsFilesInTheXdgFolders)
{
    EXPECT_EQ(TWritablePlaces::SettingsFile("/usr/bin/Pelorix8", kPlainHome), kHomeSettings);
    EXPECT_EQ(TWritablePlaces::PlotFolder("/usr/bin", kPlainHome), kHomePlots);
    EXPECT_EQ(TWritablePlaces::SettingsFile("/usr/local/bin/Pelorix8", kPlainHome),
              kHomeSettings);
}

TEST(TWritablePlacesSystem, XdgVariablesCountOnlyWithAnAbsolutePath)
{
    struct TCase {
        const char* fConfigHome;
        const char* fDataHome;
        QString fSettings;
        QString fPlots;
    };
    // The slash at the end of /data/ must not be doubled in the result. The relative values in the
    // last row are ignored, giving the same paths as empty ones.
    const TCase cases[] = {
        {"", "", kHomeSettings, kHomePlots},
        {"/cfg", "/data/", QStringLiteral("/cfg/pelorix8/Pelorix8.ini"), QStringLiteral("/data/pelorix8/plots")},
        {"cfg", "data", kHomeSettings, kHomePlots},
    };
    for (const TCase& c : cases) {
        const TXdgEnvironment env{kHome, QString::fromLatin1(c.fConfigHome),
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
    // Beside the program, plots go straight into its folder without a plots subfolder, and the
    // slash at the end is dropped.
    EXPECT_EQ(TWritablePlaces::PlotFolder(dir + "/", kPlainHome), dir);
}

TEST_F(TWritablePlacesTest, AFolderThatIsNotThereOrLeadsIntoTheSystemIsNotTheProgramsOwn)
{
    EXPECT_EQ(TWritablePlaces::SettingsFile(Path("gone/Pelorix8"), kPlainHome),
              kHomeSettings);
    // The link's own path lies outside the system folders, so only following it to /usr/bin gives
    // the expected answer.
    const QString link = Path("looks-like-mine");
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin"), link));
    EXPECT_EQ(TWritablePlaces::SettingsFile(link + "/Pelorix8", kPlainHome), kHomeSettings);
    EXPECT_EQ(TWritablePlaces::PlotFolder(link, kPlainHome), kHomePlots);
}

TEST_F(TWritablePlacesTest, AFolderThisUserMayNotWriteIsNotTheProgramsOwn)
{
    // Root may write into any folder.
    if (::geteuid() == 0) {
        // Permission bits would not stop root, so the test is run again as another user and this
        // pass ends before the checks.
        RunCurrentTestAs(TChildUser::Nobody);
        return;
    }
    const QString dir = Folder("read-only");
    // Read and search permission stay, so the missing write permission alone decides the result.
    ASSERT_TRUE(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_EQ(TWritablePlaces::SettingsFile(dir + "/Pelorix8", kPlainHome), kHomeSettings);
    EXPECT_EQ(TWritablePlaces::PlotFolder(dir, kPlainHome), kHomePlots);
    // The checks above use EXPECT, so even after a failure this line is reached and the folder
    // becomes writable again.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
