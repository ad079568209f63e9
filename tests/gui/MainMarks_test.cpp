// Marks in the real main window, through keys as a user gives them: Ctrl+M on a record in one view
// shows in every view, F2 and Shift+F2 go round the marks, the status bar tells the selection's
// times, and the list of marks goes to the record of a row.
#include "MainFixture.h"

#include "app/Main_v001_Status.h"
#include "controls/TBusModels.h"
#include "controls/TBusView.h"
#include "controls/TMarkStyle.h"
#include "controls/TTimelineStrip.h"
#include "dialogs/TMarkListDialog.h"
#include "dialogs/TTriggerDialog.h"
#include "lines/TLogLines.h"

#include <QLabel>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QLineEdit>
#include <QSpinBox>
#include <QPushButton>

namespace {

// 表示 > the command of access key `key`.
void ViewMenuKey(TForm1& form, Qt::Key key)
{
    Type(form, Qt::Key_V, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000));
    Type(form, key);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 5000));
}

// Whether the log box draws the mark's bar beside line `line` (which must be in sight).
bool BarDrawn(TForm1& form, qint64 line)
{
    TLogArea* view = form.Memo1->View();
    const QImage image = view->viewport()->grab().toImage();
    const int y = TLogArea::kMargin + int(line - view->TopLine()) * view->LineHeight() + view->LineHeight() / 2;
    return image.pixelColor(1, y) == QColor(MarkStyle::kColor);
}

std::vector<qint64> Marks(TForm1& form)
{
    std::vector<qint64> records;
    for (const TRecordMark& mark : form.Capture().Read()->Marks().All())
        records.push_back(mark.fRecord);
    return records;
}

qint64 CursorLine(TForm1& form)
{
    return form.Memo1->View()->Cursor().fLine;
}

QString SelectionText(TForm1& form)
{
    return form.StatusBar1->SelectionLabel()->text();
}

} // namespace

class TMainMarksTest : public TMainWindowTest {};

TEST_F(TMainMarksTest, AMarkSetInOneViewShowsInEveryViewAndTheKeysGoRoundTheMarks)
{
    // A run's capture, so its records carry times: 6 records, of 3, 7, 5, 30, 7 and 2 bytes.
    AdapterFromFile(QStringLiteral("hp33120a-idn.sys"));
    TForm1& form = ActiveForm();
    RunToEnd(form);
    ASSERT_EQ(form.Capture().Read()->GetCountI(), 6);

    // The detailed log: record 2 starts at line 10. Down to it and mark it.
    ViewMenuKey(form, Qt::Key_D);
    form.Memo1->View()->setFocus();
    for (int i = 0; i < 10; ++i)
        Type(form, Qt::Key_Down);
    Type(form, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(Marks(form), std::vector<qint64>{2});
    // Each line of record 2 has the bar, the lines around it none.
    for (const auto& [line, drawn] : std::vector<std::pair<qint64, bool>>{{9, false}, {10, true}, {14, true}, {15, false}})
        EXPECT_EQ(BarDrawn(form, line), drawn) << "detail line " << line;
    EXPECT_TRUE(SelectionText(form).startsWith(QStringLiteral("レコード 2: "))) << SelectionText(form).toStdString();

    // The other views show it on the line of record 2.
    struct TView {
        Qt::Key fKey;
        qint64 fMarked;
        qint64 fUnmarked;
    };
    for (const TView& view : {TView{Qt::Key_S, 2, 1}, TView{Qt::Key_N, 2, 1}}) {
        ViewMenuKey(form, view.fKey);
        EXPECT_TRUE(BarDrawn(form, view.fMarked)) << "view key " << view.fKey;
        EXPECT_FALSE(BarDrawn(form, view.fUnmarked)) << "view key " << view.fKey;
    }
    ViewMenuKey(form, Qt::Key_B);
    TBusModel* model = form.BusView1->Model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const bool holds = model->FirstRecord(row) <= 2 && model->LastRecord(row) >= 2;
        EXPECT_EQ(model->data(model->index(row, 0), Qt::DecorationRole).value<QColor>() == QColor(MarkStyle::kColor), holds)
            << "bus row " << row;
    }
    // F2 in the bus table goes to the row of the mark.
    form.BusView1->Table()->setFocus();
    Type(form, Qt::Key_F2);
    const int row = form.BusView1->Table()->currentIndex().row();
    EXPECT_LE(model->FirstRecord(row), 2);
    EXPECT_GE(model->LastRecord(row), 2);

    // The simple log: line i is record i. A second mark on record 4, then round the marks.
    ViewMenuKey(form, Qt::Key_S);
    form.Memo1->View()->setFocus();
    for (int i = 0; i < 4; ++i)
        Type(form, Qt::Key_Down);
    Type(form, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(Marks(form), (std::vector<qint64>{2, 4}));
    EXPECT_EQ(form.Timeline1->Flags(), (std::vector<qint64>{2, 4})) << "the timeline flags the marks";
    EXPECT_TRUE(SelectionText(form).contains(QStringLiteral("前のマークから +"))) << SelectionText(form).toStdString();
    struct TStep {
        Qt::KeyboardModifiers fModifiers;
        qint64 fLine;
    };
    // From record 4: forward round to 2, on to 4; back to 2, back round to 4.
    for (const TStep& step : {TStep{Qt::NoModifier, 2}, TStep{Qt::NoModifier, 4}, TStep{Qt::ShiftModifier, 2},
                              TStep{Qt::ShiftModifier, 4}}) {
        Type(form, Qt::Key_F2, step.fModifiers);
        EXPECT_EQ(CursorLine(form), step.fLine);
    }
    // Selected from the start of record 4's line up to record 2: records 2 and 3, and the time between.
    Type(form, Qt::Key_Up, Qt::ShiftModifier);
    Type(form, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_TRUE(SelectionText(form).startsWith(QStringLiteral("レコード 2 - 3: +"))) << SelectionText(form).toStdString();

    // The list of marks; Enter on its second row goes to record 4.
    ViewMenuKey(form, Qt::Key_I);
    ASSERT_NE(form.MarkList(), nullptr);
    QTableWidget* table = form.MarkList()->Table();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.MarkList()));
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("4"));
    EXPECT_FALSE(table->item(1, 1)->text().isEmpty()) << "a run's records have times";
    form.Memo1->View()->SetSelection({0, 0}, {0, 0});
    const QRect cell = table->visualRect(table->model()->index(1, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_EQ(CursorLine(form), 4);

    // Ctrl+M on a marked record takes the mark away; the list follows.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.Memo1->View()->setFocus();
    Type(form, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(Marks(form), std::vector<qint64>{2});
    EXPECT_FALSE(BarDrawn(form, 4));
    EXPECT_EQ(table->rowCount(), 1);

    // The received text has no record per line: no mark is set there.
    ViewMenuKey(form, Qt::Key_A);
    Type(form, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(Marks(form), std::vector<qint64>{2});

    // A capture loaded has none of the marks of the one before.
    Drop(&form, {CopyCapture(QStringLiteral("keithley2015-idn.sys"))});
    EXPECT_TRUE(Marks(form).empty());
    EXPECT_EQ(table->rowCount(), 0);
}

TEST_F(TMainMarksTest, ATriggerSetInItsDialogStopsTheRunByItselfMarksItsRecordAndIsKept)
{
    EndlessAdapter();
    TForm1& form = ActiveForm();
    EXPECT_TRUE(form.StatusBar1->TriggerLabel()->text().isEmpty());

    // ツール > トリガー: stop 3 records after the query's text, typed into the dialog once it is up
    // (the menu's key opens it and waits in it).
    Type(form, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000));
    bool typed = false;
    QTimer::singleShot(0, &form, [&typed] {
        auto* dialog = qobject_cast<TTriggerDialog*>(QApplication::activeModalWidget());
        if (dialog && QTest::qWaitForWindowActive(dialog)) {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("text=IDN"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
            // The records kept in memory, through the field's key.
            QTest::keyClick(dialog, Qt::Key_K, Qt::AltModifier);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("50000"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            typed = true;
        }
        // Whatever went wrong, the test goes on rather than waiting in the dialog.
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    Type(form, Qt::Key_G);
    ASSERT_TRUE(typed);
    EXPECT_EQ(form.fTriggers.fStopOn, QStringLiteral("text=IDN"));
    EXPECT_EQ(form.fTriggers.fAfter, 3);
    EXPECT_EQ(form.fKeepRecords, 50000);
    EXPECT_EQ(form.StatusBar1->TriggerLabel()->text(), QStringLiteral("トリガー待機: text=IDN"));

    // The bus never goes quiet: only the trigger ends the run, with the run's own closing lines.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    FileMenuKey(form, Qt::Key_R);
    WaitForRunEnd(form);
    EXPECT_EQ(LogLines().constLast(), QStringLiteral("<< Stop >>"));
    // Record 0 is the query's commands, record 1 its text.
    const qint64 records = form.Capture().Read()->GetCountI();
    EXPECT_GE(records, 5);
    EXPECT_LE(records, 8) << "the run stops soon after the 3 records";
    EXPECT_EQ(Marks(form), std::vector<qint64>{1});
    EXPECT_EQ(form.Timeline1->Flags(), std::vector<qint64>{1}) << "the timeline flags the trigger";
    EXPECT_EQ(form.Capture().Read()->Marks().All().front().fNote, QStringLiteral("text=IDN"));
    EXPECT_EQ(form.StatusBar1->TriggerLabel()->text(), QStringLiteral("トリガー成立: レコード 1 (text=IDN)"));

    // F2 in the run's log goes to the trigger record's line, which has the mark's bar.
    form.Memo1->View()->setFocus();
    Type(form, Qt::Key_F2);
    const qint64 line = CursorLine(form);
    EXPECT_EQ(form.Memo1->View()->Lines()->RecordsOf(line).fFirst, 1);
    EXPECT_TRUE(BarDrawn(form, line));
    EXPECT_FALSE(BarDrawn(form, line + 1));

    // Another capture dropped on the window: its records are not the run's, the trigger is armed again.
    Drop(&form, {CopyCapture(QStringLiteral("keithley2015-idn.sys"))});
    EXPECT_EQ(form.StatusBar1->TriggerLabel()->text(), QStringLiteral("トリガー待機: text=IDN"));

    // Kept in the settings file, after the other keys, and read back.
    EXPECT_TRUE(form.close());
    const QByteArray ini = ReadBytes(QStringLiteral("Pelorix8.ini"));
    EXPECT_TRUE(ini.contains("fTrigger_StopOn \"text=IDN\"\r\nfTrigger_After 3\r\n!===== end")) << ini.toStdString();
    fForm.reset();
    EXPECT_EQ(Form().fTriggers, (TRunTriggerSettings{QStringLiteral("text=IDN"), 3, {}, 0, {}}));
    EXPECT_EQ(Form().fKeepRecords, 50000);
}
