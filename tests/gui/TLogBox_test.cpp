// The log box over log views of any size, driven by real key, mouse and wheel events: scrolling,
// selecting, copying, finding, following a growing log, and turning into an editable document.
#include "controls/TLogBox.h"
#include "controls/TLogFindBar.h"
#include "controls/TLogArea.h"
#include "platform/TAnsiText.h"
#include "support/TRecordingUiServices.h"
#include "support/TTempDir.h"
#include "lines/TLogTextLines.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// `count` lines "line 0" ... without building any of them.
class TNumberedLines : public TLogLines {
public:
    explicit TNumberedLines(qint64 count) : fCount(count) {}
    qint64 Count() const override { return fCount; }
    QString Line(qint64 index) const override
    {
        return index >= 0 && index < fCount ? QStringLiteral("line %1").arg(index) : QString();
    }
    void Grow(qint64 lines) { fCount += lines; }

private:
    qint64 fCount;
};

class TLogBoxTest : public TTempDirTest {
protected:
    void SetUp() override
    {
        // The window's font: fixed-width, as the layout of very long lines counts on.
        QFont font(QStringLiteral("DejaVu Sans Mono"), 10);
        font.setStyleHint(QFont::Monospace);
        fBox.SetTextFont(font);
        fBox.resize(500, 300);
        fBox.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fBox));
        fBox.View()->setFocus();
    }

    TLogArea& View() { return *fBox.View(); }
    QWidget* Area() { return fBox.View()->viewport(); }

    void Show(QStringList lines) { fBox.ShowLines(std::make_shared<TLogTextLines>(std::move(lines))); }

    // The point of character `column` of `line`, which must be in sight.
    QPoint PointOf(qint64 line, int column)
    {
        const int height = View().LineHeight();
        const int margin = TLogArea::kMargin;
        const int x = margin + QFontMetrics(View().font()).horizontalAdvance(View().LineText(line).left(column));
        return {x, margin + static_cast<int>(line - View().TopLine()) * height + height / 2};
    }

    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(&View(), Qt::Key(key), modifiers); }

    TRecordingUiServices fUi;
    TLogBox fBox;
};

TEST_F(TLogBoxTest, ScrollsByLinesWithBarWheelAndKeys)
{
    fBox.ShowLines(std::make_shared<TNumberedLines>(30'000'000));
    const int page = View().PageLines();
    QScrollBar* bar = View().verticalScrollBar();
    // One more line than the log: the empty one after the last line end.
    EXPECT_EQ(bar->maximum(), 30'000'001 - page);
    EXPECT_EQ(bar->pageStep(), page);

    bar->setValue(15'000'000);
    EXPECT_EQ(View().TopLine(), 15'000'000);
    EXPECT_EQ(View().LineText(15'000'000), QStringLiteral("line 15000000"));

    QWheelEvent wheel(QPointF(10, 10), Area()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Area(), &wheel);
    EXPECT_EQ(View().TopLine(), 15'000'000 + QApplication::wheelScrollLines());

    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(View().Cursor(), (TLogPos{30'000'000, 0}));
    EXPECT_TRUE(View().AtEnd());
    Key(Qt::Key_PageUp);
    EXPECT_EQ(View().Cursor().fLine, 30'000'000 - page);
    EXPECT_EQ(View().TopLine(), 30'000'001 - 2 * page);
    Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(View().TopLine(), 0);
    Key(Qt::Key_Down);
    Key(Qt::Key_Right);
    EXPECT_EQ(View().Cursor(), (TLogPos{1, 1}));
}

TEST_F(TLogBoxTest, SelectsWithMouseAndKeysAndCopies)
{
    Show({"alpha beta", "gamma", "delta epsilon"});
    QTest::mousePress(Area(), Qt::LeftButton, Qt::NoModifier, PointOf(0, 6));
    QTest::mouseMove(Area(), PointOf(2, 5));
    QTest::mouseRelease(Area(), Qt::LeftButton, Qt::NoModifier, PointOf(2, 5));
    EXPECT_EQ(View().SelectedText(100), QStringLiteral("beta\ngamma\ndelta"));
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("beta\ngamma\ndelta"));

    // Shift+click extends from the anchor; a double click takes a word.
    QTest::mouseClick(Area(), Qt::LeftButton, Qt::ShiftModifier, PointOf(1, 2));
    EXPECT_EQ(View().SelectedText(100), QStringLiteral("beta\nga"));
    QTest::mouseDClick(Area(), Qt::LeftButton, Qt::NoModifier, PointOf(2, 8));
    EXPECT_EQ(View().SelectedText(100), QStringLiteral("epsilon"));

    // Keys: Shift extends, without it the selection goes.
    Key(Qt::Key_Home, Qt::ControlModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(View().SelectedText(100), QStringLiteral("alpha beta\ngamma"));
    Key(Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(View().SelectedText(100), QStringLiteral("alpha beta\ngamma\n"));
    Key(Qt::Key_Left);
    EXPECT_FALSE(View().HasSelection());

    // Select all takes the whole text, each line followed by its line end.
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("alpha beta\ngamma\ndelta epsilon\n"));
    EXPECT_EQ(QApplication::clipboard()->text(), fBox.toPlainText());
    EXPECT_TRUE(fUi.fBoxes.empty());
}

TEST_F(TLogBoxTest, ACopyTooLargeForTheClipboardIsRefusedWithAWord)
{
    fBox.ShowLines(std::make_shared<TNumberedLines>(1000));
    View().SetMaxCopyChars(5000);
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(fUi.fBoxes.size(), 1u);
    EXPECT_EQ(fUi.fBoxes[0].fKind, TRecordedBox::TKind::Information);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    // A part that fits is copied.
    View().SetSelection({10, 0}, {20, 0});
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("line 10\nline 11\n")));
    EXPECT_EQ(fUi.fBoxes.size(), 1u);
}

TEST_F(TLogBoxTest, FindBarFindsNextAndPreviousWrapsAndMindsCase)
{
    Show({"Stop here", "nothing", "stop there", "the end"});
    QTest::keyClick(&View(), Qt::Key_F, Qt::ControlModifier);
    TLogFindBar* bar = fBox.FindBar();
    ASSERT_TRUE(bar->isVisible());
    ASSERT_TRUE(bar->Edit()->hasFocus());
    QTest::keyClicks(bar->Edit(), QStringLiteral("stop"));
    QTest::keyClick(bar->Edit(), Qt::Key_Return);
    EXPECT_EQ(View().SelectionStart(), (TLogPos{0, 0}));
    EXPECT_EQ(View().SelectedText(100), QStringLiteral("Stop"));
    QTest::keyClick(bar->Edit(), Qt::Key_Return);
    EXPECT_EQ(View().SelectionStart(), (TLogPos{2, 0}));
    EXPECT_TRUE(bar->ResultText().isEmpty());
    // On over the end, from the top again, and said so.
    QTest::keyClick(bar->Edit(), Qt::Key_Return);
    EXPECT_EQ(View().SelectionStart(), (TLogPos{0, 0}));
    EXPECT_FALSE(bar->ResultText().isEmpty());
    // Backward with Shift+Enter, over the start to the end.
    QTest::keyClick(bar->Edit(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(View().SelectionStart(), (TLogPos{2, 0}));
    // With letter case minded only the lower-case one is found, from F3 in the log.
    bar->SetCaseSensitive(true);
    View().setFocus();
    QTest::keyClick(&View(), Qt::Key_F3);
    EXPECT_EQ(View().SelectionStart(), (TLogPos{2, 0}));
    EXPECT_FALSE(bar->ResultText().isEmpty());
    bar->SetText(QStringLiteral("absent"));
    EXPECT_FALSE(fBox.FindNext(true));
    EXPECT_EQ(View().SelectionStart(), (TLogPos{2, 0}));
    // Escape closes the bar and gives the focus back to the log.
    QTest::keyClick(bar->Edit(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(TLogBoxTest, FollowsTheEndOfAGrowingLogUntilTheUserScrollsAway)
{
    auto lines = std::make_shared<TNumberedLines>(10);
    fBox.ShowLines(lines);
    lines->Grow(1000);
    fBox.LinesAppended();
    EXPECT_TRUE(View().AtEnd());
    EXPECT_EQ(View().TopLine(), 1011 - View().PageLines());
    Key(Qt::Key_PageUp);
    Key(Qt::Key_PageUp);
    const qint64 away = View().TopLine();
    lines->Grow(1000);
    fBox.LinesAppended();
    EXPECT_EQ(View().TopLine(), away);
    EXPECT_EQ(View().verticalScrollBar()->maximum(), 2011 - View().PageLines());
    // Back at the end, it follows again.
    View().verticalScrollBar()->setValue(View().verticalScrollBar()->maximum());
    lines->Grow(5);
    fBox.LinesAppended();
    EXPECT_TRUE(View().AtEnd());
    EXPECT_EQ(View().LineText(2014), QStringLiteral("line 2014"));
}

TEST_F(TLogBoxTest, LongLinesScrollSideways)
{
    const QString longLine = QString(20000, QLatin1Char('x')) + QStringLiteral("END");
    Show({"short", longLine});
    QScrollBar* bar = View().horizontalScrollBar();
    EXPECT_GT(bar->maximum(), 1000);
    Key(Qt::Key_Down);
    Key(Qt::Key_End);
    EXPECT_EQ(View().Cursor(), (TLogPos{1, longLine.size()}));
    EXPECT_GT(bar->value(), bar->maximum() - Area()->width());
    // Clicking near the end of the long line lands on its last characters.
    Key(Qt::Key_Left, Qt::ShiftModifier);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(View().SelectedText(100), QStringLiteral("END"));
}

TEST_F(TLogBoxTest, TypingTurnsASmallLogIntoAnEditableDocumentInPlace)
{
    Show({"first", "second"});
    View().SetSelection({1, 3}, {1, 3});
    QTest::keyClicks(&View(), QStringLiteral("X"));
    ASSERT_TRUE(fBox.IsEditing());
    EXPECT_EQ(fBox.toPlainText(), QStringLiteral("first\nsecXond\n"));
    EXPECT_TRUE(fBox.Editor()->hasFocus());
    EXPECT_EQ(fBox.viewport(), fBox.Editor()->viewport());
    // The edited text is what is saved and found.
    fBox.FindBar()->SetText(QStringLiteral("first"));
    EXPECT_TRUE(fBox.FindNext(true));
    EXPECT_EQ(fBox.Editor()->textCursor().selectedText(), QStringLiteral("first"));
    {
        TAnsiTextWriter writer(Path(QStringLiteral("edit.txt")), TAnsiTextWriter::TMode::Replace);
        EXPECT_TRUE(fBox.WriteText(writer));
        writer.Commit();
    }
    EXPECT_EQ(ReadBytes(QStringLiteral("edit.txt")), "first\r\nsecXond\r\n");
    // A new log replaces the document.
    Show({"new"});
    EXPECT_FALSE(fBox.IsEditing());
    EXPECT_EQ(fBox.toPlainText(), QStringLiteral("new\n"));
    EXPECT_TRUE(fUi.fBoxes.empty());
}

TEST_F(TLogBoxTest, ALogTooLargeToEditSaysSoOnceAndStaysAsItIs)
{
    fBox.ShowLines(std::make_shared<TNumberedLines>(TLogBox::kEditableLines + 1));
    QTest::keyClicks(&View(), QStringLiteral("ab"));
    QTest::keyClick(&View(), Qt::Key_Backspace);
    EXPECT_FALSE(fBox.IsEditing());
    ASSERT_EQ(fUi.fBoxes.size(), 1u);
    EXPECT_EQ(fUi.fBoxes[0].fKind, TRecordedBox::TKind::Information);
    EXPECT_TRUE(fUi.fBoxes[0].fText.contains(QLocale().toString(TLogBox::kEditableLines + 1)));
    EXPECT_EQ(View().LineText(0), QStringLiteral("line 0"));
    // Moving and copying still work; a log at the limit turns.
    Key(Qt::Key_Down);
    EXPECT_EQ(View().Cursor().fLine, 1);
    fBox.ShowLines(std::make_shared<TNumberedLines>(TLogBox::kEditableLines));
    QTest::keyClick(&View(), Qt::Key_Return);
    EXPECT_TRUE(fBox.IsEditing());
    EXPECT_EQ(fBox.Editor()->document()->blockCount(), TLogBox::kEditableLines + 2);
}

TEST_F(TLogBoxTest, SavingALogWritesEveryLineWithoutBuildingTheText)
{
    fBox.ShowLines(std::make_shared<TNumberedLines>(100000));
    {
        TAnsiTextWriter writer(Path(QStringLiteral("log.txt")), TAnsiTextWriter::TMode::Replace);
        EXPECT_TRUE(fBox.WriteText(writer));
        writer.Commit();
    }
    const QByteArray saved = ReadBytes(QStringLiteral("log.txt"));
    EXPECT_TRUE(saved.startsWith("line 0\r\nline 1\r\n"));
    EXPECT_TRUE(saved.endsWith("\r\nline 99999\r\n"));
    EXPECT_EQ(saved.count('\n'), 100000);
    EXPECT_FALSE(fBox.IsEditing());
}

} // namespace
