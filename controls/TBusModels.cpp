/*
 * Presents a bus analysis as two tables, one row per transaction and one per device. Show takes a
 * capture with its analysis and notes the capture's generation; Current compares against that and
 * returns nothing once the two no longer belong together, so transaction cells turn empty instead
 * of mixing old indexes with new records. TBusModel adds a mapping from view rows to transactions
 * for filter and order, rebuilt by Remap. Methods called with a view row go through Transaction
 * first, while Party, Warnings and TextOf expect a transaction number.
 */
#include "controls/TBusModels.h"

#include "analysis/TBusTableOrder.h"
#include "analysis/TBusText.h"
#include "capture/TQvGpibMon_v001.h"
#include "controls/TBusPalette.h"
#include "controls/TBusView_Texts.h"
#include "controls/TMarkStyle.h"

#include <QBrush>
#include <QColor>
#include <algorithm>
#include <limits>

using namespace BusViewTexts;

namespace {

// A cell's tool tip shows this much of a message the row cuts short.
constexpr qsizetype kTipBytes = 2000;

// Light backgrounds that tell the kinds apart at a glance: a question and its answer, polls,
// commands that change a device's state, and interface clear; plain messages stay white.
QVariant KindBackground(TBusKind kind)
{
    switch (kind) {
    case TBusKind::Query: return QBrush(BusPalette::kQuery);
    case TBusKind::Response: return QBrush(BusPalette::kResponse);
    case TBusKind::SerialPoll:
    case TBusKind::ParallelPoll:
    case TBusKind::PollConfig: return QBrush(BusPalette::kPoll);
    case TBusKind::DeviceClear:
    case TBusKind::Trigger:
    case TBusKind::Local:
    case TBusKind::Remote:
    case TBusKind::Lockout:
    case TBusKind::TakeControl: return QBrush(BusPalette::kDeviceCommand);
    case TBusKind::Ifc: return QBrush(BusPalette::kIfc);
    case TBusKind::Message:
    case TBusKind::Commands: break;
    }
    // An empty QVariant leaves the background to the view, which is what Message and Commands get.
    return {};
}

const QColor kWarningBackground(0xFF, 0xD8, 0xD8);
const QColor kWarningText(0xA0, 0x00, 0x00);
// Addressing that led to nothing is there for completeness: it steps back.
const QColor& kQuietText = BusPalette::kQuietText;

int Rows(qint64 count)
{
    // Qt counts rows in int. A larger count stops at 2147483647 instead of wrapping round to a
    // negative number.
    return static_cast<int>(std::min<qint64>(count, std::numeric_limits<int>::max()));
}

} // namespace

void TBusAnalysisModel::Show(const TSharedCapture* capture, const TBusAnalysis* bus)
{
    beginResetModel();
    // Either both pointers are set or neither, so the other methods need to test only fBus before
    // using fCapture. The objects are not copied: the owner has to keep them alive until the next
    // Show.
    fCapture = capture && bus ? capture : nullptr;
    fBus = fCapture ? bus : nullptr;
    // Dropped even when nothing new is shown, so the table never outlasts the analysis it was
    // built from.
    fTable.reset();
    if (fBus) {
        const TSharedCapture::TRead store = fCapture->Read();
        fGeneration = store->Generation();
        fTable.emplace(*store, *fBus);
    }
    endResetModel();
}

std::optional<TSharedCapture::TRead> TBusAnalysisModel::Current() const
{
    if (!fBus)
        return std::nullopt;
    TSharedCapture::TRead store = fCapture->Read();
    // A different generation or record count means that the record numbers in the analysis may no
    // longer fit the capture. Callers must take an empty result as "show nothing".
    if (store->Generation() != fGeneration || store->GetCountI() != fBus->RecordCount())
        return std::nullopt;
    return store;
}

// ---- Transactions ---------------------------------------------------------------------------------

void TBusModel::Show(const TSharedCapture* capture, const TBusAnalysis* bus)
{
    // Cleared before the base class resets the model: views ask for rows as soon as that reset
    // ends, and the old mapping would point at transactions of the previous analysis. fOrder must
    // be empty as well, or Remap would reuse it.
    fOrder.clear();
    fShown.clear();
    fMapped = false;
    TBusAnalysisModel::Show(capture, bus);
    // The filter and the order stay as the user left them.
    Remap();
}

void TBusModel::SetFilter(std::optional<TBusFilter> filter)
{
    fFilter = std::move(filter);
    // fOrder is left alone, so a new filter on a sorted table costs no new sort.
    Remap();
}

void TBusModel::SetOrder(std::optional<TBusColumn> column, Qt::SortOrder direction)
{
    // The sorted order depends on column and direction only, so it is discarded just when one of
    // them changes.
    if (column != fOrderColumn || direction != fDirection)
        fOrder.clear();
    fOrderColumn = column;
    fDirection = direction;
    Remap();
}

void TBusModel::Remap()
{
    beginResetModel();
    fShown.clear();
    fMapped = false;
    // Without filter and order the mapping stays off and view row equals transaction. The same
    // happens when the capture has moved on: the rows are still counted from the analysis, but
    // their cells are empty.
    if (const auto store = Current(); store && (fFilter || fOrderColumn)) {
        fMapped = true;
        // fOrder holds all transactions in sorted order, before any filter, and is computed only
        // when it was cleared.
        if (fOrderColumn && fOrder.empty())
            fOrder = BusTableOrder::Order(**store, *fBus, *fOrderColumn, fDirection, [&](qint64 row) {
                // Sorted by what the column shows: the window's own words, not the CLI's.
                return TextOf(**store, row, *fOrderColumn);
            });
        if (!fFilter) {
            // A copy, because fOrder has to stay complete for the next filter.
            fShown = fOrder;
        } else if (!fOrderColumn) {
            fShown = fFilter->Rows(**store, *fBus);
        } else {
            // The filter decides which transactions stay, fOrder their sequence. With fOrder 3, 0,
            // 2, 1 and a filter that yields 1 and 3, the flags for 1 and 3 are set and the walk
            // along fOrder gives 3, 1.
            std::vector<bool> kept(static_cast<size_t>(fBus->Count()));
            for (const qint64 t : fFilter->Rows(**store, *fBus))
                kept[size_t(t)] = true;
            for (const qint64 t : fOrder) {
                if (kept[size_t(t)])
                    fShown.push_back(t);
            }
        }
    }
    endResetModel();
}

qint64 TBusModel::Transaction(qint64 row) const
{
    if (!fBus || row < 0)
        return -1;
    // With fShown holding 3, 1, view row 0 is transaction 3 and view row 2 gives -1.
    if (fMapped)
        return row < qint64(fShown.size()) ? fShown[size_t(row)] : -1;
    return row < fBus->Count() ? row : -1;
}

qint64 TBusModel::RowOf(qint64 transaction) const
{
    if (!fBus || transaction < 0 || transaction >= fBus->Count())
        return -1;
    if (!fMapped)
        return transaction;
    // Searched from the front, since fShown is not ascending when an order is set. A transaction
    // that the filter hides gives -1, so callers have to expect that for valid numbers too.
    const auto found = std::find(fShown.begin(), fShown.end(), transaction);
    return found == fShown.end() ? -1 : qint64(found - fShown.begin());
}

qint64 TBusModel::TransactionCount() const
{
    return fBus ? fBus->Count() : 0;
}

int TBusModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent is a cell, and cells have no children.
    if (parent.isValid() || !fBus)
        return 0;
    return Rows(fMapped ? qint64(fShown.size()) : fBus->Count());
}

int TBusModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kBusColumns;
}

QString TBusModel::Party(TBusAddress address, qint64 row) const
{
    const QString name = fBus->NameAt(address, row);
    const QString text = BusText::Address(address);
    return name.isEmpty() ? text : kParty.arg(text, name);
}

QString TBusModel::Warnings(qint64 row, const QString& separator) const
{
    QStringList texts;
    for (const TBusNote& note : fBus->Notes(row)) {
        // The first place takes the record number. The second is filled only if the warning has a
        // value, because arg on a text with no place left makes Qt print a warning.
        QString text = Tr(kWarnings[static_cast<size_t>(note.fKind)]).arg(note.fRecord);
        const QString value = BusText::WarningValue(note);
        if (!value.isEmpty())
            text = text.arg(value);
        texts << text;
    }
    return texts.join(separator);
}

QString TBusModel::Text(qint64 row, TBusColumn column) const
{
    const auto store = Current();
    const qint64 transaction = Transaction(row);
    return store && transaction >= 0 ? TextOf(**store, transaction, column) : QString();
}

// Takes a transaction number, not a view row. Remap relies on this: it calls here for the sort
// keys while the mapping is still being built.
QString TBusModel::TextOf(const TQvGpibMon&, qint64 row, TBusColumn column) const
{
    const TBusTransaction& t = fBus->At(row);
    switch (column) {
    case TBusColumn::Kind: return Tr(kKinds[static_cast<size_t>(t.fKind)]);
    case TBusColumn::Talker:
        // A message without a talker address gets a label in its place: talk-only if the
        // transaction is flagged so, otherwise the controller. Other kinds show the plain address.
        if (BusKindIsMessage(t.fKind) && t.fTalker.IsNone())
            return Tr(t.fTalkOnly ? kTalkOnly : kController);
        return Party(t.fTalker, row);
    case TBusColumn::Listeners: {
        QStringList parties;
        for (const TBusAddress listener : fBus->Listeners(row))
            parties << Party(listener, row);
        return parties.join(QLatin1Char(' '));
    }
    case TBusColumn::End: return Tr(kEnds[static_cast<size_t>(t.fEnd)]);
    case TBusColumn::Notes: return Warnings(row, kWarningSeparator);
    default: return fTable->Text(row, column);
    }
}

QVariant TBusModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const auto store = Current();
    // From here on row is the transaction number, while index.row() remains the view row. fBus
    // must be asked with the former, or a sorted table would show the wrong data.
    const qint64 row = Transaction(index.row());
    if (!store || row < 0)
        return {};
    const auto column = static_cast<TBusColumn>(index.column());
    const TBusTransaction& t = fBus->At(row);
    switch (role) {
    case Qt::DisplayRole: return TextOf(**store, row, column);
    case Qt::ToolTipRole:
        // What a narrow cell cuts: the message at more length, the machine word of the kind (as
        // the CLI and its CSV give it) and the warnings one per line.
        if (column == TBusColumn::Text)
            return BusText::Text(**store, *fBus, row, kTipBytes);
        if (column == TBusColumn::Kind)
            return BusText::KindName(t.fKind);
        if (column == TBusColumn::Notes && t.fWarnings)
            return Warnings(row, QStringLiteral("\n"));
        return {};
    case Qt::BackgroundRole:
        // The warning colour goes before the kind's colour, but in these two columns only; the
        // rest of the row still shows its kind.
        if (t.fWarnings && (column == TBusColumn::Notes || column == TBusColumn::Record))
            return QBrush(kWarningBackground);
        return KindBackground(t.fKind);
    case Qt::ForegroundRole:
        if (t.fWarnings && (column == TBusColumn::Notes || column == TBusColumn::Record))
            return QBrush(kWarningText);
        if (t.fKind == TBusKind::Commands)
            return QBrush(kQuietText);
        return {};
    case Qt::DecorationRole:
        // A row holding a marked record carries the mark's sign in its first cell.
        if (index.column() == 0 && (*store)->Marks().AnyIn(fBus->FirstRecord(row), fBus->LastRecord(row)))
            return QColor(MarkStyle::kColor);
        return {};
    case Qt::FontRole:
        return column == TBusColumn::Text ? fTextFont : QVariant();
    case Qt::TextAlignmentRole:
        if (column == TBusColumn::Record || column == TBusColumn::Length || column == TBusColumn::Delta
            || column == TBusColumn::Reply)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default: return {};
    }
}

QVariant TBusModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers are left to Qt, which numbers the view rows from 1, so those numbers do not
    // follow a transaction when the table is sorted.
    if (orientation != Qt::Horizontal || section < 0 || section >= kBusColumns)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return Tr(kHeadings[static_cast<size_t>(section)]);
    // The visible heading is the translated one; the tool tip gives the name that TBusTable uses
    // for the column.
    if (role == Qt::ToolTipRole)
        return TBusTable::Heading(static_cast<TBusColumn>(section));
    return {};
}

qint64 TBusModel::FirstRecord(qint64 row) const
{
    // Needs the analysis only and does not call Current, so it still answers after the capture has
    // moved on. LastRecord does the same.
    const qint64 transaction = Transaction(row);
    return transaction >= 0 ? fBus->FirstRecord(transaction) : -1;
}

qint64 TBusModel::LastRecord(qint64 row) const
{
    const qint64 transaction = Transaction(row);
    return transaction >= 0 ? fBus->LastRecord(transaction) : -1;
}

// ---- Devices --------------------------------------------------------------------------------------

int TBusDeviceModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !fBus ? 0 : Rows(qint64(fBus->Devices().size()));
}

int TBusDeviceModel::columnCount(const QModelIndex& parent) const
{
    // The columns of TBusDeviceColumn come first, then the identity at index kBusDeviceColumns,
    // then the reply columns. Text, data and headerData all depend on this layout.
    return parent.isValid() ? 0 : kBusDeviceColumns + 1 + kReplyColumns;
}

QString TBusDeviceModel::Text(qint64 row, int column) const
{
    // The last valid column is kBusDeviceColumns + kReplyColumns, because the identity takes one
    // place between the two groups; hence ">" and not ">=".
    if (!fBus || row < 0 || row >= qint64(fBus->Devices().size()) || column < 0 || column > kBusDeviceColumns + kReplyColumns)
        return {};
    const TBusDevice& device = fBus->Devices()[static_cast<size_t>(row)];
    // Column kBusDeviceColumns + 1 is the first reply column and gives 0 here. Reply figures are
    // looked up by address, not by row.
    if (column > kBusDeviceColumns)
        return fReply.Text(device.fAddress, static_cast<TReplyColumn>(column - kBusDeviceColumns - 1));
    if (column == kBusDeviceColumns)
        return device.fIdentity;
    if (column == int(TBusDeviceColumn::Address) && device.fAddress.IsNone())
        return Tr(kController);
    return fTable->DeviceText(row, static_cast<TBusDeviceColumn>(column));
}

QVariant TBusDeviceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // The identity is also its own tool tip, so it can be read whole when the cell is too narrow.
    if (role == Qt::DisplayRole || (role == Qt::ToolTipRole && index.column() == kBusDeviceColumns))
        return Text(index.row(), index.column());
    // Columns after Model are aligned to the right, except the identity, which lies among them by
    // index but is text.
    if (role == Qt::TextAlignmentRole && index.column() > int(TBusDeviceColumn::Model) && index.column() != kBusDeviceColumns)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TBusDeviceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section > kBusDeviceColumns + kReplyColumns)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role != Qt::DisplayRole)
        return {};
    if (section > kBusDeviceColumns)
        return TReplyColumns::Heading(static_cast<TReplyColumn>(section - kBusDeviceColumns - 1));
    // The identity column reaches this line as well, so kDeviceHeadings needs kBusDeviceColumns +
    // 1 entries.
    return Tr(kDeviceHeadings[static_cast<size_t>(section)]);
}

const TBusReplyStats* TBusDeviceModel::ReplyStats(qint64 row) const
{
    // A row outside the device list gives a null pointer, so callers have to test the result
    // before using it.
    if (!fBus || row < 0 || row >= qint64(fBus->Devices().size()))
        return nullptr;
    return fReply.Of(fBus->Devices()[static_cast<size_t>(row)].fAddress);
}
