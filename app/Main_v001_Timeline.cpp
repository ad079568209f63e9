#include "app/Main_v001_Timeline.h"

#include "app/Main_v001.h"
#include "analysis/TBusAnalysis.h"
#include "analysis/TTimeline.h"
#include "controls/TBusModels.h"
#include "controls/TBusView.h"
#include "controls/TLogArea.h"
#include "controls/TLogBox.h"
#include "controls/TTimelineStrip.h"
#include "lines/TLogLines.h"
#include "settings/TQvIniFile_v002.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

using namespace TimelineWindowTexts;

namespace {

using TRecords = std::optional<std::pair<qint64, qint64>>;

// The records of lines [first, last] of a log view over `records` records: from the first line in
// sight made of records to the last; none when no line in sight is (the run's own lines).
TRecords RecordsInSight(const TLogLines& lines, qint64 records, qint64 first, qint64 last)
{
    last = std::min(last, lines.Count() - 1);
    TLineRecords from, to;
    for (qint64 line = first; line <= last && from.IsEmpty(); ++line)
        from = lines.RecordsIn(line);
    for (qint64 line = last; line >= first && to.IsEmpty(); --line)
        to = lines.RecordsIn(line);
    if (records <= 0 || from.IsEmpty())
        return std::nullopt;
    return std::pair(std::min(from.fFirst, records - 1), std::min(to.fLast, records - 1));
}

// The line made of `record`; when none is (a command record in the received text, a closing record
// the normal log drops), the nearer in records of the lines before and after it; -1 when no line is
// made of records.
qint64 NearestLine(const TLogLines& lines, qint64 record)
{
    const qint64 after = lines.LineWith(record);
    const TLineRecords next = lines.RecordsIn(after);
    if (!next.IsEmpty() && next.fFirst <= record)
        return after;
    qint64 before = after < 0 ? lines.Count() : after;
    TLineRecords previous;
    while (previous.IsEmpty() && --before >= 0)
        previous = lines.RecordsIn(before);
    if (previous.IsEmpty())
        return next.IsEmpty() ? -1 : after;
    if (next.IsEmpty())
        return before;
    return record - previous.fLast < next.fFirst - record ? before : after;
}

} // namespace

TMainTimeline::TMainTimeline(TForm1& form, TTimelineStrip& strip, TSharedCapture& capture)
    : fForm(form), fStrip(strip), fCapture(capture), fGeneration(capture.State().fGeneration)
{
    // Scrolling moves many lines a second: the band follows once per turn of the event loop.
    fFollow = new QTimer(this);
    fFollow->setSingleShot(true);
    fFollow->setInterval(0);
    connect(fFollow, &QTimer::timeout, this, &TMainTimeline::FollowView);
    const auto follow = [this] { fFollow->start(); };
    for (QScrollBar* bar : {fForm.Memo1->View()->verticalScrollBar(), fForm.BusView1->Table()->verticalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, follow);
        connect(bar, &QScrollBar::rangeChanged, this, follow);
    }
    connect(fForm.LogPages, &QStackedWidget::currentChanged, this, follow);
    // A new view in the log box starts a new selection, whether or not its bar changes.
    connect(fForm.Memo1->View(), &TLogArea::SelectionChanged, this, follow);
    connect(&fStrip, &TTimelineStrip::RecordActivated, this, &TMainTimeline::GoTo);
    connect(&fForm, &TForm1::RunFinished, this, &TMainTimeline::Rebuild);
    // Told on the writing thread; only a new generation matters, never a record added.
    fListening = fCapture.Listen([this](const TCaptureChange& change) {
        if (fGeneration.exchange(change.fGeneration) == change.fGeneration)
            return;
        if (QThread::currentThread() == thread())
            CaptureReplaced();
        else
            QMetaObject::invokeMethod(this, &TMainTimeline::CaptureReplaced, Qt::QueuedConnection);
    });
    Rebuild();
}

TMainTimeline::~TMainTimeline() = default;

void TMainTimeline::Rebuild()
{
    std::shared_ptr<const TTimeline> timeline;
    {
        const TSharedCapture::TRead store = fCapture.Read();
        timeline = std::make_shared<const TTimeline>(TTimeline::Build(*store));
    }
    fStrip.SetTimeline(std::move(timeline));
    FollowView();
}

void TMainTimeline::CaptureReplaced()
{
    if (fForm.RunInProgress())
        fStrip.SetTimeline(nullptr);
    else
        Rebuild();
}

void TMainTimeline::FollowView()
{
    const TTimeline* timeline = fStrip.Timeline();
    if (!timeline)
        return;
    TRecords seen;
    if (fForm.IsBusAnalysisShown()) {
        const QTableView* table = fForm.BusView1->Table();
        const TBusModel* model = fForm.BusView1->Model();
        const int top = table->rowAt(0);
        int bottom = table->rowAt(table->viewport()->height() - 1);
        if (bottom < 0)
            bottom = model->rowCount() - 1;
        if (top >= 0)
            seen = std::pair(model->FirstRecord(top), model->LastRecord(bottom));
    } else if (const TLogArea* view = fForm.Memo1->View(); view->Lines() && !fForm.Memo1->IsEditing()) {
        seen = RecordsInSight(*view->Lines(), timeline->RecordCount(), view->TopLine(),
                              view->TopLine() + std::max(1, view->PageLines()) - 1);
    }
    if (seen)
        fStrip.ShowRecords(seen->first, seen->second);
    else
        fStrip.ShowRecords(-1, -1);
}

void TMainTimeline::GoTo(qint64 record)
{
    if (!fForm.IsBusAnalysisShown()) {
        // The simple and the detailed log open the detailed log at the record's bytes, as a bus table
        // row does; the other logs go to the record's line among their own.
        TLogArea* view = fForm.Memo1->View();
        const bool own = !fForm.Menu_Disp_SimpleLog->isChecked() && !fForm.Menu_Disp_DetailLog->isChecked()
                         && !fForm.Memo1->IsEditing() && view->Lines();
        const qint64 line = own ? NearestLine(*view->Lines(), record) : -1;
        if (line < 0) {
            fForm.Guarded([&] { fForm.ShowDetailRecords(record, record); });
            return;
        }
        view->ScrollToLine(line);
        view->SetSelection({line + 1, 0}, {line, 0});
        fForm.Memo1->setFocus();
        return;
    }
    const TBusAnalysis* bus = fForm.BusView1->Analysis();
    const qint64 row = bus ? bus->TransactionOf(record) : -1;
    if (row < 0)
        return;
    QTableView* table = fForm.BusView1->Table();
    const QModelIndex index = table->model()->index(int(row), 0);
    table->scrollTo(index, QAbstractItemView::PositionAtCenter);
    table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table->setFocus();
}

// ---- The window's side ----------------------------------------------------------------------------

QWidget* TForm1::CreateTimeline()
{
    auto* column = new QWidget(Splitter1);
    column->setObjectName(QStringLiteral("LogColumn"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    Timeline1 = new TTimelineStrip(column);
    Timeline1->setObjectName(QStringLiteral("Timeline1"));
    layout->addWidget(Timeline1);
    layout->addWidget(LogPages, 1);
    // Not one of the window's commands: it stays in reach during a run, as the strip does.
    Menu_Disp_Timeline = new QAction(tr(kCmd_Disp_Timeline), this);
    Menu_Disp_Timeline->setObjectName(QStringLiteral("Menu_Disp_Timeline"));
    Menu_Disp_Timeline->setCheckable(true);
    Menu_Disp_Timeline->setChecked(true);
    connect(Menu_Disp_Timeline, &QAction::toggled, Timeline1, &QWidget::setVisible);
    return column;
}

void TForm1::ConnectTimeline()
{
    fTimeline = std::make_unique<TMainTimeline>(*this, *Timeline1, *fCapture);
}

void TForm1::ReadTimelineSettings(TQvIniFile& ini)
{
    bool on = true;
    if (ini.Get(kKey_Timeline_ON, on))
        Menu_Disp_Timeline->setChecked(on);
}

void TForm1::WriteTimelineSettings(TQvIniFile& ini) const
{
    if (!Menu_Disp_Timeline->isChecked())
        ini.Add(kKey_Timeline_ON, false);
}
