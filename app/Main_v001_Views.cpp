// The views of the capture (the four logs and the bus analysis) and the macro box's lines.
#include "app/Main_v001.h"

#include "analysis/TBusAnalysis.h"
#include "capture/TQvGpibMon_v001.h"
#include "controls/TPlainTextLines.h"
#include "controls/TBusView.h"
#include "controls/TLogBox.h"
#include "controls/TLogArea.h"
#include "lines/TBusListingLines.h"
#include "lines/TCaptureLines.h"
#include "lines/TLogDetailLines.h"

#include <QActionGroup>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTimer>

void TForm1::ShowView(std::shared_ptr<const TLogLines> lines, QAction* command)
{
    // A view is built from the store in one pass and draws its lines when they are in sight; the
    // live log gives way to it.
    fLogTimer->stop();
    fLiveLog.reset();
    ShowLogPage();
    Memo1->ShowLines(std::move(lines));
    CheckView(command);
    MarksChanged();
}

void TForm1::ShowLogPage()
{
    TurnLogPage(Memo1);
    // Kept only for the way back from the records a row showed.
    if (!fKeepBusAnalysis)
        BusView1->Clear();
    UpdateBusTableCommands();
}

bool TForm1::TurnLogPage(QWidget* page)
{
    QWidget* left = LogPages->currentWidget();
    if (left == page)
        return false;
    const bool focused = left->isAncestorOf(QApplication::focusWidget());
    LogPages->setCurrentWidget(page);
    if (focused)
        page->setFocus();
    return true;
}

void TForm1::CheckView(QAction* command)
{
    if (command) {
        command->setChecked(true);
    } else if (QAction* checked = fViewGroup->checkedAction()) {
        checked->setChecked(false);
    }
}

void TForm1::ShowLogSimple()
{
    ShowView(MakeLogView(Menu_Disp_SimpleLog), Menu_Disp_SimpleLog);
}

void TForm1::ShowLogNormal()
{
    ShowView(MakeLogView(Menu_Disp_NormLog), Menu_Disp_NormLog);
}

void TForm1::ShowLogDetail()
{
    ShowView(MakeLogView(Menu_Disp_DetailLog), Menu_Disp_DetailLog);
}

void TForm1::ShowRxAscii()
{
    ShowView(MakeLogView(Menu_Disp_ASC), Menu_Disp_ASC);
}

void TForm1::ShowBusAnalysis()
{
    fLogTimer->stop();
    fLiveLog.reset();
    // The log box lets go of its view (and of an edited text) as it does for any other view.
    Memo1->clear();
    // Back from the detailed log of a row: the table as it was left, its row and scroll kept.
    if (IsBusAnalysisShown() || !BusView1->IsCurrent())
        BusView1->Show(*fCapture);
    TurnLogPage(BusView1);
    CheckView(Menu_Disp_Bus);
    UpdateBusTableCommands();
    MarksChanged();
}

bool TForm1::IsBusAnalysisShown() const
{
    return LogPages->currentWidget() == BusView1;
}

void TForm1::ShowDetailRecords(qint64 first, qint64 last)
{
    auto lines = std::make_shared<TCaptureLines<TLogDetailLines>>(*fCapture, LogPrefixSwitches());
    const qint64 start = lines->Ask([first](const TLogDetailLines& view) { return view.FirstLine(first); }, qint64(0));
    const qint64 end = lines->Ask([last](const TLogDetailLines& view) { return view.FirstLine(last + 1); }, qint64(0));
    fKeepBusAnalysis = true;
    const auto keptNoLonger = qScopeGuard([this] { fKeepBusAnalysis = false; });
    ShowView(lines, Menu_Disp_DetailLog);
    TLogArea* view = Memo1->View();
    view->ScrollToLine(start);
    view->SetSelection({end, 0}, {start, 0});
    Memo1->setFocus();
}

bool TForm1::WriteBusListing(TAnsiTextWriter& writer, bool cancellable)
{
    // The listing measures its columns over every row before its first line: an hourglass till then.
    const auto listing = [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        return std::make_unique<const TCaptureLines<TBusListingLines>>(*BusView1->Capture(), *BusView1->Analysis());
    }();
    return TLogBox::WriteLines(this, *listing, writer, cancellable);
}

TLogBoxText TForm1::EditDataText(bool cancellable)
{
    if (!IsBusAnalysisShown())
        return Memo1->Text(cancellable);
    return TLogBoxText([this] { return BusView1->Analysis()->Count() == 0; },
                       [this, cancellable](TAnsiTextWriter& writer) { return WriteBusListing(writer, cancellable); });
}

void TForm1::AddLine(QPlainTextEdit* memo, const QString& line)
{
    AddPlainTextLine(memo, line);
}

QStringList TForm1::MacroLines()
{
    // One entry per line the user typed (a block): wrapping is for the eye only, never a line of
    // its own. The blocks' own text, as the plain-text copy would turn non-breaking spaces into spaces.
    QStringList lines;
    for (QTextBlock block = Memo2->document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}
