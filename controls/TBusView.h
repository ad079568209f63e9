#pragma once
// TBusView: the bus analysis of the capture in the window. Above, one row per transaction (its
// texts drawn only for the rows in sight, so a million records show at once); below, the
// per-device summary with each device's reply times (a histogram of the row chosen). Activating a row (double-click or Enter) asks for its records.
//
// The view owns the analysis it shows and reads the capture it was decoded from under the capture's
// read guard; once the capture's records change, its rows show nothing until it is shown again.
#include <QWidget>
#include <memory>

class QLabel;
class QTableView;
class TBusAnalysis;
class TBusDeviceModel;
class TBusModel;
class TReplyHistogramView;
class TSharedCapture;

class TBusView : public QWidget {
    Q_OBJECT

public:
    explicit TBusView(QWidget* parent = nullptr);
    ~TBusView() override;

    // Decodes `capture` in one pass and shows the result from the first transaction on.
    void Show(const TSharedCapture& capture);
    // Shows nothing and lets go of the analysis.
    void Clear();
    // The analysis shown; null when none is.
    const TBusAnalysis* Analysis() const { return fBus.get(); }
    const TSharedCapture* Capture() const { return fCapture; }

    // Copies the selected rows to the clipboard: the columns on show, separated by tabs, a line per
    // row (as a spreadsheet takes them). More than kMaxCopyRows rows are refused with a message.
    void CopyRows();
    static constexpr qint64 kMaxCopyRows = 100000;

    QTableView* Table() const { return fTable; }
    QTableView* DeviceTable() const { return fDeviceTable; }
    TBusModel* Model() const { return fModel; }
    TBusDeviceModel* DeviceModel() const { return fDeviceModel; }
    // The reply times of the device row chosen in the summary.
    TReplyHistogramView* Histogram() const { return fHistogram; }

signals:
    // The user activated the row of the transaction that covers records [first, last].
    void RecordsActivated(qint64 first, qint64 last);

private:
    void SetColumnWidths();
    void ShowHistogram(int deviceRow);

    QLabel* fSummary;
    QTableView* fTable;
    QTableView* fDeviceTable;
    TBusModel* fModel;
    TBusDeviceModel* fDeviceModel;
    TReplyHistogramView* fHistogram;
    const TSharedCapture* fCapture = nullptr;
    std::unique_ptr<const TBusAnalysis> fBus;
};
