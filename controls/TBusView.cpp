/*
 * Builds the widget that shows a bus analysis: a filter bar, a transactions table with its find
 * bar, and a device table beside a histogram. Show decodes a capture into fBus and hands both
 * models raw pointers to it and to the capture, so the models must let go before fBus is replaced
 * or reset; Clear does this, and Show calls it first. The generation noted while decoding lets
 * IsCurrent tell later whether the capture still holds the same records. User actions arrive
 * through signals and shortcuts wired in the constructor, and the cell texts for copying and for
 * the histogram's caption come from the models.
 */
#include "controls/TBusView.h"

#include "analysis/TBusAnalysis.h"
#include "analysis/TBusReplyStats.h"
#include "capture/TQvGpibMon_v001.h"
#include "controls/TBusFilterBar.h"
#include "controls/TBusModels.h"
#include "controls/TBusView_Texts.h"
#include "controls/TLogFindBar.h"
#include "controls/TReplyHistogramView.h"
#include "platform/TUiServices.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QScopeGuard>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

using namespace BusViewTexts;

namespace {

// Column widths in digits of the table's font (the text column in those of the fixed font); the
// columns of words are as wide as their widest word.
struct TWidth {
    TBusColumn fColumn;
    int fChars;
};
constexpr TWidth kWidths[] = {
    {TBusColumn::Record, 7},  {TBusColumn::Time, 15},      {TBusColumn::Delta, 11}, {TBusColumn::Talker, 17},
    {TBusColumn::Listeners, 17}, {TBusColumn::Length, 6}, {TBusColumn::Text, 48},  {TBusColumn::Reply, 11},
};
// Room around a cell's text.
constexpr int kCellPadding = 10;
// The summary pane's share of the height when it is first shown.
constexpr int kTableShare = 4;
constexpr int kDeviceShare = 1;

// The fixed-pitch font of the message texts, as large as the table's own.
QFont TextFont(const QWidget* table)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(table->font().pointSizeF());
    return font;
}

// Sets up what both tables have in common. The row height takes the taller of the table's font and
// the fixed-pitch font, because one row can hold cells in either; with heights of 15 and 17
// pixels, rows become 17 + 4 = 21 pixels high.
void SetUpTable(QTableView* table)
{
    // Rows of one height, never measured one by one: a table of a million rows costs nothing
    // until it is drawn.
    const int height = std::max(table->fontMetrics().height(), QFontMetrics(TextFont(table)).height());
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(height + 4);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
    table->setShowGrid(true);
    table->setCornerButtonEnabled(false);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setStretchLastSection(true);
}

} // namespace

TBusView::TBusView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    fSummary = new QLabel(this);
    fSummary->setObjectName(QStringLiteral("BusSummary"));
    fSummary->setContentsMargins(4, 2, 4, 0);
    fFilterBar = new TBusFilterBar(this);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setChildrenCollapsible(false);

    // The find bar sits under the table it searches.
    auto* tablePane = new QWidget(splitter);
    auto* tableLayout = new QVBoxLayout(tablePane);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->setSpacing(0);
    fModel = new TBusModel(this);
    fTable = new QTableView(tablePane);
    fTable->setObjectName(QStringLiteral("BusTable"));
    fTable->setModel(fModel);
    fModel->SetTextFont(TextFont(fTable));
    SetUpTable(fTable);
    fTable->horizontalHeader()->setSectionsClickable(true);
    fTable->horizontalHeader()->setSortIndicatorShown(true);
    // Section -1 puts the sort arrow on no heading, which matches the model's starting state of
    // record order.
    fTable->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    fTable->installEventFilter(this);
    fFindBar = new TLogFindBar(tablePane);
    fFindBar->hide();
    tableLayout->addWidget(fTable, 1);
    tableLayout->addWidget(fFindBar);

    auto* devicePane = new QWidget(splitter);
    auto* deviceLayout = new QVBoxLayout(devicePane);
    deviceLayout->setContentsMargins(0, 0, 0, 0);
    deviceLayout->setSpacing(2);
    auto* deviceTitle = new QLabel(Tr(kDevicesTitle), devicePane);
    deviceTitle->setContentsMargins(4, 2, 4, 0);
    fDeviceModel = new TBusDeviceModel(this);
    fDeviceTable = new QTableView(devicePane);
    fDeviceTable->setObjectName(QStringLiteral("BusDevices"));
    fDeviceTable->setModel(fDeviceModel);
    SetUpTable(fDeviceTable);
    fHistogram = new TReplyHistogramView(devicePane);
    auto* deviceRow = new QHBoxLayout;
    deviceRow->setSpacing(2);
    deviceRow->addWidget(fDeviceTable, 1);
    deviceRow->addWidget(fHistogram);
    deviceLayout->addWidget(deviceTitle);
    deviceLayout->addLayout(deviceRow, 1);
    // The selection model is created by setModel, so this connection has to come after it; setting
    // another model later would leave it attached to the old one. An invalid current index gives
    // row -1, which ShowHistogram takes as no device.
    connect(fDeviceTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { ShowHistogram(current.row()); });

    splitter->addWidget(tablePane);
    splitter->addWidget(devicePane);
    splitter->setStretchFactor(0, kTableShare);
    splitter->setStretchFactor(1, kDeviceShare);
    layout->addWidget(fSummary);
    layout->addWidget(fFilterBar);
    layout->addWidget(splitter, 1);
    // Giving focus to the view puts it in the transactions table, so the arrow keys work at once.
    setFocusProxy(fTable);

    auto* copy = new QAction(fTable);
    copy->setShortcut(QKeySequence::Copy);
    // Active while the table itself has the focus, so the copy key still copies text from an edit
    // field in the filter or find bar.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &TBusView::CopyRows);
    fTable->addAction(copy);

    const auto shortcut = [this](QKeySequence::StandardKey key, const std::function<void()>& what) {
        auto* action = new QAction(this);
        action->setShortcut(key);
        // Unlike the copy key, these work from any child of the view, so finding the next match
        // also works while the find bar has the focus.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, what);
        addAction(action);
    };
    shortcut(QKeySequence::Find, [this] { OpenFindBar(); });
    shortcut(QKeySequence::FindNext, [this] { FindNext(true); });
    shortcut(QKeySequence::FindPrevious, [this] { FindNext(false); });
    connect(fFindBar, &TLogFindBar::FindRequested, this, &TBusView::FindNext);
    connect(fFindBar, &TLogFindBar::Closed, this, [this] { fTable->setFocus(); });
    connect(fFilterBar, &TBusFilterBar::Changed, this, &TBusView::ApplyFilter);
    connect(fTable->horizontalHeader(), &QHeaderView::sectionClicked, this, &TBusView::SortBy);

    connect(fTable, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        // FirstRecord gives -1 for a row outside those shown, and then no signal goes out.
        const qint64 first = fModel->FirstRecord(index.row());
        if (first >= 0)
            emit RecordsActivated(first, fModel->LastRecord(index.row()));
    });
    // Comes last because it sets sections of both headers, which exist once the tables have their
    // models.
    SetColumnWidths();
}

TBusView::~TBusView() = default;

void TBusView::Show(const TSharedCapture& capture)
{
    Clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out, including an exception while decoding.
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    bool hasTimes = false;
    {
        // One guard covers the decoding, the generation and the reply statistics, so all three
        // describe the same records. It ends with this block, before the models are shown, as they
        // take read guards of their own.
        const TSharedCapture::TRead store = capture.Read();
        fBus = std::make_unique<const TBusAnalysis>(TBusAnalysis::Decode(*store));
        hasTimes = store->HasTimes();
        fGeneration = store->Generation();
        // Has to precede the device model's Show, since the statistics belong to the analysis
        // shown next.
        fDeviceModel->SetReplyStats(BusReplyStats::Of(*store, *fBus));
    }
    fCapture = &capture;
    fModel->Show(fCapture, fBus.get());
    fDeviceModel->Show(fCapture, fBus.get());
    // Times are there for a whole capture or not at all.
    for (TBusColumn column : {TBusColumn::Time, TBusColumn::Delta, TBusColumn::Reply})
        fTable->setColumnHidden(static_cast<int>(column), !hasTimes);
    const QLocale locale;
    fSummary->setText(Tr(kSummary).arg(locale.toString(fBus->Count()), locale.toString(qint64(fBus->Notes().size())))
                      + Tr(kActivateHint));
    fTable->scrollToTop();
    // The keys start from the first row; nothing is selected, so its colour shows.
    if (fModel->rowCount() > 0)
        fTable->selectionModel()->setCurrentIndex(fModel->index(0, 0), QItemSelectionModel::NoUpdate);
    ShowCount();
}

bool TBusView::IsCurrent() const
{
    if (!fBus)
        return false;
    const TSharedCapture::TRead store = fCapture->Read();
    // Both must match: a changed record count makes the analysis stale even if the generation
    // stayed the same.
    return store->Generation() == fGeneration && store->GetCountI() == fBus->RecordCount();
}

void TBusView::Clear()
{
    // The models drop their pointers before fBus is reset below; in the other order they would
    // point at a destroyed analysis.
    fModel->Show(nullptr, nullptr);
    fDeviceModel->Show(nullptr, nullptr);
    fDeviceModel->SetReplyStats({});
    fHistogram->Clear();
    fSummary->clear();
    fBus.reset();
    fCapture = nullptr;
    ShowCount();
}

void TBusView::CopyRows()
{
    const QItemSelection selection = fTable->selectionModel()->selection();
    qint64 rows = 0;
    // Adds up range heights before any row number is stored, so selecting a million rows is
    // refused without building a list of them. Exactly kMaxCopyRows rows still pass.
    for (const QItemSelectionRange& range : selection)
        rows += range.height();
    if (rows > kMaxCopyRows) {
        const QLocale locale;
        UiServices().ShowInformation(Tr(kMsgTooManyToCopy).arg(locale.toString(rows), locale.toString(kMaxCopyRows)));
        return;
    }
    std::vector<int> selected;
    for (const QItemSelectionRange& range : selection)
        for (int row = range.top(); row <= range.bottom(); ++row)
            selected.push_back(row);
    // Ranges come in the order they were selected; the rows go out in the table's order, each once.
    std::sort(selected.begin(), selected.end());
    // std::unique drops equal neighbours only, hence the sort first: ranges 7-8, 2-3 and 3-4
    // become 2, 3, 4, 7, 8.
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    QString text;
    for (const int row : selected) {
        QStringList cells;
        for (int column = 0; column < kBusColumns; ++column) {
            if (!fTable->isColumnHidden(column))
                cells << fModel->Text(row, static_cast<TBusColumn>(column));
        }
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    // With nothing selected, the clipboard keeps what it had.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void TBusView::SetColumnWidths()
{
    const QFontMetrics metrics = fTable->fontMetrics();
    const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
    const int fixedDigit = QFontMetrics(TextFont(fTable)).horizontalAdvance(QLatin1Char('0'));
    for (const TWidth& width : kWidths) {
        const int unit = width.fColumn == TBusColumn::Text ? fixedDigit : digit;
        // With digits 8 pixels wide, the Record column gets 7 * 8 + 10 = 66 pixels.
        fTable->setColumnWidth(static_cast<int>(width.fColumn), width.fChars * unit + kCellPadding);
    }
    // Starts from the heading's width, so a heading longer than all its column's words still fits.
    // The column's value is also its index in kHeadings.
    auto widest = [&metrics](const auto& words, TBusColumn column) {
        int widthOf = metrics.horizontalAdvance(Tr(kHeadings[static_cast<size_t>(column)]));
        for (const char* word : words)
            widthOf = std::max(widthOf, metrics.horizontalAdvance(Tr(word)));
        return widthOf + kCellPadding;
    };
    fTable->setColumnWidth(static_cast<int>(TBusColumn::Kind), widest(kKinds, TBusColumn::Kind));
    fTable->setColumnWidth(static_cast<int>(TBusColumn::End), widest(kEnds, TBusColumn::End));
    // The device columns follow their contents, whereas the transactions table keeps widths worked
    // out without looking at its rows.
    fDeviceTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    fDeviceTable->horizontalHeader()->setStretchLastSection(true);
}

void TBusView::ShowHistogram(int deviceRow)
{
    if (deviceRow < 0) {
        fHistogram->Clear();
        return;
    }
    // A device that was never asked anything has no statistics; the histogram then still carries
    // its address, over empty counts.
    const TBusReplyStats* stats = fDeviceModel->ReplyStats(deviceRow);
    fHistogram->Show(fDeviceModel->Text(deviceRow, int(TBusDeviceColumn::Address)),
                     stats ? stats->fBins : ReplyHistogram::TCounts{});
}
