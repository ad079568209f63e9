#pragma once
// Table models over a bus analysis for the window: the transactions (one row per transaction) and
// the per-device summary. Texts are made when a row is drawn, from TBusTable, with the window's own
// words for kinds, ends, parties without an address and warnings; kinds and warnings are coloured.
//
// A model shows an analysis of a shared capture that both outlive it (until the next Show or Clear),
// reading the capture under its read guard. Once the capture's records are no longer those it was
// decoded from (a run started, a load failed half-way), its rows show nothing rather than reading
// records that are no longer there.
#include "analysis/TBusTable.h"
#include "capture/TSharedCapture.h"
#include "controls/TReplyColumns.h"

#include <QAbstractTableModel>
#include <QFont>
#include <optional>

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

class TBusModel : public TBusAnalysisModel {
    Q_OBJECT

public:
    using TBusAnalysisModel::TBusAnalysisModel;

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
    QString TextOf(const TQvGpibMon& store, qint64 row, TBusColumn column) const;
    QString Party(TBusAddress address, qint64 row) const;
    QString Warnings(qint64 row, const QString& separator) const;

    QVariant fTextFont;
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
