/*
 * Keeps two pages in one place, a viewer that paints a log and a plain text editor that holds a
 * whole document. Which page is current is the only record of whether the text is being edited,
 * and finding, saving and reading the text all ask IsEditing before choosing their source. A key
 * refused by the viewer arrives as a signal; BeginEditing copies the log into the editor, and the
 * same event is then sent on to it. ShowLines goes the other way and empties the editor, while
 * setPlainText makes the viewer let go of its log, so the text is not held twice.
 */
#include "controls/TLogBox.h"

#include "controls/TPlainTextLines.h"
#include "controls/TLogFindBar.h"
#include "controls/TLogArea.h"
#include "platform/TAnsiText.h"
#include "platform/TUiServices.h"
#include "lines/TLogText.h"

#include <QAction>
#include <QApplication>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

// Only marked for translation here; tr() looks it up when it is shown. A translation has to keep
// both places: %1 takes the log's line count and %2 the limit.
const char* const kMsgTooLargeToEdit = QT_TRANSLATE_NOOP(
    "TLogBox", "このログは %1 行あり、編集できる大きさ (%2 行まで) を超えているため、編集できません。\n"
                 "コピー、検索、メニュー \"ファイル\" > \"名前を付けて保存\" > \"編集 データ\" での保存はできます。");
const char* const kSaving = QT_TRANSLATE_NOOP("TLogBox", "編集 データ を保存しています...");
const char* const kCancel = QT_TRANSLATE_NOOP("TLogBox", "キャンセル");
const char* const kFindCaption = QT_TRANSLATE_NOOP("TLogBox", "検索(&F)...");

// A save that takes longer than this shows its progress.
constexpr int kProgressAfterMs = 500;
// Progress runs in thousandths, not lines, because the dialog counts in int and a log's line count
// is a qint64.
constexpr int kProgressSteps = 1000;
// A selection up to this long is taken as the text to find when the find bar opens.
constexpr qsizetype kMaxFindText = 1000;

} // namespace

// Every widget and action made here has a Qt parent that deletes it, so the destructor has nothing
// to do.
TLogBox::TLogBox(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* pages = new QWidget(this);
    fPages = new QStackedLayout(pages);
    fView = new TLogArea(pages);
    fView->setObjectName(QStringLiteral("LogView"));
    fEditor = new QPlainTextEdit(pages);
    fEditor->setObjectName(QStringLiteral("LogEditor"));
    fEditor->setLineWrapMode(QPlainTextEdit::NoWrap);
    fEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without an undo history the document keeps no record of its changes, and Undo does nothing
    // in it.
    fEditor->setUndoRedoEnabled(false);
    fPages->addWidget(fView);
    fPages->addWidget(fEditor);
    fFindBar = new TLogFindBar(this);
    fFindBar->hide();
    layout->addWidget(pages, 1);
    layout->addWidget(fFindBar);
    setFocusProxy(fView);

    fFind = new QAction(tr(kFindCaption), this);
    fFind->setShortcut(QKeySequence::Find);
    // Works while the focus is in either page or in the find bar, and leaves the same keys free
    // elsewhere in the window.
    fFind->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(fFind, &QAction::triggered, this, &TLogBox::OpenFindBar);
    auto* findNext = new QAction(this);
    findNext->setShortcut(QKeySequence::FindNext);
    findNext->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(findNext, &QAction::triggered, this, [this] { FindNext(true); });
    auto* findPrevious = new QAction(this);
    findPrevious->setShortcut(QKeySequence::FindPrevious);
    findPrevious->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(findPrevious, &QAction::triggered, this, [this] { FindNext(false); });
    addActions({fFind, findNext, findPrevious});
    fView->addAction(fFind);

    connect(fView, &TLogArea::EditAttempted, this, &TLogBox::OnEditAttempted);
    connect(fFindBar, &TLogFindBar::FindRequested, this, &TLogBox::FindNext);
    // The page may have changed while the bar was open, so it is looked up at the time of closing.
    connect(fFindBar, &TLogFindBar::Closed, this, [this] { fPages->currentWidget()->setFocus(); });
}

TLogBox::~TLogBox() = default;

void TLogBox::ShowLines(std::shared_ptr<const TLogLines> lines)
{
    // Asked before the page changes, since a hidden editor loses the focus.
    const bool focused = fEditor->hasFocus();
    fView->SetLines(std::move(lines));
    fPages->setCurrentWidget(fView);
    fEditor->clear();
    // The message about size is given once per log, and this is a new one.
    fToldTooLarge = false;
    if (focused)
        fView->setFocus();
}

void TLogBox::LinesAppended()
{
    fView->LinesAppended();
}

// Both halves are needed: the flag keeps BeginEditing from leaving the log, and the editor's own
// setting stops typing in a document already open. setPlainText still replaces the text.
void TLogBox::SetReadOnly(bool readOnly)
{
    fReadOnly = readOnly;
    fEditor->setReadOnly(readOnly);
}

bool TLogBox::IsEditing() const
{
    return fPages->currentWidget() == fEditor;
}

bool TLogBox::BeginEditing()
{
    if (IsEditing())
        return true;
    if (fReadOnly) {
        QApplication::beep();
        return false;
    }
    // Lines() is dereferenced here and in toPlainText, so the view has to hold an empty log, not a
    // null pointer, after SetLines(nullptr).
    const qint64 count = fView->Lines()->Count();
    // A log of exactly 200000 lines can still be edited; one more line and it is refused.
    if (count > kEditableLines) {
        // Told once per log; later keys only beep.
        if (fToldTooLarge) {
            QApplication::beep();
        } else {
            fToldTooLarge = true;
            const QLocale locale;
            UiServices().ShowInformation(tr(kMsgTooLargeToEdit).arg(locale.toString(count), locale.toString(kEditableLines)));
        }
        return false;
    }
    // Override cursors stack, so each needs its restore. The refusals all return above this point;
    // a return added below would leave the hourglass on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The position is read first because setPlainText takes the log out of the view, which puts
    // its cursor and scrolling back to the top.
    const TLogPos anchor = fView->Anchor();
    const TLogPos cursor = fView->Cursor();
    const qint64 top = fView->TopLine();
    const int left = fView->horizontalScrollBar()->value();
    // The argument is built while the log page is still current, so toPlainText reads the log and
    // not the editor.
    setPlainText(toPlainText());
    // The cursor, the selection and the scrolling stay where they were.
    QTextDocument* document = fEditor->document();
    // A block's length counts its separator, so length() - 1 is the end of its text: a block at 10
    // holding "abc" has length 4, and column 9 becomes 13. The text's final line end gives the
    // document an empty last block, which matches the view's extra line.
    auto position = [document](TLogPos pos) {
        const QTextBlock block = document->findBlockByNumber(static_cast<int>(pos.fLine));
        return block.position() + static_cast<int>(std::min<qsizetype>(pos.fColumn, block.length() - 1));
    };
    QTextCursor textCursor(document);
    // Anchor first, then the cursor with KeepAnchor, so a selection made backwards stays
    // backwards.
    textCursor.setPosition(position(anchor));
    textCursor.setPosition(position(cursor), QTextCursor::KeepAnchor);
    fEditor->setTextCursor(textCursor);
    // Comes after setTextCursor, which may scroll to show the cursor. The editor's vertical bar
    // counts lines when nothing wraps, so the top line number is its value.
    fEditor->verticalScrollBar()->setValue(static_cast<int>(top));
    fEditor->horizontalScrollBar()->setValue(left);
    fEditor->setFocus();
    QApplication::restoreOverrideCursor();
    return true;
}

// The key that started the editing also takes effect in the document; if editing is refused, it is
// dropped.
void TLogBox::OnEditAttempted(QEvent* event)
{
    if (BeginEditing())
        QCoreApplication::sendEvent(fEditor, event);
}

QString TLogBox::toPlainText() const
{
    if (IsEditing())
        return fEditor->toPlainText();
    QString text;
    const TLogLines& lines = *fView->Lines();
    lines.Visit(0, lines.Count(), [&text](qint64, QStringView line) {
        text += line;
        text += QLatin1Char('\n');
        return true;
    });
    return text;
}

void TLogBox::setPlainText(const QString& text)
{
    fEditor->setPlainText(text);
    fPages->setCurrentWidget(fEditor);
    // The log is no longer shown: let go of it.
    fView->SetLines(nullptr);
}

void TLogBox::clear()
{
    ShowLines(nullptr);
}

// Meant for when the document is on show. It does not change the page, so with a log shown the
// line would go to the hidden editor and be lost at the next ShowLines.
void TLogBox::AppendEditedLine(const QString& line)
{
    AddPlainTextLine(fEditor, line);
}

// Both functions look at the page when they are called, so the result follows the box if it
// changes between log and document in the meantime.
TLogBoxText TLogBox::Text(bool cancellable)
{
    return TLogBoxText([this] { return IsEditing() ? fEditor->document()->isEmpty() : fView->Lines()->Count() == 0; },
                       [this, cancellable](TAnsiTextWriter& writer) { return WriteText(writer, cancellable); });
}

bool TLogBox::WriteText(TAnsiTextWriter& writer, bool cancellable)
{
    if (IsEditing()) {
        // A document is written in one piece with no progress dialog, so `cancellable` has no
        // effect here. The editor separates lines with LF alone, and the last line gets no line
        // end of its own.
        QString text = fEditor->toPlainText();
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        writer.Write(text);
        return true;
    }
    // The log stays alive while the progress dialog lets events through.
    const std::shared_ptr<const TLogLines> lines = fView->Lines();
    return WriteLines(this, *lines, writer, cancellable);
}

bool TLogBox::WriteLines(QWidget* parent, const TLogLines& lines, TAnsiTextWriter& writer, bool cancellable)
{
    QProgressDialog progress(tr(kSaving), tr(kCancel), 0, kProgressSteps, parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kProgressAfterMs);
    // With these on, reaching the maximum would reset the dialog, and a reset also clears
    // wasCanceled(), so a Cancel pressed at the very end would go unnoticed.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    if (!cancellable)
        progress.setCancelButton(nullptr);
    // At least 1, so an empty log cannot cause a division by zero.
    const qint64 count = std::max<qint64>(1, lines.Count());
    return LogText::Write(lines, writer, [&progress, count](qint64 done) {
        // Multiplies before dividing, in 64 bits, since done / count alone would be 0 until the
        // end: 30000 of 120000 lines gives 250. Because the dialog is modal, setValue also lets
        // events through, which is how a click on Cancel gets seen.
        progress.setValue(static_cast<int>(done * kProgressSteps / count));
        return !progress.wasCanceled();
    });
}

void TLogBox::SetTextFont(const QFont& font)
{
    fView->setFont(font);
    fEditor->setFont(font);
}

void TLogBox::SetBusyCursor(bool busy)
{
    // Set on both viewports, so the shape stays right when the page changes.
    for (QWidget* area : {fView->viewport(), fEditor->viewport()})
        area->setCursor(busy ? Qt::WaitCursor : Qt::IBeamCursor);
}

QWidget* TLogBox::viewport() const
{
    return IsEditing() ? fEditor->viewport() : fView->viewport();
}

void TLogBox::OpenFindBar()
{
    // A selection within one line is what the user wants to find.
    QString selected;
    if (IsEditing())
        selected = fEditor->textCursor().selectedText();
    else if (fView->HasSelection() && fView->Anchor().fLine == fView->Cursor().fLine)
        selected = fView->SelectedText(kMaxFindText).value_or(QString());
    // QTextCursor marks a line break in its selected text with a paragraph separator, which shows
    // that a selection spans lines. A log selection over kMaxFindText characters arrives empty,
    // and the bar then keeps the text it had.
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        fFindBar->SetText(selected);
    fFindBar->Open();
}

bool TLogBox::FindNext(bool forward)
{
    const QString text = fFindBar->Text();
    // With nothing to look for, this only opens the bar; even if a selection fills it, the search
    // waits for the next request.
    if (text.isEmpty()) {
        OpenFindBar();
        return false;
    }
    TLogFindBar::TResult result = TLogFindBar::TResult::NotFound;
    if (IsEditing()) {
        QTextDocument::FindFlags flags;
        if (!forward)
            flags |= QTextDocument::FindBackward;
        if (fFindBar->CaseSensitivity() == Qt::CaseSensitive)
            flags |= QTextDocument::FindCaseSensitively;
        if (fEditor->find(text, flags)) {
            result = TLogFindBar::TResult::Found;
        } else {
            // On over the end: from the other end of the document.
            const QTextCursor kept = fEditor->textCursor();
            // The editor's find stops at the document's end, so a second search starts from the
            // other end. If the current selection is the only match, it is found again and
            // reported as wrapped. The saved cursor goes back when nothing matches.
            fEditor->moveCursor(forward ? QTextCursor::Start : QTextCursor::End);
            if (fEditor->find(text, flags))
                result = TLogFindBar::TResult::Wrapped;
            else
                fEditor->setTextCursor(kept);
        }
    } else if (const std::optional<TLogMatch> match = fView->Find(TLogSearch(text, fFindBar->CaseSensitivity()), forward)) {
        // The view goes on over the end by itself and says so in fWrapped, so one call is enough
        // here.
        result = match->fWrapped ? TLogFindBar::TResult::Wrapped : TLogFindBar::TResult::Found;
    }
    fFindBar->ShowResult(result, forward);
    return result != TLogFindBar::TResult::NotFound;
}
