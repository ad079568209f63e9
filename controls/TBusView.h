#pragma once
// TBusView: the bus analysis of the capture in the window. Above, one row per transaction (its
// texts drawn only for the rows in sight, so a million records show at once); below, the
// per-device summary with each device's reply times (a histogram of the row chosen). Activating a
// row (double-click or Enter) asks for its records.
// The filter bar above the table narrows the rows; a click on a heading sorts by that column (going
// up, going down, then record order again); Ctrl+F, F3 and Shift+F3 find a text in the rows shown.
//
// The view owns the analysis it shows and reads the capture it was decoded from under the capture's
// read guard; once the capture's records change, its rows show nothing until it is shown again.
#include "analysis/TBusRows.h"
#include "analysis/TBusTable.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QTableView;
class TBusAnalysis;
class TBusDeviceModel;
class TBusFilterBar;
class TBusModel;
class TLogFindBar;
class TReplyHistogramView;
class TSharedCapture;

class TBusView : public QWidget {
    Q_OBJECT

public:
    explicit TBusView(QWidget* parent = nullptr);
    ~TBusView() override;

    // Decodes `capture` in one pass and shows the result from the first transaction on, through
    // the filter and in the order the user left.
    void Show(const TSharedCapture& capture);
    // Whether the analysis shown is still that of its capture's records.
    bool IsCurrent() const;
    // Shows nothing and lets go of the analysis.
    void Clear();
    // The analysis shown; null when none is.
    const TBusAnalysis* Analysis() const { return fBus.get(); }
    const TSharedCapture* Capture() const { return fCapture; }

    // Copies the selected rows to the clipboard: the columns on show, separated by tabs, a line per
    // row (as a spreadsheet takes them). More than kMaxCopyRows rows are refused with a message.
    void CopyRows();
    static constexpr qint64 kMaxCopyRows = 100000;

    // Writes the rows shown, in their order, as pelorix8-cli show --view bus writes its lines for
    // `format` (with its heading for CSV), handing the bytes on a piece at a time.
    void WriteRows(TBusRowFormat format, const std::function<void(const QByteArray&)>& write) const;

    // Selects the next (or previous) row shown that has a warning, after (or before) the current
    // one; false, and the selection stays, when there is none.
    bool NextWarning(bool forward);
    // Finds the find bar's text in the texts of the columns on show, from the row after (or before)
    // the current one, going on from the other end; false when no row has it.
    bool FindNext(bool forward);
    void OpenFindBar();

    TBusFilterBar* FilterBar() const { return fFilterBar; }
    TLogFindBar* FindBar() const { return fFindBar; }

    QTableView* Table() const { return fTable; }
    QTableView* DeviceTable() const { return fDeviceTable; }
    TBusModel* Model() const { return fModel; }
    TBusDeviceModel* DeviceModel() const { return fDeviceModel; }
    // The reply times of the device row chosen in the summary.
    TReplyHistogramView* Histogram() const { return fHistogram; }

signals:
    // The user activated the row of the transaction that covers records [first, last].
    void RecordsActivated(qint64 first, qint64 last);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetColumnWidths();
    void ApplyFilter();
    // A click on a heading: the next of going up, going down, record order.
    void SortBy(int column);
    // Keeps the current transaction current (and in sight) while `change` remaps the rows.
    void KeepingCurrent(const std::function<void()>& change);
    void ShowCount();
    // Makes row `row` the current and only selected row, in sight, in the column of the current.
    void GoToRow(qint64 row);
    // Ctrl+End / Ctrl+Home: the last or first row, without moving sideways.
    void GoToEnd(bool last);
    void ShowHistogram(int deviceRow);

    QLabel* fSummary;
    TBusFilterBar* fFilterBar;
    TLogFindBar* fFindBar;
    std::optional<TBusColumn> fOrderColumn;
    Qt::SortOrder fDirection = Qt::AscendingOrder;
    QTableView* fTable;
    QTableView* fDeviceTable;
    TBusModel* fModel;
    TBusDeviceModel* fDeviceModel;
    TReplyHistogramView* fHistogram;
    const TSharedCapture* fCapture = nullptr;
    quint64 fGeneration = 0;
    std::unique_ptr<const TBusAnalysis> fBus;
};
