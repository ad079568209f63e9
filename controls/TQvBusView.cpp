/*
 * Decodes a capture into a bus analysis and shows it as a table of transactions above a table of
 * devices, under a line of totals. Show builds the analysis, which the view owns, and hands it
 * with a pointer to the caller's store to both models; Clear takes both away again. Activating a
 * transaction's row emits the range of records it came from. The store is not copied, so it has to
 * stay alive until Clear or the next Show.
 */
#include "controls/TQvBusView.h"

#include "analysis/TBusAnalysis.h"
#include "capture/TQvGpibMon_v001.h"
#include "controls/TQvBusModels.h"
#include "controls/TQvBusView_Texts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

using namespace BusViewTexts;

namespace {

// Column widths in characters of the table's font (the text column in those of the fixed font).
struct TWidth {
    TBusColumn fColumn;
    int fChars;
};
// The warnings column has no entry: it comes last, and the header stretches its last section over
// the width left.
constexpr TWidth kWidths[] = {
    {TBusColumn::Record, 8},    {TBusColumn::Time, 16}, {TBusColumn::Delta, 12},  {TBusColumn::Kind, 16},
    {TBusColumn::Talker, 18},   {TBusColumn::Listeners, 18}, {TBusColumn::End, 8}, {TBusColumn::Length, 7},
    {TBusColumn::Text, 48},     {TBusColumn::Reply, 12},
};
// The summary pane's share of the height when it is first shown.
constexpr int kTableShare = 4;
constexpr int kDeviceShare = 1;

// The fixed-pitch font of the message texts, as large as the table's own.
QFont TextFont(const QWidget* table)
{
    // The size is carried over in points, so the table's font has to be one set in points; a font
    // set in pixels reports -1 here.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(table->font().pointSizeF());
    return font;
}

void SetUpTable(QTableView* table)
{
    // Rows of one height, never measured one by one: a table of a million rows costs nothing
    // until it is drawn.
    const int height = std::max(table->fontMetrics().height(), QFontMetrics(TextFont(table)).height());
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row takes the taller of the two fonts plus 4 pixels: heights of 16 and 18 give rows of
    // 22.
    table->verticalHeader()->setDefaultSectionSize(height + 4);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without wrapping a long text stays on one line and is cut with an ellipsis, which the fixed
    // row height relies on.
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
    table->setShowGrid(true);
    table->setCornerButtonEnabled(false);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setStretchLastSection(true);
}

} // namespace

TQvBusView::TQvBusView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    fSummary = new QLabel(this);
    fSummary->setObjectName(QStringLiteral("BusSummary"));
    fSummary->setContentsMargins(4, 2, 4, 0);
    fSplitter = new QSplitter(Qt::Vertical, this);
    fSplitter->setChildrenCollapsible(false);

    fModel = new TQvBusModel(this);
    fTable = new QTableView(fSplitter);
    fTable->setObjectName(QStringLiteral("BusTable"));
    fTable->setModel(fModel);
    // The font is derived from the table's own, so the table has to exist first; SetUpTable
    // measures the same font for the row height.
    fModel->SetTextFont(TextFont(fTable));
    SetUpTable(fTable);

    auto* devicePane = new QWidget(fSplitter);
    auto* deviceLayout = new QVBoxLayout(devicePane);
    deviceLayout->setContentsMargins(0, 0, 0, 0);
    deviceLayout->setSpacing(2);
    auto* deviceTitle = new QLabel(kDevicesTitle, devicePane);
    deviceTitle->setContentsMargins(4, 2, 4, 0);
    fDeviceModel = new TQvBusDeviceModel(this);
    fDeviceTable = new QTableView(devicePane);
    fDeviceTable->setObjectName(QStringLiteral("BusDevices"));
    fDeviceTable->setModel(fDeviceModel);
    SetUpTable(fDeviceTable);
    deviceLayout->addWidget(deviceTitle);
    deviceLayout->addWidget(fDeviceTable, 1);

    // Both widgets are in the splitter already as its children. Adding them again moves each to
    // the end, which settles the order: the table is index 0 and the device pane index 1, as the
    // stretch factors below expect.
    fSplitter->addWidget(fTable);
    fSplitter->addWidget(devicePane);
    fSplitter->setStretchFactor(0, kTableShare);
    fSplitter->setStretchFactor(1, kDeviceShare);
    layout->addWidget(fSummary);
    layout->addWidget(fSplitter, 1);
    setFocusProxy(fTable);

    connect(fTable, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        // A negative first record means there is nothing to show, and no signal goes out.
        const qint64 first = fModel->FirstRecord(index.row());
        if (first >= 0)
            emit RecordsActivated(first, fModel->LastRecord(index.row()));
    });
    // Comes after setModel, because a header has no sections to size until its model gives it
    // columns.
    SetColumnWidths();
}

// Defaulted here, where TBusAnalysis is a complete type, as deleting it through fBus requires.
TQvBusView::~TQvBusView() = default;

void TQvBusView::Show(const TQvGpibMon& store)
{
    // The models must let go of the old analysis before the assignment to fBus below deletes it.
    Clear();
    // Override cursors stack, so this one needs its restore at the end; a return added in between
    // would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    fBus = std::make_unique<const TBusAnalysis>(TBusAnalysis::Decode(store));
    fStore = &store;
    fModel->Show(fStore, fBus.get());
    fDeviceModel->Show(fStore, fBus.get());
    // Times are there for a whole capture or not at all.
    for (TBusColumn column : {TBusColumn::Time, TBusColumn::Delta, TBusColumn::Reply})
        fTable->setColumnHidden(static_cast<int>(column), !store.HasTimes());
    // The locale groups the digits, so 12345 transactions read as "12,345" in a Japanese or
    // English one.
    const QLocale locale;
    fSummary->setText(kSummary.arg(locale.toString(fBus->Count()), locale.toString(qint64(fBus->Notes().size()))));
    fTable->scrollToTop();
    // An empty analysis has no row 0 to make current.
    if (fBus->Count() > 0)
        fTable->setCurrentIndex(fModel->index(0, 0));
    QApplication::restoreOverrideCursor();
}

void TQvBusView::Clear()
{
    // The models are emptied before fBus is reset, so that they do not outlast the analysis they
    // were given. Calling this on an empty view does no harm, and Show does so the first time.
    fModel->Show(nullptr, nullptr);
    fDeviceModel->Show(nullptr, nullptr);
    fSummary->clear();
    fBus.reset();
    fStore = nullptr;
}

void TQvBusView::SetColumnWidths()
{
    const int charWidth = fTable->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const QFontMetrics fixed(TextFont(fTable));
    for (const TWidth& width : kWidths) {
        // A width is characters times the digit width plus 8 pixels: 16 characters of 7 pixels
        // give 120.
        const int unit = width.fColumn == TBusColumn::Text ? fixed.horizontalAdvance(QLatin1Char('0')) : charWidth;
        fTable->setColumnWidth(static_cast<int>(width.fColumn), width.fChars * unit + 8);
    }
    // The device columns follow their contents instead of a width table; the last one still
    // stretches.
    fDeviceTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    fDeviceTable->horizontalHeader()->setStretchLastSection(true);
}
