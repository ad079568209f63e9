// A monitor run driven from the keyboard and the mouse as a user drives it: the desktop's own UI
// services, key events that go through the window system (so menus, shortcuts and the focus route
// them as they route a real key), and the states of the commands from the first moment of a run.
#include "platform/qt/TQtUiServices.h"
#include "gui/MainFixture.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWindow>

namespace {

} // namespace

class TMainRunKeysTest : public TMainWindowTest {
protected:
    // ファイル > 実行 from the keyboard.
    void RunFromKeys(TForm1& form)
    {
        Type(form, Qt::Key_F, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000));
        Type(form, Qt::Key_R);
        WaitForRunStart(form);
        ASSERT_TRUE(WaitForLogLines(form, 10));
    }

    // Holds Escape down until the run has ended (the run looks at the key between two exchanges).
    bool HoldEscapeUntilTheRunEnds(TForm1& form)
    {
        QTest::keyPress(KeyWindow(form), Qt::Key_Escape);
        const bool ended = QTest::qWaitFor([&form] { return !form.RunInProgress(); }, 10000);
        QTest::keyRelease(KeyWindow(form), Qt::Key_Escape);
        return ended;
    }
};

TEST_F(TMainRunKeysTest, HoldingEscapeStopsARunHoweverItWasStartedAndWhateverWasOpenedBefore)
{
    EndlessAdapter();
    TQtUiServices desktop;
    TForm1& form = ActiveForm();

    // Started from the keyboard, twice, each stopped with Escape.
    for (int run = 0; run < 2; ++run) {
        RunFromKeys(form);
        EXPECT_TRUE(HoldEscapeUntilTheRunEnds(form)) << "run " << run;
    }

    // The ファイル menu opened from the keyboard and closed with Escape during the run.
    RunFromKeys(form);
    Type(form, Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000));
    Type(form, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 5000));
    QTest::qWait(50);
    EXPECT_TRUE(form.RunInProgress()) << "closing a menu with Escape is no stop";
    EXPECT_TRUE(HoldEscapeUntilTheRunEnds(form));

    // The same menu opened with a click on the bar and closed with Escape.
    RunFromKeys(form);
    QMenuBar* bar = form.ActionMainMenuBar1;
    const QRect fileTitle = bar->actionGeometry(bar->actions().constFirst());
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, fileTitle.center());
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000));
    Type(form, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 5000));
    EXPECT_TRUE(HoldEscapeUntilTheRunEnds(form));

    EXPECT_EQ(LogLines().constLast(), QStringLiteral("<< Stop >>"));
    EXPECT_COLUMN(form, TColumn::AfterRun);
}

TEST_F(TMainRunKeysTest, EveryCommandButStopIsOutOfReachFromTheFirstMomentOfARun)
{
    // An adapter that takes 300 ms for every answer: the run reads the EEPROM for a while before
    // it reaches its loop.
    TSimAdapter& adapter = EndlessAdapter();
    adapter.SetLatencyMs(300);
    TForm1& form = ActiveForm();
    // Should Option open after all, its dialog is closed again, so the test cannot hang on it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start(20);

    Type(form, Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000));
    Type(form, Qt::Key_R);
    EXPECT_TRUE(form.RunInProgress());
    EXPECT_COLUMN(form, TColumn::Running);
    // ツール > オプション and ファイル > 開く > システム データ at once: both are disabled, so neither
    // opens anything nor reaches the adapter.
    // (Each Escape closes an open menu, so none of them asks the run to stop.)
    Type(form, Qt::Key_T, Qt::AltModifier);
    Type(form, Qt::Key_O);
    Type(form, Qt::Key_Escape);
    Type(form, Qt::Key_F, Qt::AltModifier);
    Type(form, Qt::Key_O);
    Type(form, Qt::Key_S);
    Type(form, Qt::Key_Escape);
    Type(form, Qt::Key_Escape);
    EXPECT_TRUE(fDialogs.fShown.empty());
    WaitForRunStart(form);
    form.Menu_File_Stop->trigger();
    WaitForRunEnd(form);
    // The run's own reading of the settings is the only one.
    int settingsReads = 0;
    for (const TSimExchange& exchange : adapter.Exchanges())
        settingsReads += !exchange.fRequest.isEmpty() && quint8(exchange.fRequest.at(0)) == 0x38;
    EXPECT_EQ(settingsReads, 1);
    EXPECT_COLUMN(form, TColumn::AfterRun);
}
