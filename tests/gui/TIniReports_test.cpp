// The settings file's reports in the boxes the user gets, and Yes to All silencing the read errors.
#include "platform/qt/TIniReports.h"
#include "settings/TQvIniFile_v002.h"
#include "support/TRecordingUiServices.h"
#include "support/TTempDir.h"

#include <gtest/gtest.h>

namespace {

// Both tests make a TQvIniFile fail in known ways, then call ShowIniReports, which turns the
// reports the object has gathered into boxes. The fixture's fUi records those boxes by kind and
// text and supplies the scripted answers, so no real dialog opens. The failing calls must come
// before ShowIniReports.
class TIniReportsTest : public TTempDirTest {
protected:
    TRecordingUiServices fUi;
};

TEST_F(TIniReportsTest, EachReportInItsBoxAndYesToAllSilencesTheLaterReadErrors)
{
    WriteBytes(QStringLiteral("s.ini"), "!===== begin Pelorix8 =====\r\na 1\r\n!===== end Pelorix8 =====\r\n");
    const QString file = Path(QStringLiteral("s.ini"));
    const QString notFound = QStringLiteral("ファイル (%1) が見つかりません").arg(Path(QStringLiteral("none.ini")));
    const QString read3 = QStringLiteral("ファイル読み込み中、3行目で失敗しました。\r(%1)").arg(file);
    const QString read4 = QStringLiteral("ファイル読み込み中、4行目で失敗しました。\r(%1)").arg(file);
    const QString range = QStringLiteral("引数N=9がfDataの配列数=2 を超えています\rデバッグ必要");
    using K = TRecordedBox::TKind;
    const struct {
        TYesToAll fAnswer;
        std::vector<TRecordedBox> fBoxes;
    } cases[] = {
        {TYesToAll::Yes, {{K::Error, notFound}, {K::ErrorYesToAll, read3}, {K::ErrorYesToAll, read4}, {K::Error, range}}},
        // The second read error is not shown; the misuse of the class still is.
        {TYesToAll::YesToAll, {{K::Error, notFound}, {K::ErrorYesToAll, read3}, {K::Error, range}}},
    };
    for (const auto& c : cases) {
        // A new object for each answer, because Yes to All leaves SkipON set on it.
        TQvIniFile ini;
        ini.SetErrDlgON(true);
        ASSERT_EQ(ini.Load(Path(QStringLiteral("none.ini")), QStringLiteral("Pelorix8")), 0);
        ASSERT_EQ(ini.Load(file, QStringLiteral("Pelorix8")), 1);
        qint32 value = 0;
        EXPECT_FALSE(ini.Get(QStringLiteral("b"), value));
        EXPECT_FALSE(ini.Get(QStringLiteral("c"), value));
        // The qint64 argument picks the lookup by index; 9 is out of range, giving an empty string
        // and the range report.
        EXPECT_EQ(ini.Get(qint64(9)), QString());
        fUi.fBoxes.clear();
        fUi.fAnswers = {c.fAnswer};
        ShowIniReports(ini);
        // Stops here on a mismatch, as the loop below indexes both lists.
        ASSERT_EQ(fUi.fBoxes.size(), c.fBoxes.size());
        for (size_t i = 0; i < c.fBoxes.size(); ++i) {
            EXPECT_EQ(fUi.fBoxes[i].fKind, c.fBoxes[i].fKind) << i;
            EXPECT_EQ(fUi.fBoxes[i].fText, c.fBoxes[i].fText) << i;
        }
        EXPECT_EQ(ini.SkipON(), c.fAnswer == TYesToAll::YesToAll);
        // Shown once: nothing is left to show.
        fUi.fBoxes.clear();
        ShowIniReports(ini);
        EXPECT_TRUE(fUi.fBoxes.empty());
    }
}

TEST_F(TIniReportsTest, AWriteProtectedFileIsAPlainBox)
{
    WriteBytes(QStringLiteral("ro.ini"), "keep\r\n");
    ASSERT_TRUE(QFile::setPermissions(Path(QStringLiteral("ro.ini")), QFileDevice::ReadOwner));
    // SetErrDlgON is not called here, yet the write report is still expected.
    TQvIniFile ini;
    ini.SetTop(QStringLiteral("Pelorix8"));
    ini.Add(QStringLiteral("k"), qint32(1));
    EXPECT_FALSE(ini.Save(Path(QStringLiteral("ro.ini")), true));
    // Save itself opens no box; its report waits for ShowIniReports.
    EXPECT_TRUE(fUi.fBoxes.empty());
    ShowIniReports(ini);
    ASSERT_EQ(fUi.fBoxes.size(), 1u);
    EXPECT_EQ(fUi.fBoxes[0].fKind, TRecordedBox::TKind::Message);
    EXPECT_EQ(fUi.fBoxes[0].fText, QStringLiteral("TQvIniFile(): 書き込み禁止"));
}

} // namespace
