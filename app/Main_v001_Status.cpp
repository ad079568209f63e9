// The main window's status bar and its title: what the capture is and, during a run, how it grows.
#include "app/Main_v001_Status.h"

#include "app/Main_v001.h"
#include "app/Main_v001_Texts.h"
#include "capture/TSharedCapture.h"

#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QTimer>

namespace {

const char* const kStatusRecords = QT_TRANSLATE_NOOP("TMainStatusBar", "レコード数: %1");
const char* const kStatusElapsed = QT_TRANSLATE_NOOP("TMainStatusBar", "経過時間: %1");
const char* const kStatusRate = QT_TRANSLATE_NOOP("TMainStatusBar", "%1 レコード/秒  %2 バイト/秒");
const char* const kStatusJournal = QT_TRANSLATE_NOOP("TMainStatusBar", "ジャーナル: %1 (%2)");
// A run with a keep limit dropped its oldest records: %1 how many.
const char* const kStatusKeptInJournal = QT_TRANSLATE_NOOP("TMainStatusBar", "それより前の %1 レコードはジャーナルにあります");
const char* const kStatusKeptGone = QT_TRANSLATE_NOOP("TMainStatusBar", "それより前の %1 レコードは保持していません");
constexpr int kPartMargin = 4;
// The window's title with the capture's file: %1 the file's name, %2 the window's caption.
const QString kTitleWithFile = QStringLiteral("%1 - %2");

} // namespace

TMainStatusBar::TMainStatusBar(const TSharedCapture& capture, QWidget* parent)
    : QStatusBar(parent), fCapture(capture), fTimer(new QTimer(this))
{
    fClock.start();
    fTimer->setInterval(kUpdateMs);
    connect(fTimer, &QTimer::timeout, this, &TMainStatusBar::Update);
    // All permanent, so that a message shown in the bar never hides them.
    fRecords = AddPart("StatusRecords", 0);
    fElapsed = AddPart("StatusElapsed", 0);
    fRate = AddPart("StatusRate", 0);
    fJournal = AddPart("StatusJournal", 1);
    fTrigger = AddPart("StatusTrigger", 0);
    fKept = AddPart("StatusKept", 0);
    fSelection = AddPart("StatusSelection", 0);
}

QLabel* TMainStatusBar::AddPart(const char* name, int stretch)
{
    auto* label = new QLabel(this);
    label->setObjectName(QLatin1String(name));
    // A little air between the parts, as the panes of a status bar have.
    label->setContentsMargins(kPartMargin, 0, kPartMargin, 0);
    addPermanentWidget(label, stretch);
    return label;
}

void TMainStatusBar::RunCommanded()
{
    fBeforeRun = fCapture.Read()->Lineage();
}

void TMainStatusBar::RunStarted()
{
    fMeter.Start(fClock.elapsed(), fBeforeRun);
    fTimer->start();
    Update();
}

void TMainStatusBar::RunEnded()
{
    fTimer->stop();
    fMeter.Stop(fClock.elapsed());
    Update();
}

void TMainStatusBar::Update()
{
    const qint64 now = fClock.elapsed();
    qint64 dropped = 0;
    {
        const auto read = fCapture.Read();
        fMeter.Look(now, *read);
        dropped = read->FirstNumber();
    }
    ShowDropped(dropped);
    const QLocale locale;
    fRecords->setText(tr(kStatusRecords).arg(locale.toString(fMeter.Records())));
    fElapsed->setText(tr(kStatusElapsed).arg(TCaptureMeter::ElapsedText(fMeter.ElapsedMs(now))));
    fRate->setText(tr(kStatusRate)
                       .arg(locale.toString(qRound64(fMeter.RecordsPerSecond())),
                            locale.toString(qRound64(fMeter.BytesPerSecond()))));
}

void TMainStatusBar::CaptureLoaded()
{
    fTimer->stop();
    const qint64 records = fCapture.Read()->GetCountI();
    fRecords->setText(tr(kStatusRecords).arg(QLocale().toString(records)));
    fElapsed->clear();
    fRate->clear();
    ShowDropped(0);
}

void TMainStatusBar::ShowDropped(qint64 dropped)
{
    if (dropped == 0) {
        fKept->clear();
        return;
    }
    // Where they are: in the journal when the run has one.
    const char* const text = fJournal->toolTip().isEmpty() ? kStatusKeptGone : kStatusKeptInJournal;
    fKept->setText(tr(text).arg(QLocale().toString(dropped)));
}

void TMainStatusBar::SetJournal(const QString& path, qint64 bytes)
{
    if (path.isEmpty()) {
        fJournal->clear();
        fJournal->setToolTip({});
        return;
    }
    fJournal->setText(tr(kStatusJournal).arg(QFileInfo(path).fileName(), QLocale().formattedDataSize(bytes)));
    fJournal->setToolTip(path);
}

void TForm1::CreateStatusBar()
{
    StatusBar1 = new TMainStatusBar(*fCapture, this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);
}

void TForm1::ShowCaptureName(const QString& path)
{
    using MainTexts::kCaption;
    setWindowTitle(path.isEmpty() ? kCaption : kTitleWithFile.arg(NameOf(path), kCaption));
}
