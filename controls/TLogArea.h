#pragma once
// TLogArea: a read-only text area over a log view (TLogLines) of any size. It asks for the lines
// it paints, copies or finds, and keeps nothing of the others, so a log of tens of millions of lines
// scrolls, selects and finds as quickly as one of ten.
//
// It scrolls in whole lines: the vertical bar counts lines, never pixels (a pixel count of 30
// million lines would run past an int). Like a text box it shows one line more than the log has,
// the empty one after the last line end, and its text is every line followed by a line end.
//
// A key or an input-method event that would change the text is not handled here: EditAttempted
// hands it to the owner, which can turn the log into an editable document and pass the event on.
#include "lines/TLogFind.h"
#include "lines/TLogLines.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QTextLayout;

class TLogArea : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TLogArea(QWidget* parent = nullptr);
    ~TLogArea() override;

    // Shows `lines` from the top with the cursor on the first line; null shows an empty log.
    void SetLines(std::shared_ptr<const TLogLines> lines);
    const std::shared_ptr<const TLogLines>& Lines() const { return fLines; }
    // Puts `lines` in the place of the log shown, a log of the same lines in another dress (a record
    // number before each, say): the scrolling and the selection stay where they were.
    void ReplaceLines(std::shared_ptr<const TLogLines> lines);
    // The log has grown (a live log): takes in the new lines and, when the last line was in sight
    // before, keeps the end in sight.
    void LinesAppended();

    // Lines of the area: the log's lines and the empty line after them.
    qint64 LineCount() const { return fCount + 1; }
    QString LineText(qint64 line) const;

    // ---- Selection: from the anchor to the cursor, either way round -----------------------------
    TLogPos Anchor() const { return fAnchor; }
    TLogPos Cursor() const { return fCursor; }
    TLogPos SelectionStart() const { return std::min(fAnchor, fCursor); }
    TLogPos SelectionEnd() const { return std::max(fAnchor, fCursor); }
    bool HasSelection() const { return fAnchor != fCursor; }
    // Sets the selection (positions are clamped to the text) and brings the cursor into sight.
    void SetSelection(TLogPos anchor, TLogPos cursor);
    void SelectAll();
    // The selected text, lines joined by LF; nullopt when longer than `maxChars`.
    std::optional<QString> SelectedText(qsizetype maxChars) const;
    // Copies the selection to the clipboard; a selection of more than MaxCopyChars() characters is
    // refused with a message (it belongs in a file: the clipboard holds it whole, several times).
    void Copy();
    qsizetype MaxCopyChars() const { return fMaxCopyChars; }
    void SetMaxCopyChars(qsizetype chars) { fMaxCopyChars = chars; }

    // ---- Scrolling ----------------------------------------------------------------------------------
    qint64 TopLine() const { return fTop; }
    void ScrollToLine(qint64 top);
    // Whole lines that fit in the area.
    int PageLines() const;
    // Height of a line in pixels, and the space left above the first line and left of the text.
    int LineHeight() const;
    static constexpr int kMargin = 4;
    // The bar beside a marked record's line, in the margin.
    static constexpr int kMarkWidth = kMargin - 1;
    // Whether the last line is in sight.
    bool AtEnd() const { return fTop >= MaxTop(); }

    // ---- Colour: each line in the colour of what it is (TLogLineKind), or all in the text colour --
    bool IsColoured() const { return fColoured; }
    void SetColoured(bool coloured);

    // ---- Find -----------------------------------------------------------------------------------------
    // Finds `search` from the selection (after it forward, before it backward), on over the end,
    // and selects the match.
    std::optional<TLogMatch> Find(const TLogSearch& search, bool forward);

signals:
    // `event` (a key or an input-method event) would change the text; it is not handled.
    void EditAttempted(QEvent* event);
    void SelectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // One line on screen, laid out. A very long line is laid out only around the part in sight,
    // from character fOffset on, as if every character before it were as wide as a digit.
    struct TRow {
        qint64 fLine = 0;
        QString fText;
        qsizetype fOffset = 0;
        std::unique_ptr<QTextLayout> fLayout;
        TLogLineKind fKind = TLogLineKind::Plain;
    };

    qint64 MaxTop() const;
    void UpdateScrollBars();
    void SetTop(qint64 top);
    // Lays out the lines in sight, keeping rows that are still in sight.
    void LayOutRows();
    TRow MakeRow(qint64 line, QString text) const;
    const TRow* RowOf(qint64 line) const;
    qreal XOf(const TRow& row, qsizetype column) const;
    qreal XOfLine(qint64 line, qsizetype column) const;
    TLogPos PosAt(const QPoint& point) const;
    // The column of `line` nearest to `x` (pixels from the text's left edge).
    qsizetype ColumnAt(qint64 line, qreal x) const;
    TLogPos Clamp(TLogPos pos) const;
    void MoveCursor(TLogPos pos, bool keepAnchor);
    void EnsureVisible(TLogPos pos);
    enum class TMove { NextChar, PreviousChar, NextLine, PreviousLine, NextPage, PreviousPage, LineStart, LineEnd,
                       Start, End, NextWord, PreviousWord };
    // Moves the cursor as the movement key `move` does; with `select` the anchor stays.
    void Move(TMove move, bool select);
    TLogPos Moved(TMove move) const;
    TLogPos WordEdge(TLogPos pos, bool forward) const;
    void SelectWordAt(TLogPos pos);
    bool IsEdit(QKeyEvent* event) const;
    qreal DigitWidth() const;
    // The pen a row's text is drawn with.
    QColor TextColor(const TRow& row, QPalette::ColorGroup group) const;

    std::shared_ptr<const TLogLines> fLines;
    qint64 fCount = 0;          // lines of fLines as last taken in
    qint64 fTop = 0;            // first line in sight
    qint64 fBarScale = 1;       // lines per step of the vertical bar (1 unless past an int's range)
    qreal fWidestLine = 0;      // widest line laid out so far, for the horizontal bar
    std::vector<TRow> fRows;    // the lines in sight
    TLogPos fAnchor;
    TLogPos fCursor;
    // Where Up and Down keep the cursor across lines of different lengths.
    std::optional<qreal> fGoalX;
    bool fSelecting = false;    // the left button is down in the text
    QPoint fMousePoint;
    QBasicTimer fAutoScroll;    // scrolls on while a drag is held above or below the area
    qsizetype fMaxCopyChars = qsizetype(64) * 1024 * 1024;
    bool fColoured = false;
    mutable qreal fDigitWidth = 0; // width of a character of a long line; 0 until measured
    mutable int fLineHeight = 0;   // 0 until measured
};
