// The live log during a run, used as a user uses it: scrolled with the keys and the wheel, selected
// and copied, while records go on arriving; read-only until the run has ended, editable after it.
// Every key goes through the window system, as a real key does.
#include "gui/MainFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QWheelEvent>
#include <QWindow>
#include <functional>

namespace {

// One notch of the mouse wheel over the log, away from the user: the text moves down.
void WheelUp(TLogArea& view)
{
    const QPointF at(view.viewport()->rect().center());
    QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
}

} // namespace

class TMainRunLogTest : public TMainWindowTest {
protected:
    // A run on a bus that never goes quiet, with the log taller than a page and the user's click in it.
    TLogArea& RunAndClickIntoTheLog(TForm1& form)
    {
        EndlessAdapter();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        TLogArea& view = *form.Memo1->View();
        form.Menu_File_Run->trigger();
        WaitForRunStart(form);
        EXPECT_TRUE(WaitForLogLines(form, 3 * view.PageLines()));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.viewport()->rect().center());
        EXPECT_TRUE(view.hasFocus());
        return view;
    }

    // Waits until `more` lines have come since now (drawn in the log).
    bool WaitForMoreLines(TForm1& form, qint64 more)
    {
        return WaitForLogLines(form, form.Memo1->View()->LineCount() + more);
    }

    void StopTheRun(TForm1& form)
    {
        form.Menu_File_Stop->trigger();
        WaitForRunEnd(form);
    }
};

TEST_F(TMainRunLogTest, ScrolledAwayDuringARunTheLogStaysThereAndCtrlEndFollowsTheEndAgain)
{
    TForm1& form = Form();
    TLogArea& view = RunAndClickIntoTheLog(form);
    ASSERT_TRUE(form.RunInProgress());
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Page Up", [&] { Type(form, Qt::Key_PageUp); }},
        {"the wheel", [&] { WheelUp(view); }},
    };
    for (const auto& [name, scrollAway] : ways) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(WaitForMoreLines(form, 20));
        ASSERT_TRUE(view.AtEnd()) << "left alone, the log follows its end";
        scrollAway();
        EXPECT_FALSE(view.AtEnd());
        const qint64 top = view.TopLine();
        ASSERT_TRUE(WaitForMoreLines(form, 100));
        EXPECT_EQ(view.TopLine(), top) << "records arrived and moved the log the user scrolled away";
        EXPECT_FALSE(view.AtEnd());

        Type(form, Qt::Key_End, Qt::ControlModifier);
        EXPECT_TRUE(view.AtEnd());
        ASSERT_TRUE(WaitForMoreLines(form, 100));
        EXPECT_TRUE(view.AtEnd()) << "back at the end, the log follows it again";
        EXPECT_GT(view.TopLine(), top + 100);
    }
    EXPECT_TRUE(form.RunInProgress());
    StopTheRun(form);
    EXPECT_TRUE(fUi.fBoxes.empty()) << fUi.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(TMainRunLogTest, DuringARunCtrlAAndCtrlCCopyTheLogAsItIsThen)
{
    TForm1& form = Form();
    TLogArea& view = RunAndClickIntoTheLog(form);
    QApplication::clipboard()->clear();
    Type(form, Qt::Key_A, Qt::ControlModifier);
    Type(form, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(form.RunInProgress());

    const QStringList copied = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    ASSERT_GE(copied.size(), 3 * view.PageLines());
    EXPECT_EQ(copied.mid(0, 3), QStringList({"[ESC]キーを押すと停止します。", "<< START >>", ""}));
    // The lines of the log as they stood, the records' lines among them; the log has grown since.
    EXPECT_GT(view.LineCount(), 3);
    for (qsizetype i = 0; i + 1 < copied.size(); ++i)
        ASSERT_EQ(copied[i], view.LineText(i)) << "line " << i;
    StopTheRun(form);
}

TEST_F(TMainRunLogTest, NoKeyEditsTheLogDuringARunAndTypingEditsItAfterTheRun)
{
    TForm1& form = Form();
    TLogArea& view = RunAndClickIntoTheLog(form);
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_X, Qt::NoModifier},      {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Backspace, Qt::NoModifier},
        {Qt::Key_Delete, Qt::NoModifier}, {Qt::Key_V, Qt::ControlModifier}, {Qt::Key_X, Qt::ControlModifier},
    };
    for (const auto& [key, modifiers] : keys) {
        SCOPED_TRACE(QKeySequence(key | modifiers).toString().toStdString());
        Type(form, key, modifiers);
        EXPECT_FALSE(form.Memo1->IsEditing());
        EXPECT_EQ(view.LineText(0), QStringLiteral("[ESC]キーを押すと停止します。"));
    }
    // Nor text from an input method.
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("あ"));
    QApplication::sendEvent(&view, &composed);
    EXPECT_FALSE(form.Memo1->IsEditing());
    EXPECT_TRUE(form.RunInProgress());
    EXPECT_TRUE(fUi.fBoxes.empty()) << fUi.Texts().join(QLatin1Char('|')).toStdString();

    StopTheRun(form);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.viewport()->rect().center());
    Type(form, Qt::Key_Home, Qt::ControlModifier);
    Type(form, Qt::Key_X);
    ASSERT_TRUE(form.Memo1->IsEditing());
    EXPECT_TRUE(LogLines().constFirst().startsWith(QStringLiteral("x[ESC]"))) << LogLines().constFirst().toStdString();
    EXPECT_EQ(LogLines().constLast(), QStringLiteral("<< Stop >>"));
}
