// The rules every writer of the program follows (TOutputFile), where the command-line tests do not
// reach them.
#include "platform/TFileError.h"
#include "platform/TOutputFile.h"
#include "support/TChildTest.h"
#include "support/TTempDir.h"

#include <QDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class TOutputFileTest : public TTempDirTest {};

// A file this user may not write is not replaced through a folder this user may write in.
// Permissions mean nothing to root: as root the test runs as the user nobody.
TEST_F(TOutputFileTest, AFileThisUserMayNotWriteStaysAsItWas)
{
    if (::geteuid() == 0) {
        RunCurrentTestAs(TChildUser::Nobody);
        return;
    }
    WriteBytes(QStringLiteral("locked.txt"), "kept");
    ASSERT_TRUE(QFile::setPermissions(Path(QStringLiteral("locked.txt")), QFileDevice::ReadOwner));
    try {
        TOutputFile file(Path(QStringLiteral("locked.txt")), TOutputFile::TMode::Replace);
        file.Write("new");
        file.Commit();
        ADD_FAILURE() << "a file this user may not write was replaced";
    } catch (const TFileError& error) {
        EXPECT_EQ(error.Fault().fReason, QStringLiteral("Permission denied"));
        EXPECT_EQ(error.Fault().fFile, Path(QStringLiteral("locked.txt")));
    }
    EXPECT_EQ(ReadBytes(QStringLiteral("locked.txt")), QByteArray("kept"));
    EXPECT_EQ(QDir(fDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"locked.txt"}));
}

// Written without a Commit: the previous file stays and no temporary file is left beside it.
TEST_F(TOutputFileTest, AWriteThatIsNotCommittedLeavesThePreviousFile)
{
    WriteBytes(QStringLiteral("out.txt"), "previous");
    {
        TOutputFile file(Path(QStringLiteral("out.txt")), TOutputFile::TMode::Replace);
        file.Write(QByteArray(200000, 'x'));
    }
    EXPECT_EQ(ReadBytes(QStringLiteral("out.txt")), QByteArray("previous"));
    EXPECT_EQ(QDir(fDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"out.txt"}));
}

} // namespace
