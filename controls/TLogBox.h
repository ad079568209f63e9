#pragma once
// TLogBox: the main window's log box (Memo1). It shows a log view (TLogLines) through TLogArea,
// which draws only what is in sight, so a view of millions of lines is on screen at once; and it
// stays editable as the text box always was.
//
// Editing: the first key that would change the text turns the log into an editable text document
// (a QPlainTextEdit holding the whole text) at the place the cursor is, and the key goes on to it.
// A document costs some 350 bytes and 5 µs per line, so only a log of at most kEditableLines lines
// is turned; a larger one stays as it is and the user is told why. From then on the box holds the
// user's text until a view or a run replaces it, as the text box did.
//
// Find (Ctrl+F, F3, Shift+F3) works in both the log and the document.
#include "lines/TLogLines.h"
#include "lines/TLogText.h"

#include <QWidget>
#include <memory>

class QAction;
class QPlainTextEdit;
class QStackedLayout;
class TAnsiTextWriter;
class TLogFindBar;
class TLogArea;

class TLogBox : public QWidget {
    Q_OBJECT

public:
    // The largest log that editing turns into a text document.
    static constexpr qint64 kEditableLines = 200000;

    explicit TLogBox(QWidget* parent = nullptr);
    ~TLogBox() override;

    // Shows `lines` (null: an empty log), leaving an edited document behind.
    void ShowLines(std::shared_ptr<const TLogLines> lines);
    // The log shown has grown: the new lines are drawn, and the end followed while it was in sight.
    void LinesAppended();

    bool IsEditing() const;
    // Turns the log into an editable document; false (after telling the user) when it is too large,
    // false (with a beep) while the box is read-only.
    bool BeginEditing();
    // Read-only, the box still scrolls, selects, copies and finds, but no key edits it, the log nor
    // an edited document (a live log while its run goes on).
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return fReadOnly; }

    // The box's whole text, each line followed by LF, as the text box gave it. It builds the text:
    // for small logs (editing, tests), never for saving.
    QString toPlainText() const;
    // Puts `text` in the box as the user's own text (an editable document).
    void setPlainText(const QString& text);
    // An empty log.
    void clear();
    // Adds `line` and a line end at the end of the edited document.
    void AppendEditedLine(const QString& line);

    // Writes the box's text with CR LF after every line, piece by piece (a progress dialog shows for
    // long logs, with a Cancel button when `cancellable`). False when the user cancelled; file
    // errors throw.
    bool WriteText(TAnsiTextWriter& writer, bool cancellable = true);
    // Writes `lines` as WriteText writes a log, the progress dialog over `parent`.
    static bool WriteLines(QWidget* parent, const TLogLines& lines, TAnsiTextWriter& writer, bool cancellable);
    // The box's text for a file written from it (with a Cancel button when `cancellable`). The box
    // must outlive it.
    TLogBoxText Text(bool cancellable = false);

    // The font of the text (the find bar keeps the window's).
    void SetTextFont(const QFont& font);
    // The hourglass over the text, or the text cursor.
    void SetBusyCursor(bool busy);

    // Finds the find bar's text from the cursor on; false when there is none.
    bool FindNext(bool forward);
    void OpenFindBar();

    TLogArea* View() const { return fView; }
    QPlainTextEdit* Editor() const { return fEditor; }
    TLogFindBar* FindBar() const { return fFindBar; }
    // The text area on show: the log's or the document's.
    QWidget* viewport() const;

private:
    void OnEditAttempted(QEvent* event);

    QStackedLayout* fPages;
    TLogArea* fView;
    QPlainTextEdit* fEditor;
    TLogFindBar* fFindBar;
    QAction* fFind;
    // The user was told that this log is too large to edit.
    bool fToldTooLarge = false;
    bool fReadOnly = false;
};
