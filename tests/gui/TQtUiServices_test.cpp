// The desktop UI services: the Escape key as the application sees it, the clock, the message boxes
// and the shared file dialogs.
#include "platform/qt/TQtFileDialogs.h"
#include "platform/qt/TQtUiServices.h"
#include "support/TTempDir.h"
#include "support/gui/TWhenShown.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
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

TEST(TQtUiServicesTest, EscapeCountsOverAMainWindowUnlessAMenuADialogOrAPopupTakesIt)
{
    QMainWindow window;
    QMenu* menu = window.menuBar()->addMenu(QStringLiteral("File"));
    menu->addAction(QStringLiteral("Run"));
    auto* box = new QLineEdit(&window);
    window.setCentralWidget(box);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TQtUiServices services;

    // A child that has no use for Escape hands it up to the window.
    QTest::keyPress(box, Qt::Key_Escape);
    EXPECT_TRUE(services.EscapeHeld());
    QTest::keyRelease(box, Qt::Key_Escape);
    EXPECT_FALSE(services.EscapeHeld());

    // An open menu takes Escape to close itself.
    menu->popup(window.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::keyPress(menu, Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(services.EscapeHeld());
    QTest::keyRelease(&window, Qt::Key_Escape);

    // So does a dialog, and a popup of any other kind.
    QDialog dialog(&window);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyPress(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(services.EscapeHeld());
    QWidget popup(&window, Qt::Popup);
    popup.show();
    QTest::keyPress(&popup, Qt::Key_Escape);
    EXPECT_FALSE(services.EscapeHeld());
    popup.hide();

    // A part of the window that takes Escape for itself (the menu bar left in keyboard mode by a
    // menu just closed) does not keep it from stopping a run; a repeated press counts too, so a
    // key held on after closing a menu is held.
    struct TTaker : QWidget {
        using QWidget::QWidget;
        void keyPressEvent(QKeyEvent* event) override { event->accept(); }
    } taker(&window);
    QTest::keyPress(&taker, Qt::Key_Escape);
    EXPECT_TRUE(services.EscapeHeld());
    QTest::keyRelease(&taker, Qt::Key_Escape);
    EXPECT_FALSE(services.EscapeHeld());
    QKeyEvent repeatPress(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&window, &repeatPress);
    EXPECT_TRUE(services.EscapeHeld());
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
    bool yes = true;
    const TCase cases[] = {
        {"message", [&] { services.ShowMessage(QStringLiteral("one\rtwo")); }, QMessageBox::NoIcon, QMessageBox::Ok},
        {"error", [&] { services.ShowError(QStringLiteral("one\rtwo")); }, QMessageBox::Critical, QMessageBox::Ok},
        {"information", [&] { services.ShowInformation(QStringLiteral("one\rtwo")); }, QMessageBox::Information,
         QMessageBox::Ok},
        {"system error", [&] { services.ShowSystemError(QStringLiteral("one\rtwo")); }, QMessageBox::Critical,
         QMessageBox::Ok},
        {"yes to all", [&] { answer = services.AskErrorYesToAll(QStringLiteral("one\rtwo")); }, QMessageBox::Critical,
         QMessageBox::Yes | QMessageBox::YesToAll},
        {"yes or no", [&] { yes = services.AskYesNo(QStringLiteral("one\rtwo")); }, QMessageBox::Question,
         QMessageBox::Yes | QMessageBox::No},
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
            // The button that is not the default, so the answer shows it was the one clicked.
            QAbstractButton* other = box.button(QMessageBox::YesToAll);
            if (!other)
                other = box.button(QMessageBox::No);
            (other ? other : box.buttons().constFirst())->click();
        });
        c.fShow();
        EXPECT_TRUE(seen);
    }
    EXPECT_EQ(answer, TYesToAll::YesToAll);
    EXPECT_FALSE(yes);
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

TEST_F(TQtFileDialogsTest, NameFiltersKeepTheDescriptionAndMatchEveryFileForStarDotStar)
{
    EXPECT_EQ(TQtFileDialogs::NameFilters(QStringLiteral("受信 データ (*.txt)|*.txt|すべてのファイル (*.*)|*.*")),
              QStringList({"受信 データ (*.txt) (*.txt)", "すべてのファイル (*.*) (*)"}));
    EXPECT_EQ(TQtFileDialogs::NameFilters(QStringLiteral("Text|*.txt;*.log; *.*")), QStringList({"Text (*.txt *.log *)"}));
    EXPECT_TRUE(TQtFileDialogs::NameFilters(QString()).isEmpty());
}

// The names the open dialog lists once its folder has been read.
QStringList ListedNames(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (!view)
        return {};
    QStringList names;
    if (!QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) > 0; }))
        return {};
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
        names << view->model()->index(row, 0, view->rootIndex()).data().toString();
    names.sort();
    return names;
}

TEST_F(TQtFileDialogsTest, AllFilesShowsFilesWithoutAnExtensionToo)
{
    WriteBytes("a.sys", "$01\r\n");
    WriteBytes("README", "text\n");
    WriteBytes("capture", "$01\r\n");
    QWidget owner;
    TQtFileDialogs dialogs(&owner);
    TFileDialogState state;
    state.fFilter = QStringLiteral("システム ファイル (*.sys)|*.sys|すべてのファイル (*.*)|*.*");
    state.fInitialDir = fDir.path();
    for (int index : {2, 1}) {
        SCOPED_TRACE(index);
        state.fFilterIndex = index;
        QStringList listed;
        QStringList shownFilters;
        QString shownFilter;
        WhenShown<QFileDialog>(&owner, [&](QFileDialog& dialog) {
            listed = ListedNames(dialog);
            if (auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
                for (int i = 0; i < combo->count(); ++i)
                    shownFilters << combo->itemText(i);
                shownFilter = combo->currentText();
            }
            dialog.reject();
        });
        dialogs.Execute(TFileDialogKind::Open, state);
        // The user reads the filters as they were written.
        EXPECT_EQ(shownFilters, QStringList({"システム ファイル (*.sys)", "すべてのファイル (*.*)"}));
        EXPECT_EQ(shownFilter, shownFilters.value(index - 1));
        EXPECT_EQ(listed, index == 2 ? QStringList({"README", "a.sys", "capture"}) : QStringList({"a.sys"}));
    }

    // A file without an extension picked under "all files" comes back as it is, with the selection.
    state.fFilterIndex = 2;
    WhenShown<QFileDialog>(&owner, [&](QFileDialog& dialog) {
        // Typed, as selectFile() leaves a name box that has the focus alone.
        dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("capture"));
        static_cast<QDialog&>(dialog).accept();
    });
    ASSERT_TRUE(dialogs.Execute(TFileDialogKind::Open, state));
    EXPECT_EQ(state.fFileName, Path("capture"));
    EXPECT_EQ(state.fFilterIndex, 2);
}

TEST_F(TQtFileDialogsTest, AnEmptyProposedNameClearsWhatTheLastUseLeft)
{
    WriteBytes("m.mac", "*** macro ***\r\n");
    WriteBytes("c.sys", "$01\r\n");
    QWidget owner;
    TQtFileDialogs dialogs(&owner);
    TFileDialogState state;
    state.fFilter = QStringLiteral("システム ファイル (*.mac)|*.mac|すべてのファイル (*.*)|*.*");
    state.fInitialDir = fDir.path();
    WhenShown<QFileDialog>(&owner, [&](QFileDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("m.mac"));
        static_cast<QDialog&>(dialog).accept();
    });
    ASSERT_TRUE(dialogs.Execute(TFileDialogKind::Open, state));
    ASSERT_EQ(state.fFileName, Path("m.mac"));

    // The next use proposes no name: Enter right away opens nothing.
    state.fFilter = QStringLiteral("システム ファイル (*.sys)|*.sys|すべてのファイル (*.*)|*.*");
    state.fFileName.clear();
    bool seen = false;
    WhenShown<QFileDialog>(&owner, [&](QFileDialog& dialog) {
        seen = true;
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QString());
        EXPECT_TRUE(dialog.selectedFiles().isEmpty()) << dialog.selectedFiles().join(' ').toStdString();
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        dialog.reject();
    });
    EXPECT_FALSE(dialogs.Execute(TFileDialogKind::Open, state));
    EXPECT_TRUE(seen);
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
        auto* filters = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(filters, nullptr);
        EXPECT_EQ(filters->currentText(), QStringLiteral("すべてのファイル (*.*)"));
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
