// Marks: the current record of any view marked or not (a mark belongs to the record, so every view
// shows it), the next and previous mark, the list of marks, and the selection's times in the status bar.
#include "app/Main_v001.h"

#include "analysis/TBusText.h"
#include "app/Main_v001_MarkTexts.h"
#include "app/Main_v001_Status.h"
#include "controls/TBusModels.h"
#include "controls/TBusView.h"
#include "controls/TLogArea.h"
#include "controls/TLogBox.h"
#include "controls/TTimelineStrip.h"
#include "dialogs/TMarkListDialog.h"
#include "lines/TLogLines.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QStackedWidget>
#include <QTableView>
#include <algorithm>
#include <limits>
#include <optional>

using namespace MarkTexts;

// Turns whichever view is shown, the log or the bus table, into record numbers and back, so that
// marking, jumping and timing work alike in both. CurrentRecords and SelectedRecords read the
// view, and GoToRecord moves it. Whatever changes the marks has to end in MarksChanged, which
// passes them to the strip, the views, an open list and the status bar. Read guards on the capture
// are kept in short scopes and are gone before a widget is touched. The log box and the bus table
// with its model must exist before the commands are created.
void TForm1::CreateMarkCommands(QMenu* menu)
{
    Menu_Mark_Toggle = NewAction("Menu_Mark_Toggle", tr(kCmd_Mark_Toggle));
    Menu_Mark_Next = NewAction("Menu_Mark_Next", tr(kCmd_Mark_Next));
    Menu_Mark_Previous = NewAction("Menu_Mark_Previous", tr(kCmd_Mark_Previous));
    Menu_Mark_List = NewAction("Menu_Mark_List", tr(kCmd_Mark_List));
    Menu_Mark_Toggle->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    Menu_Mark_Next->setShortcut(QKeySequence(Qt::Key_F2));
    Menu_Mark_Previous->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F2));
    Bind(Menu_Mark_Toggle, &TForm1::Menu_Mark_ToggleExecute);
    Bind(Menu_Mark_Next, &TForm1::Menu_Mark_NextExecute);
    Bind(Menu_Mark_Previous, &TForm1::Menu_Mark_PreviousExecute);
    Bind(Menu_Mark_List, &TForm1::Menu_Mark_ListExecute);
    menu->addSeparator();
    for (QAction* action : {Menu_Mark_Toggle, Menu_Mark_Next, Menu_Mark_Previous, Menu_Mark_List})
        menu->addAction(action);

    connect(Memo1->View(), &TLogArea::SelectionChanged, this, [this] { ShowSelectionTime(); });
    // A table gets a new selection model with each setModel, so this connection holds only for the
    // model set by now.
    connect(BusView1->Table()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { ShowSelectionTime(); });
    // A run's trigger marks and a new capture's lack of them.
    connect(this, &TForm1::RunFinished, this, [this] { MarksChanged(); });
}

TLineRecords TForm1::CurrentRecords() const
{
    if (IsBusAnalysisShown()) {
        const qint64 row = BusView1->Table()->currentIndex().row();
        // Without a current row, row() is -1 and is passed on as it is; a negative first record
        // gives the empty range.
        const qint64 first = BusView1->Model()->FirstRecord(row);
        return first < 0 ? TLineRecords{} : TLineRecords{first, BusView1->Model()->LastRecord(row)};
    }
    const TLogArea* view = Memo1->View();
    if (Memo1->IsEditing() || !view->Lines())
        return {};
    return view->Lines()->RecordsOf(view->Cursor().fLine);
}

// Gives the ranges of the first and the last selected row or line, not one joined range. With no
// real selection both are the current one, which ShowSelectionTime shows as a single record.
std::pair<TLineRecords, TLineRecords> TForm1::SelectedRecords() const
{
    if (IsBusAnalysisShown()) {
        const QModelIndexList rows = BusView1->Table()->selectionModel()->selectedRows();
        if (rows.size() < 2)
            return {CurrentRecords(), CurrentRecords()};
        // selectedRows() promises no table order, so both ends are searched for: rows 7, 3 and 5
        // give 3 and 7, and gaps between them do not count.
        int first = rows.front().row();
        int last = first;
        for (const QModelIndex& row : rows) {
            first = std::min(first, row.row());
            last = std::max(last, row.row());
        }
        const TBusModel* model = BusView1->Model();
        return {{model->FirstRecord(first), model->LastRecord(first)}, {model->FirstRecord(last), model->LastRecord(last)}};
    }
    const TLogArea* view = Memo1->View();
    if (Memo1->IsEditing() || !view->Lines() || !view->HasSelection())
        return {CurrentRecords(), CurrentRecords()};
    // A selection that ends at the start of a line does not take that line.
    const TLogPos end = view->SelectionEnd();
    const qint64 lastLine = end.fColumn == 0 && end.fLine > view->SelectionStart().fLine ? end.fLine - 1 : end.fLine;
    return {view->Lines()->RecordsOf(view->SelectionStart().fLine), view->Lines()->RecordsOf(lastLine)};
}

bool TForm1::GoToRecord(qint64 record)
{
    if (IsBusAnalysisShown()) {
        // The row that holds the record, or the first one after it.
        const TBusModel* model = BusView1->Model();
        const int rows = model->rowCount();
        // Searches from the top and relies on last records rising with the rows. With rows of
        // records 0-4, 5-9 and 12-15, record 10 goes to the third row, and record 20 finds none.
        for (int row = 0; row < rows; ++row) {
            if (model->LastRecord(row) >= record) {
                QTableView* table = BusView1->Table();
                table->setCurrentIndex(model->index(row, 0));
                table->scrollTo(model->index(row, 0));
                return true;
            }
        }
        return false;
    }
    TLogArea* view = Memo1->View();
    if (Memo1->IsEditing() || !view->Lines())
        return false;
    const qint64 line = view->Lines()->LineOf(record);
    if (line < 0)
        return false;
    // Both ends are equal, so nothing stays selected and the status bar falls back to the cursor's
    // line.
    view->SetSelection({line, 0}, {line, 0});
    return true;
}

void TForm1::GoToMark(bool forward)
{
    const TLineRecords current = CurrentRecords();
    std::optional<qint64> target;
    {
        const TSharedCapture::TRead store = fCapture->Read();
        const TRecordMarks& marks = store->Marks();
        if (forward) {
            // The search starts past the whole current range: at 10-14 with marks 3, 12 and 20,
            // next is 20 and previous is 3. With nothing current, -1 leads to the first mark; it
            // also serves to wrap round after the last one.
            target = marks.Next(current.IsEmpty() ? -1 : current.fLast);
            if (!target)
                target = marks.Next(-1);
        } else {
            constexpr qint64 kAfterAll = std::numeric_limits<qint64>::max();
            target = marks.Previous(current.IsEmpty() ? kAfterAll : current.fFirst);
            if (!target)
                target = marks.Previous(kAfterAll);
        }
    }
    if (!target || !GoToRecord(*target))
        QApplication::beep();
}

void TForm1::Menu_Mark_ToggleExecute()
{
    const TLineRecords current = CurrentRecords();
    if (current.IsEmpty()) {
        QApplication::beep();
        return;
    }
    // The write guard is a temporary that ends with this statement. Keeping it in a variable would
    // hold it while MarksChanged asks for a read guard.
    fCapture->Write()->Marks().Toggle(current.fFirst, current.fLast);
    MarksChanged();
}

void TForm1::Menu_Mark_ListExecute()
{
    if (!fMarkList) {
        fMarkList = new TMarkListDialog(this);
        connect(fMarkList, &TMarkListDialog::RecordChosen, this, [this](qint64 record) {
            if (!GoToRecord(record))
                QApplication::beep();
        });
    }
    // Filled before it is shown, since MarksChanged passes over a hidden list and its rows may be
    // out of date.
    ShowMarkList();
    fMarkList->show();
    fMarkList->raise();
}

void TForm1::MarksChanged()
{
    std::vector<qint64> flags;
    {
        const TSharedCapture::TRead store = fCapture->Read();
        flags.reserve(size_t(store->Marks().Count()));
        for (const TRecordMark& mark : store->Marks().All())
            flags.push_back(mark.fRecord);
    }
    Timeline1->SetFlags(std::move(flags));
    // The viewport has to be updated itself; update() on a scroll area does not repaint its
    // contents.
    Memo1->View()->viewport()->update();
    BusView1->Table()->viewport()->update();
    if (fMarkList && fMarkList->isVisible())
        ShowMarkList();
    ShowSelectionTime();
}

void TForm1::ShowMarkList()
{
    std::vector<TMarkListRow> rows;
    qint64 total = 0;
    {
        const TSharedCapture::TRead store = fCapture->Read();
        const std::vector<TRecordMark>& marks = store->Marks().All();
        // Counts all the marks, while the rows stop at kListedMarks, so the dialog is given both
        // figures.
        total = qint64(marks.size());
        for (const TRecordMark& mark : marks) {
            if (qint64(rows.size()) == kListedMarks)
                break;
            rows.push_back({mark.fRecord, BusText::Clock(store->TimeNs(mark.fRecord), store->TimeBase()),
                            mark.fNote.isEmpty() ? tr(kMarkByUser) : tr(kMarkByTrigger).arg(mark.fNote),
                            store->PrnLogQuick(mark.fRecord).left(kListedText)});
        }
    }
    fMarkList->Show(rows, total);
}

void TForm1::ShowSelectionTime()
{
    const auto [first, last] = SelectedRecords();
    QString text;
    if (!first.IsEmpty()) {
        const QLocale locale;
        const TSharedCapture::TRead store = fCapture->Read();
        const qint64 firstNs = store->TimeNs(first.fFirst);
        // Lines of records 10-14 and 20-24 show as 10 to 20, with the time between those two first
        // records. Equal first records count as one.
        if (!last.IsEmpty() && last.fFirst != first.fFirst) {
            const qint64 lastNs = store->TimeNs(last.fFirst);
            const QString from = locale.toString(first.fFirst);
            const QString to = locale.toString(last.fFirst);
            // One end without a time is enough to leave out the span, as kNoTime must not enter
            // the subtraction.
            text = firstNs == TQvGpibMon::kNoTime || lastNs == TQvGpibMon::kNoTime
                       ? tr(kSelRange).arg(from, to)
                       : tr(kSelRangeTime).arg(from, to, BusText::Span(lastNs - firstNs));
        } else if (firstNs == TQvGpibMon::kNoTime) {
            text = tr(kSelRecord).arg(locale.toString(first.fFirst));
        } else {
            text = tr(kSelRecordTime).arg(locale.toString(first.fFirst), BusText::Clock(firstNs, store->TimeBase()));
            const std::optional<qint64> mark = store->Marks().Previous(first.fFirst);
            // No earlier mark and a mark without a time both become kNoTime, and the part about
            // the mark is left out.
            const qint64 markNs = mark ? store->TimeNs(*mark) : TQvGpibMon::kNoTime;
            if (markNs != TQvGpibMon::kNoTime)
                text += QStringLiteral("  ") + tr(kSelFromMark).arg(BusText::Span(firstNs - markNs));
        }
    }
    if (StatusBar1)
        StatusBar1->SelectionLabel()->setText(text);
}
