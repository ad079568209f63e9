#pragma once
// Table models over a bus analysis for the window: the transactions (one row per transaction) and
// the per-device summary. Texts are made when a row is drawn, from TBusTable, with the window's own
// words for kinds, ends, parties without an address and warnings; kinds and warnings are coloured.
//
// A model shows an analysis of a shared capture that both outlive it (until the next Show or Clear),
// reading the capture under its read guard. Once the capture's records are no longer those it was
// decoded from (a run started, a load failed half-way), its rows show nothing rather than reading
// records that are no longer there.
#include "analysis/TBusFilter.h"
#include "analysis/TBusTable.h"
#include "capture/TSharedCapture.h"
#include "controls/TReplyColumns.h"

#include <QAbstractTableModel>
#include <QFont>
#include <optional>
#include <vector>

// What both models show: an analysis, its store and its table.
class TBusAnalysisModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Shows `bus`, decoded from `capture`; null shows nothing.
    void Show(const TSharedCapture* capture, const TBusAnalysis* bus);

protected:
    // The capture under a read guard while the analysis still describes it; none otherwise.
    std::optional<TSharedCapture::TRead> Current() const;

    const TSharedCapture* fCapture = nullptr;
    const TBusAnalysis* fBus = nullptr;
    quint64 fGeneration = 0;
    std::optional<TBusTable> fTable;
};

// The transactions through a row mapping: the rows a filter keeps, in the order of a column, as
// numbers of transactions (Wireshark's packet list keeps its visible rows so); texts stay unmade.
class TBusModel : public TBusAnalysisModel {
    Q_OBJECT

public:
    using TBusAnalysisModel::TBusAnalysisModel;

    // Shows `bus` through the filter and in the order set.
    void Show(const TSharedCapture* capture, const TBusAnalysis* bus);
    // Shows only the rows `filter` keeps; none shows every row.
    void SetFilter(std::optional<TBusFilter> filter);
    // Shows the rows in the order of `column`; none, in record order.
    void SetOrder(std::optional<TBusColumn> column, Qt::SortOrder direction = Qt::AscendingOrder);
    // The transaction shown in row `row`, -1 outside the rows; the row showing `transaction`, -1
    // when it is not shown.
    qint64 Transaction(qint64 row) const;
    qint64 RowOf(qint64 transaction) const;
    // Every transaction of the analysis, shown or not.
    qint64 TransactionCount() const;
    // The first row from `start` on (going back when not `forward`, on from the other end at an
    // end) whose text in one of `columns` contains `text`, with whether it went past an end; none
    // when no row has it.
    struct TFound {
        qint64 fRow;
        bool fWrapped;
    };
    std::optional<TFound> Find(qint64 start, bool forward, const QString& text, Qt::CaseSensitivity sensitivity,
                               const std::vector<TBusColumn>& columns) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The font of the message text (a fixed-pitch font, so bytes line up); by default the view's.
    void SetTextFont(const QFont& font) { fTextFont = font; }

    // The cell's text as the view shows it; empty outside the rows.
    QString Text(qint64 row, TBusColumn column) const;
    // The records of row `row`; -1 outside the rows.
    qint64 FirstRecord(qint64 row) const;
    qint64 LastRecord(qint64 row) const;

private:
    // Makes the rows shown from the filter and the order.
    void Remap();
    QString TextOf(const TQvGpibMon& store, qint64 row, TBusColumn column) const;
    QString Party(TBusAddress address, qint64 row) const;
    QString Warnings(qint64 row, const QString& separator) const;

    QVariant fTextFont;
    std::optional<TBusFilter> fFilter;
    std::optional<TBusColumn> fOrderColumn;
    Qt::SortOrder fDirection = Qt::AscendingOrder;
    // Every transaction in the order's sequence, kept while only the filter changes.
    std::vector<qint64> fOrder;
    // The transactions shown, row by row, when a filter or an order is set; empty otherwise.
    bool fMapped = false;
    std::vector<qint64> fShown;
};

class TBusDeviceModel : public TBusAnalysisModel {
    Q_OBJECT

public:
    using TBusAnalysisModel::TBusAnalysisModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The cell's text as the view shows it (after its own columns the whole identity, then the
    // reply-time columns).
    QString Text(qint64 row, int column) const;

    // The reply-time statistics of the analysis shown next (the columns after the identity).
    void SetReplyStats(std::vector<TBusReplyStats> stats) { fReply.Set(std::move(stats)); }
    // Those of row `row`; null when its device was never asked anything.
    const TBusReplyStats* ReplyStats(qint64 row) const;

private:
    TReplyColumns fReply;
};
