// The desktop UI services: the Escape key as the application sees it, the clock, the message boxes
// and the shared file dialogs.
#include "platform/qt/TQtFileDialogs.h"
#include "platform/qt/TQtUiServices.h"
#include "support/TTempDir.h"
#include "support/gui/TWhenShown.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <functional>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

TEST(TQtUiServicesTest, InstallsItselfAndTracksEscapeIgnoringAutoRepeat)
{
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TUiServices* const before = &UiServices();
    {
        TQtUiServices services;
        EXPECT_EQ(&UiServices(), &services);
        EXPECT_FALSE(services.EscapeHeld());
        QTest::keyPress(&window, Qt::Key_Escape);
        EXPECT_TRUE(services.EscapeHeld());
        // A repeated release while the key stays down says nothing about the key.
        QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&window, &repeatRelease);
        EXPECT_TRUE(services.EscapeHeld());
        QTest::keyRelease(&window, Qt::Key_A);
        EXPECT_TRUE(services.EscapeHeld());
        QTest::keyRelease(&window, Qt::Key_Escape);
        EXPECT_FALSE(services.EscapeHeld());
    }
    EXPECT_EQ(&UiServices(), before);
}

TEST(TQtUiServicesTest, TickCountIsMonotonicMilliseconds)
{
    TQtUiServices services;
    const quint32 first = services.TickCount();
    QTest::qWait(20);
    const quint32 second = services.TickCount();
    EXPECT_GE(second - first, 20u);
    EXPECT_LT(second - first, 10000u);
}

TEST(TQtUiServicesTest, BoxesCarryTheCaptionTextAndButtons)
{
    TQtUiServices services;
    QWidget owner;
    struct TCase {
        const char* fName;
        std::function<void()> fShow;
        QMessageBox::Icon fIcon;
        QMessageBox::StandardButtons fButtons;
    };
    TYesToAll answer = TYesToAll::Yes;
    const TCase cases[] = {
        {"message", [&] { services.ShowMessage(QStringLiteral("one\rtwo")); }, QMessageBox::NoIcon, QMessageBox::Ok},
        {"error", [&] { services.ShowError(QStringLiteral("one\rtwo")); }, QMessageBox::Critical, QMessageBox::Ok},
        {"information", [&] { services.ShowInformation(QStringLiteral("one\rtwo")); }, QMessageBox::Information,
         QMessageBox::Ok},
        {"system error", [&] { services.ShowSystemError(QStringLiteral("one\rtwo")); }, QMessageBox::Critical,
         QMessageBox::Ok},
        {"yes to all", [&] { answer = services.AskErrorYesToAll(QStringLiteral("one\rtwo")); }, QMessageBox::Critical,
         QMessageBox::Yes | QMessageBox::YesToAll},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fName);
        bool seen = false;
        WhenShown<QMessageBox>(&owner, [&](QMessageBox& box) {
            seen = true;
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Pelorix8"));
            EXPECT_EQ(box.text(), QStringLiteral("one\ntwo"));
            EXPECT_EQ(box.icon(), c.fIcon);
            EXPECT_EQ(box.standardButtons(), c.fButtons);
            QAbstractButton* last = box.button(QMessageBox::YesToAll);
            (last ? last : box.buttons().constFirst())->click();
        });
        c.fShow();
        EXPECT_TRUE(seen);
    }
    EXPECT_EQ(answer, TYesToAll::YesToAll);
}

// The tests' watch on a dialog fails a test instead of leaving it hanging on a modal dialog until the
// test run's time-out: when another dialog shows than the one expected, and when the dialog it acted
// on stays open. Either way the dialog is closed, so the box returns and the test goes on.
TEST(WhenShownTest, FailsAndClosesTheDialogInsteadOfWaitingForever)
{
    TQtUiServices services;
    QWidget owner;
    EXPECT_NONFATAL_FAILURE(
        {
            WhenShown<QFileDialog>(&owner, [](QFileDialog& dialog) { dialog.reject(); }, std::chrono::milliseconds(100));
            services.ShowMessage(QStringLiteral("not a file dialog"));
        },
        "no QFileDialog showed within 100 ms; QMessageBox \"Pelorix8\" showed instead and is closed");
    EXPECT_NONFATAL_FAILURE(
        {
            WhenShown<QMessageBox>(&owner, [](QMessageBox&) {}, std::chrono::milliseconds(100));
            services.ShowError(QStringLiteral("left open"));
        },
        "QMessageBox \"Pelorix8\" was still open 100 ms after the test acted on it, and is closed");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

class TQtFileDialogsTest : public TTempDirTest {};

TEST_F(TQtFileDialogsTest, NameFiltersShowEachPairOnce)
{
    EXPECT_EQ(TQtFileDialogs::NameFilters(QStringLiteral("受信 データ (*.txt)|*.txt|すべてのファイル (*.*)|*.*")),
              QStringList({"受信 データ (*.txt)", "すべてのファイル (*.*)"}));
    EXPECT_EQ(TQtFileDialogs::NameFilters(QStringLiteral("Text|*.txt;*.log")), QStringList({"Text (*.txt;*.log)"}));
    EXPECT_TRUE(TQtFileDialogs::NameFilters(QString()).isEmpty());
}

TEST_F(TQtFileDialogsTest, SaveDialogTakesTheSetUpAndGivesBackPathAndFilter)
{
    QWidget owner;
    TQtFileDialogs dialogs(&owner);
    TFileDialogState state;
    state.fTitle = QStringLiteral("保存  システム データ");
    state.fDefaultExt = QStringLiteral("sys");
    state.fFilter = QStringLiteral("システム ファイル (*.sys)|*.sys|すべてのファイル (*.*)|*.*");
    state.fFilterIndex = 2;
    state.fInitialDir = fDir.path() + QLatin1Char('/');
    state.fFileName = QStringLiteral("proposed.sys");
    bool seen = false;
    WhenShown<QFileDialog>(&owner, [&](QFileDialog& dialog) {
        seen = true;
        EXPECT_EQ(dialog.windowTitle(), state.fTitle);
        EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("sys"));
        EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("すべてのファイル (*.*)"));
        EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(fDir.path()).canonicalPath());
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QStringLiteral("proposed.sys"));
        name->setText(QStringLiteral("typed"));
        static_cast<QDialog&>(dialog).accept();
    });
    ASSERT_TRUE(dialogs.Execute(TFileDialogKind::Save, state));
    EXPECT_TRUE(seen);
    EXPECT_EQ(QFileInfo(state.fFileName).fileName(), QStringLiteral("typed.sys"));
    EXPECT_EQ(QFileInfo(state.fFileName).dir().canonicalPath(), QDir(fDir.path()).canonicalPath());
    EXPECT_EQ(state.fFilterIndex, 2);

    // A proposed name with its folder opens in that folder, whatever the initial folder says; a
    // cancelled dialog leaves the state as it was.
    const TFileDialogState before = state;
    state.fInitialDir = QStringLiteral("/");
    WhenShown<QFileDialog>(&owner, [&](QFileDialog& dialog) {
        EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(fDir.path()).canonicalPath());
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QStringLiteral("typed.sys"));
        dialog.reject();
    });
    EXPECT_FALSE(dialogs.Execute(TFileDialogKind::Save, state));
    EXPECT_EQ(state.fFileName, before.fFileName);
}
