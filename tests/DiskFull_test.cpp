// Every file the capture store and the settings file write, on a full disk, past the file size
// limit and in a read-only folder: the failure reaches the caller as TFileError with the system's text, nothing crashes,
// and the file that was there before is left as it was.
#include "capture/TQvGpibMon_v001.h"
#include "platform/TFileError.h"
#include "settings/TQvIniFile_v002.h"
#include "support/TCaptureRecords.h"
#include "support/TChildTest.h"
#include "support/TFileSizeLimit.h"
#include "support/TFullDisk.h"
#include "support/TRecordingUiServices.h"
#include "support/TTempDir.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const QString kHeader = QStringLiteral("Pelorix8");

// A capture whose exports are all non-empty, the last block included: about 10 KB of each.
void FillCapture(TQvGpibMon& mon)
{
    std::vector<TRecordSpec> records;
    for (int i = 0; i < 200; ++i) {
        records.push_back({1, QByteArray("\x3F\x5F\x40\x36", 4), QByteArray(4, '\x06')});
        records.push_back({10, QByteArray("READING 1.2345E+00,+25.0C\r\n"), QByteArray(27, '\x02')});
    }
    AddRecords(mon, records);
}

struct TWriter {
    const char* fName;
    // Writes the file; when the writer declines, the message it has for the user (never empty then).
    std::function<QString(const QString& path)> fWrite;
};

std::vector<TWriter> Writers(TQvGpibMon& mon)
{
    return {
        {"settings file",
         [](const QString& path) {
             TQvIniFile ini;
             ini.SetTop(kHeader);
             ini.Add(QStringLiteral("fServ_Top"), qint32(240));
             ini.Add(QStringLiteral("fhp2xx_opt"), QStringLiteral("-m png"));
             for (int i = 0; i < 300; ++i)
                 ini.Adds(QStringLiteral("TxMacro"), QStringLiteral("MEAS:VOLT:DC? %1").arg(i));
             if (ini.Save(path, true))
                 return QString();
             const std::vector<TIniReport> reports = ini.TakeReports();
             return reports.size() == 1 ? reports[0].fText : QStringLiteral("declined without one report");
         }},
        {"system data", [&mon](const QString& path) {
             mon.SaveSys(path);
             return QString();
         }},
        {"received text", [&mon](const QString& path) {
             mon.SaveFormAsc(path);
             return QString();
         }},
        {"received bytes", [&mon](const QString& path) {
             mon.SaveFormBin(path);
             return QString();
         }},
        {"last block", [&mon](const QString& path) {
             mon.SaveLastBlock(path);
             return QString();
         }},
    };
}

// The settings file as the program last wrote it: what must survive every failed save.
QByteArray PreviousSettings()
{
    return QByteArray("!===== begin Pelorix8 =====\r\nfServ_Top 120\r\nTxMacro, \"*IDN?\"\r\n"
                      "!===== end Pelorix8 =====\r\n");
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool PutFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// ---- Full disk -----------------------------------------------------------------------------------

class DiskFullTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fDisk.Mounted()) {
            // Mounting needs root: the test runs as root of a user namespace instead.
            if (!InChildTest()) {
                RunCurrentTestAs(TChildUser::NamespaceRoot);
                fRanInChild = true;
                return;
            }
            GTEST_SKIP() << fDisk.Error().toStdString();
        }
        FillCapture(fMon);
    }

    TRecordingUiServices fUi;
    TFullDisk fDisk;
    TQvGpibMon fMon;
    bool fRanInChild = false;
};

TEST_F(DiskFullTest, EveryWriterFailsWithTheSystemsTextAndKeepsThePreviousFile)
{
    if (fRanInChild)
        return;
    const std::vector<TWriter> writers = Writers(fMon);
    for (const TWriter& w : writers)
        ASSERT_TRUE(PutFile(fDisk.Path(QString::fromLatin1(w.fName)), PreviousSettings())) << w.fName;
    ASSERT_TRUE(fDisk.Fill());
    const QStringList entries = fDisk.Entries();

    for (const TWriter& w : writers) {
        for (const QString& name : {QString::fromLatin1(w.fName), QStringLiteral("new file")}) {
            const QString path = fDisk.Path(name);
            const std::string what = std::string(w.fName) + " to " + name.toStdString();
            try {
                w.fWrite(path);
                ADD_FAILURE() << what << ": no failure reported";
            } catch (const TFileError& error) {
                EXPECT_TRUE(error.Text().contains(QStringLiteral("No space left on device"))) << what << ": "
                                                                                             << error.Text().toStdString();
                EXPECT_TRUE(error.Text().contains(name)) << what << ": " << error.Text().toStdString();
            }
            // No half-written file and no temporary file left behind.
            EXPECT_EQ(fDisk.Entries(), entries) << what;
        }
        EXPECT_EQ(FileBytes(fDisk.Path(QString::fromLatin1(w.fName))), PreviousSettings()) << w.fName;
    }
    EXPECT_TRUE(fUi.fBoxes.empty());

    // The previous settings still read as they were.
    TQvIniFile ini;
    ASSERT_EQ(ini.Load(fDisk.Path(QStringLiteral("settings file")), kHeader), 1);
    qint32 top = 0;
    EXPECT_TRUE(ini.Get(QStringLiteral("fServ_Top"), top));
    EXPECT_EQ(top, 120);
}

// A settings file is small enough to sit whole in the file's write buffer. The buffer's failed
// flush at commit went unnoticed: Save returned true and the previous settings file was replaced by
// an empty one.
TEST_F(DiskFullTest, SettingsSavedOnAFullDiskWereReportedWrittenAndLeftAnEmptyFile)
{
    if (fRanInChild)
        return;
    const QString path = fDisk.Path(QStringLiteral("Pelorix8.ini"));
    ASSERT_TRUE(PutFile(path, PreviousSettings()));
    ASSERT_TRUE(fDisk.Fill());
    TQvIniFile ini;
    ini.SetTop(kHeader);
    ini.Add(QStringLiteral("fServ_Top"), qint32(240));
    EXPECT_THROW(ini.Save(path, true), TFileError);
    EXPECT_EQ(FileBytes(path), PreviousSettings());
}

TEST_F(DiskFullTest, SectionAppendedToAFullDiskLeavesTheFirstSectionReadable)
{
    if (fRanInChild)
        return;
    const QString path = fDisk.Path(QStringLiteral("Pelorix8.ini"));
    ASSERT_TRUE(PutFile(path, PreviousSettings()));
    ASSERT_TRUE(fDisk.Fill());
    TQvIniFile ini;
    ini.SetTop(QStringLiteral("Later"));
    // More than the rest of the file's last page, so the disk runs out part-way.
    for (int i = 0; i < 400; ++i)
        ini.Add(QStringLiteral("key%1").arg(i), qint32(i));
    EXPECT_THROW(ini.Save(path, false), TFileError);

    EXPECT_TRUE(FileBytes(path).startsWith(PreviousSettings()));
    TQvIniFile back;
    ASSERT_EQ(back.Load(path, kHeader), 1);
    qint32 top = 0;
    EXPECT_TRUE(back.Get(QStringLiteral("fServ_Top"), top));
    EXPECT_EQ(top, 120);
}

TEST_F(DiskFullTest, LoadingFromTheFullDiskStillWorks)
{
    if (fRanInChild)
        return;
    // Reading needs no room: a capture saved before the disk filled loads as it was saved.
    const QString path = fDisk.Path(QStringLiteral("run.sys"));
    fMon.SaveSys(path);
    ASSERT_TRUE(fDisk.Fill());
    TQvGpibMon back;
    ASSERT_EQ(back.LoadSys(path).fCode, TLoadSys::Loaded);
    EXPECT_EQ(RecordsOf(back), RecordsOf(fMon));
}

// ---- File size limit -----------------------------------------------------------------------------
// A disk without room, for every user and without a mount: with a file size limit of 0 every write
// fails with "File too large". Each of these files fits whole in the write buffer, so the failure
// only comes when the buffer goes out at commit.

TEST(FileSizeLimitTest, EveryWriterFailsAtCommitAndKeepsThePreviousFile)
{
    TRecordingUiServices ui;
    TQvGpibMon mon;
    FillCapture(mon);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<TWriter> writers = Writers(mon);
    for (const TWriter& w : writers)
        ASSERT_TRUE(PutFile(dir.filePath(QString::fromLatin1(w.fName)), PreviousSettings())) << w.fName;
    const QStringList entries = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    TFileSizeLimit limit(0);
    ASSERT_TRUE(limit.Active()) << limit.Error().toStdString();
    for (const TWriter& w : writers) {
        try {
            w.fWrite(dir.filePath(QString::fromLatin1(w.fName)));
            ADD_FAILURE() << w.fName << ": a file that could not be written was reported as written";
        } catch (const TFileError& error) {
            EXPECT_TRUE(error.Text().contains(QStringLiteral("File too large"))) << w.fName << ": "
                                                                                << error.Text().toStdString();
        }
    }
    limit.Lift();

    for (const TWriter& w : writers)
        EXPECT_EQ(FileBytes(dir.filePath(QString::fromLatin1(w.fName))), PreviousSettings()) << w.fName;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries);
    EXPECT_TRUE(ui.fBoxes.empty());
}

// ---- Read-only folder ----------------------------------------------------------------------------
// Permissions mean nothing to root, so as root the test runs as the user nobody.

// In `folder` (read-only): "writable" files this user may write, "locked" files nobody may write.
void PrepareReadOnlyFolder(const QString& folder)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    TQvGpibMon mon;
    for (const TWriter& w : Writers(mon)) {
        for (const char* kind : {"writable", "locked"}) {
            const QString path = folder + QStringLiteral("/%1 %2").arg(QLatin1String(kind), QLatin1String(w.fName));
            ASSERT_TRUE(PutFile(path, PreviousSettings()));
            ASSERT_TRUE(QFile::setPermissions(path, QStringLiteral("locked") == QLatin1String(kind)
                                                        ? QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther
                                                        : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                              | QFile::ReadOther));
        }
    }
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                                  | QFile::ReadOther | QFile::ExeOther));
}

void CheckReadOnlyFolder(const QString& folder)
{
    TRecordingUiServices ui;
    TQvGpibMon mon;
    FillCapture(mon);
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const TWriter& w : Writers(mon)) {
        const QString name = QString::fromLatin1(w.fName);
        // A new file cannot be made here.
        const QString created = folder + QStringLiteral("/new ") + name;
        try {
            w.fWrite(created);
            ADD_FAILURE() << w.fName << ": a new file reported as written";
        } catch (const TFileError& error) {
            EXPECT_TRUE(error.Text().contains(QStringLiteral("Permission denied"))) << error.Text().toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(created)) << w.fName;

        // A file nobody may write stays as it was: the settings file says so itself, the others
        // throw.
        const QString locked = folder + QStringLiteral("/locked ") + name;
        try {
            EXPECT_EQ(w.fWrite(locked), QStringLiteral("TQvIniFile(): 書き込み禁止")) << w.fName;
        } catch (const TFileError& error) {
            EXPECT_TRUE(error.Text().contains(QStringLiteral("Permission denied"))) << error.Text().toStdString();
        }
        EXPECT_EQ(FileBytes(locked), PreviousSettings()) << w.fName;

        // A file this user may write is written in place, although no temporary file fits beside it.
        const QString writable = folder + QStringLiteral("/writable ") + name;
        EXPECT_NO_THROW(EXPECT_EQ(w.fWrite(writable), QString())) << w.fName;
        EXPECT_NE(FileBytes(writable), PreviousSettings()) << w.fName;
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries);
    TQvIniFile ini;
    ASSERT_EQ(ini.Load(folder + QStringLiteral("/writable settings file"), kHeader), 1);
    qint32 top = 0;
    EXPECT_TRUE(ini.Get(QStringLiteral("fServ_Top"), top));
    EXPECT_EQ(top, 240);
}

TEST(ReadOnlyFolderTest, WritersFailCleanlyAndKeepThePreviousFiles)
{
    if (::geteuid() == 0) {
        RunCurrentTestAs(TChildUser::Nobody);
        return;
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("read-only"));
    ASSERT_NO_FATAL_FAILURE(PrepareReadOnlyFolder(folder));
    CheckReadOnlyFolder(folder);
    // The folder is writable again so that the temporary folder can go.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
