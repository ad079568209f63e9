// Logic-analyser recordings (sigrok sessions) in the window: opened from the menu and by a drop,
// failures shown without touching the capture, and the channel mapping asked for and remembered.
#include "MainFixture.h"

#include "app/Main_v001_Texts.h"
#include "capture/TQvGpibMon_v001.h"
#include "dialogs/ChannelMap_v001.h"
#include "support/TCaptureRecords.h"
#include "support/sigrok/TSigrokWriter.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>

using namespace MainTexts;

namespace {

// Runs `act` on the modal dialog of type T as soon as it shows. The timer belongs to `owner`.
template <typename T>
void WhenShown(QObject* owner, std::function<void(T&)> act)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            act(*dialog);
        }
    });
    timer->start();
}

} // namespace

class TMainImportTest : public TMainWindowTest {
protected:
    // The simple log a system data file of the same capture shows.
    QStringList SimpleLogOf(const QString& sysName)
    {
        TQvGpibMon store;
        EXPECT_EQ(store.LoadSys(TestDataPath(sysName)).fCode, TLoadSys::Loaded);
        QStringList lines;
        for (qint64 i = 0; i < store.GetCountI(); ++i)
            lines << store.PrnLogQuick(i);
        return lines;
    }

    // "VOLT 1.5" sent to address 10, recorded with the analyser's channel names D0..D15.
    QString AnalyserNamedSession()
    {
        const QString path = Path(QStringLiteral("analyser.sr"));
        QString error;
        EXPECT_TRUE(TSigrokWriter::WriteAnalyserNamedSession(path, &error)) << error.toStdString();
        return path;
    }
};

TEST_F(TMainImportTest, OpensARecordingFromTheMenuAndByADrop)
{
    TForm1& form = Form();
    const QString sr = CopyCapture(QStringLiteral("hp33120a-idn.sr"));
    fDialogs.fAnswers.push_back({sr});
    form.Menu_Open_System->trigger();
    EXPECT_EQ(fDialogs.fShown.back().fState.fFilter, kFilter_Open_System);
    EXPECT_EQ(form.Capture().Read()->GetCountI(), 6);
    EXPECT_EQ(form.Capture().Read()->TimeBase(), TQvGpibMon::TTimeBase::Recording);
    EXPECT_EQ(LogLines(), SimpleLogOf(QStringLiteral("hp33120a-idn.sys")));
    EXPECT_COLUMN(form, TColumn::AfterRun);
    EXPECT_EQ(form.fSaveFPath_SYS, fDir.path() + QLatin1Char('/'));

    // A drop on the log box replaces it by another recording; a later .sys drop works as ever.
    Drop(form.Memo1->viewport(), {CopyCapture(QStringLiteral("hp1631d-id.sr"))});
    EXPECT_EQ(LogLines(), SimpleLogOf(QStringLiteral("hp1631d-id.sys")));
    Drop(&form, {CopyCapture(QStringLiteral("keithley2015-idn.sys"))});
    EXPECT_EQ(LogLines(), SimpleLogOf(QStringLiteral("keithley2015-idn.sys")));
    EXPECT_EQ(form.Capture().Read()->TimeBase(), TQvGpibMon::TTimeBase::None);
    EXPECT_TRUE(fUi.fBoxes.empty()) << fUi.Texts().join('\n').toStdString();
}

TEST_F(TMainImportTest, AFailedRecordingShowsWhyAndKeepsTheCapture)
{
    TForm1& form = Form();
    Drop(&form, {CopyCapture(QStringLiteral("hp1631d-id.sys"))});
    const QStringList before = LogLines();
    WriteBytes(QStringLiteral("bad.sr"), "not a recording");
    Drop(&form, {Path(QStringLiteral("bad.sr"))});
    ASSERT_EQ(fUi.fBoxes.size(), 1u);
    EXPECT_EQ(fUi.fBoxes[0].fKind, TRecordedBox::TKind::Error);
    EXPECT_TRUE(fUi.fBoxes[0].fText.startsWith(QStringLiteral("sigrok のセッション ファイル (.sr) と異なるので読み込みを中止しました")))
        << fUi.fBoxes[0].fText.toStdString();
    EXPECT_TRUE(fUi.fBoxes[0].fText.contains(Path(QStringLiteral("bad.sr"))));
    EXPECT_EQ(form.Capture().Read()->GetCountI(), 5);
    EXPECT_EQ(LogLines(), before);

    // A recording the system will not open is the system's refusal: the standard error box with
    // the file first, as for every file-system failure.
    ASSERT_TRUE(QDir(Path(QString())).mkdir(QStringLiteral("folder.sr")));
    Drop(&form, {Path(QStringLiteral("folder.sr"))});
    ASSERT_EQ(fUi.fBoxes.size(), 2u);
    EXPECT_EQ(fUi.fBoxes[1].fKind, TRecordedBox::TKind::SystemError);
    EXPECT_EQ(fUi.fBoxes[1].fText, Path(QStringLiteral("folder.sr")) + QStringLiteral(": ファイルを開けませんでした\n(Is a directory)"));
    EXPECT_EQ(LogLines(), before);
}

TEST_F(TMainImportTest, ChannelsAreAskedForOnceAndRemembered)
{
    const QString session = AnalyserNamedSession();
    TForm1& form = Form();
    bool okAtFirst = true;
    QString problem;
    WhenShown<TChannelMapDialog>(&form, [&](TChannelMapDialog& dialog) {
        okAtFirst = dialog.Button_OK->isEnabled();
        problem = dialog.Label_Problem->text();
        // Line i was recorded on channel Di, the (i+1)-th entry after "(なし)".
        for (int i = 0; i < kGpibLineCount; ++i)
            dialog.ComboBox_Line[static_cast<size_t>(i)]->setCurrentIndex(i + 1);
        EXPECT_TRUE(dialog.Button_OK->isEnabled());
        dialog.Button_OK->click();
    });
    Drop(&form, {session});
    EXPECT_FALSE(okAtFirst);
    EXPECT_TRUE(problem.startsWith(QStringLiteral("チャネルを選んでいない信号線: DIO1、DIO2"))) << problem.toStdString();
    EXPECT_EQ(LogLines(), (QStringList{"* UNL LSN(10) TKA(0)", "VOLT 1.5[CR][LF]"}));
    EXPECT_TRUE(fUi.fBoxes.empty()) << fUi.Texts().join('\n').toStdString();
    const QString mapping = QStringLiteral("DIO1=D0,DIO2=D1,DIO3=D2,DIO4=D3,DIO5=D4,DIO6=D5,DIO7=D6,DIO8=D7,"
                                           "EOI=D8,DAV=D9,NRFD=D10,NDAC=D11,IFC=D12,SRQ=D13,ATN=D14,REN=D15");
    EXPECT_EQ(form.fSigrokChannels, mapping);

    // The mapping is kept after every other setting, and the next window offers it again; cancelling
    // there leaves the capture as it is.
    form.Memo2->setPlainText(QStringLiteral("*IDN?"));
    ASSERT_TRUE(form.close());
    const QString ini = QString::fromUtf8(ReadBytes(QStringLiteral("Pelorix8.ini")));
    EXPECT_TRUE(ini.contains(QStringLiteral("TxMacro, \"*IDN?\"\r\nfSigrokChannels \"") + mapping + QStringLiteral("\"\r\n!===== end")))
        << ini.toStdString();
    fForm.reset();

    TForm1& again = Form();
    Drop(&again, {CopyCapture(QStringLiteral("hp1631d-id.sys"))});
    QStringList preselected;
    WhenShown<TChannelMapDialog>(&again, [&](TChannelMapDialog& dialog) {
        for (QComboBox* box : dialog.ComboBox_Line)
            preselected << box->currentText();
        dialog.reject();
    });
    Drop(&again, {session});
    EXPECT_EQ(preselected.size(), kGpibLineCount);
    EXPECT_EQ(preselected.value(0), QStringLiteral("D0"));
    EXPECT_EQ(preselected.value(15), QStringLiteral("D15"));
    EXPECT_EQ(again.Capture().Read()->GetCountI(), 5);
    EXPECT_TRUE(fUi.fBoxes.empty()) << fUi.Texts().join('\n').toStdString();
}
