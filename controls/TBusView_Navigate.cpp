// The bus table's ways around its rows: the filter bar, sorting by a heading, find, the next
// warning, Ctrl+End and Ctrl+Home, and the rows shown as the CLI's lines.
#include "controls/TBusView.h"

#include "analysis/TBusAnalysis.h"
#include "analysis/TBusFilter.h"
#include "capture/TSharedCapture.h"
#include "controls/TBusFilterBar.h"
#include "controls/TBusModels.h"
#include "controls/TLogFindBar.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>

namespace {

// The rows shown are written to a file this many at a time under one read guard.
constexpr qint64 kWriteStretch = 4096;

// An hourglass while a million rows are sorted, filtered or searched.
auto WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return qScopeGuard([] { QApplication::restoreOverrideCursor(); });
}

} // namespace

void TBusView::ShowCount()
{
    fFilterBar->ShowCount(fModel->rowCount(), fModel->TransactionCount());
}

void TBusView::KeepingCurrent(const std::function<void()>& change)
{
    const QModelIndex current = fTable->currentIndex();
    const qint64 transaction = fModel->Transaction(current.row());
    const bool selected = current.isValid() && fTable->selectionModel()->isRowSelected(current.row(), {});
    const int column = std::max(0, current.column());
    change();
    const qint64 row = fModel->RowOf(transaction);
    if (row >= 0) {
        const QModelIndex index = fModel->index(int(row), column);
        fTable->selectionModel()->setCurrentIndex(index, selected ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                                                  : QItemSelectionModel::NoUpdate);
        fTable->scrollTo(index, QAbstractItemView::PositionAtCenter);
    } else if (fModel->rowCount() > 0) {
        fTable->selectionModel()->setCurrentIndex(fModel->index(0, column), QItemSelectionModel::NoUpdate);
        fTable->scrollToTop();
    }
    ShowCount();
}

void TBusView::ApplyFilter()
{
    const QStringList conditions = fFilterBar->Conditions();
    std::optional<TBusFilter> filter;
    if (!conditions.isEmpty())
        filter = TBusFilter::FromConditions(conditions, nullptr);
    const auto restoreCursor = WaitCursor();
    KeepingCurrent([&] { fModel->SetFilter(std::move(filter)); });
}

void TBusView::SortBy(int section)
{
    const auto column = static_cast<TBusColumn>(section);
    if (fOrderColumn != column) {
        fOrderColumn = column;
        fDirection = Qt::AscendingOrder;
    } else if (fDirection == Qt::AscendingOrder) {
        fDirection = Qt::DescendingOrder;
    } else {
        fOrderColumn.reset();
    }
    // The heading shows the order kept here, whatever it made of the click itself.
    fTable->horizontalHeader()->setSortIndicator(fOrderColumn ? section : -1, fDirection);
    const auto restoreCursor = WaitCursor();
    KeepingCurrent([this] { fModel->SetOrder(fOrderColumn, fDirection); });
}

void TBusView::GoToRow(qint64 row)
{
    const QModelIndex index = fModel->index(int(row), std::max(0, fTable->currentIndex().column()));
    fTable->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    fTable->scrollTo(index);
}

void TBusView::GoToEnd(bool last)
{
    const int rows = fModel->rowCount();
    if (rows == 0)
        return;
    // The table's own Ctrl+End goes to the last column too, and the record column out of sight.
    const int sideways = fTable->horizontalScrollBar()->value();
    GoToRow(last ? rows - 1 : 0);
    fTable->horizontalScrollBar()->setValue(sideways);
}

bool TBusView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == fTable && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_End || key->key() == Qt::Key_Home)) {
            GoToEnd(key->key() == Qt::Key_End);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TBusView::NextWarning(bool forward)
{
    const int rows = fModel->rowCount();
    const int current = fTable->currentIndex().row();
    // Without a current row the search starts before the first (or after the last).
    qint64 row = current >= 0 ? current : forward ? -1 : rows;
    for (row += forward ? 1 : -1; row >= 0 && row < rows; row += forward ? 1 : -1) {
        if (fBus->At(fModel->Transaction(row)).fWarnings) {
            GoToRow(row);
            return true;
        }
    }
    QApplication::beep();
    return false;
}

void TBusView::OpenFindBar()
{
    fFindBar->Open();
}

bool TBusView::FindNext(bool forward)
{
    const QString text = fFindBar->Text();
    if (text.isEmpty()) {
        OpenFindBar();
        return false;
    }
    std::vector<TBusColumn> columns;
    for (int column = 0; column < kBusColumns; ++column) {
        if (!fTable->isColumnHidden(column))
            columns.push_back(static_cast<TBusColumn>(column));
    }
    const int current = fTable->currentIndex().row();
    const qint64 start = current < 0 ? 0 : current + (forward ? 1 : -1);
    std::optional<TBusModel::TFound> found;
    {
        const auto restoreCursor = WaitCursor();
        found = fModel->Find(start, forward, text, fFindBar->CaseSensitivity(), columns);
    }
    if (found)
        GoToRow(found->fRow);
    // Starting past an end is going on from the other end, as far as the user can tell.
    const bool wrapped = found && (found->fWrapped || start < 0 || start >= fModel->rowCount());
    fFindBar->ShowResult(!found    ? TLogFindBar::TResult::NotFound
                         : wrapped ? TLogFindBar::TResult::Wrapped
                                   : TLogFindBar::TResult::Found,
                         forward);
    return found.has_value();
}

void TBusView::WriteRows(TBusRowFormat format, const std::function<void(const QByteArray&)>& write) const
{
    QByteArray bytes;
    if (format == TBusRowFormat::Csv)
        bytes = BusRows::TransactionHeading().toUtf8() + '\n';
    const qint64 rows = fModel->rowCount();
    for (qint64 row = 0; row < rows;) {
        {
            const TSharedCapture::TRead store = fCapture->Read();
            for (const qint64 end = std::min(rows, row + kWriteStretch); row < end; ++row) {
                bytes += BusRows::Transaction(*store, *fBus, fModel->Transaction(row), format).toUtf8();
                bytes += '\n';
            }
        }
        write(bytes);
        bytes.clear();
    }
    if (!bytes.isEmpty())
        write(bytes);
}
