// TLogArea: lines on screen, scroll bars, the selection with the mouse, copy and find. The keys
// are in TLogArea_Keys.cpp.
#include "controls/TLogArea.h"

#include "controls/TLogColors.h"
#include "controls/TMarkStyle.h"

#include "platform/TUiServices.h"
#include "lines/TLogText.h"
#include "lines/TLogTextLines.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

const char* const kCopyCaption = QT_TRANSLATE_NOOP("TLogArea", "コピー(&C)");
const char* const kSelectAllCaption = QT_TRANSLATE_NOOP("TLogArea", "すべて選択(&A)");
const QString kMsgCopyTooLarge = QStringLiteral(
    "選択範囲が大きすぎるため、クリップボードにコピーできません。\n"
    "選択範囲を小さくするか、メニュー \"ファイル\" > \"名前を付けて保存\" > \"編集 データ\" でファイルに保存してください。");

// A text box's tab stops, in pixels.
constexpr qreal kTabStop = 80;
// Lines longer than this are laid out only around the part in sight, this many characters either side.
constexpr qsizetype kLongLine = 4096;
constexpr qsizetype kLongLineSlack = 1024;
// The vertical bar's range stays well inside an int; a longer log moves several lines per step.
constexpr qint64 kMaxBarSteps = qint64(1) << 30;
// A drag above or below the area scrolls on at this pace.
constexpr int kAutoScrollMs = 50;
// Horizontal step of the arrows of the horizontal bar, in pixels.
constexpr int kHorizontalStep = 20;

} // namespace

TLogArea::TLogArea(QWidget* parent) : QAbstractScrollArea(parent), fLines(std::make_shared<TLogTextLines>())
{
    // Without this attribute Qt sends no composed text, and inputMethodEvent() would not be
    // reached.
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    // Both bars stay shown, so a range changed from within LayOutRows() cannot show or hide one
    // and resize the viewport.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    horizontalScrollBar()->setSingleStep(kHorizontalStep);
    UpdateScrollBars();
}

TLogArea::~TLogArea() = default;

int TLogArea::LineHeight() const
{
    // A text box's line is as high as its laid-out line, rounded up.
    if (fLineHeight <= 0) {
        QTextLayout layout(QStringLiteral("0"), font());
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        // Kept until a font change sets it back to 0. At least 1, because PageLines(), PosAt() and
        // timerEvent() divide by it.
        fLineHeight = std::max(1, static_cast<int>(std::ceil(line.height())));
    }
    return fLineHeight;
}

qreal TLogArea::DigitWidth() const
{
    // Measured as the layouts measure, so the part of a long line laid out meets the rest exactly.
    if (fDigitWidth <= 0) {
        // An average over many digits keeps the fraction of a pixel, which matters far to the
        // right: an error of 0.01 pixel per digit is 1000 pixels at column 100000.
        constexpr int kDigits = 1000;
        QTextLayout layout(QString(kDigits, QLatin1Char('0')), font());
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        fDigitWidth = std::max<qreal>(1, line.naturalTextWidth() / kDigits);
    }
    return fDigitWidth;
}

int TLogArea::PageLines() const
{
    // Counts whole lines only: 200 pixels below the margin with lines of 16 give 12. One is the
    // least, so paging still moves in a viewport lower than a line.
    return std::max(1, (viewport()->height() - kMargin) / LineHeight());
}

// The top line that puts the last line at the bottom of the page, or 0 when all lines fit.
qint64 TLogArea::MaxTop() const
{
    return std::max<qint64>(0, LineCount() - PageLines());
}

void TLogArea::SetLines(std::shared_ptr<const TLogLines> lines)
{
    fLines = lines ? std::move(lines) : std::make_shared<TLogTextLines>();
    fCount = fLines->Count();
    fRows.clear();
    fWidestLine = 0;
    fAnchor = fCursor = {};
    fGoalX.reset();
    fTop = 0;
    horizontalScrollBar()->setValue(0);
    UpdateScrollBars();
    // Needed although fTop is already 0: moving the horizontal bar above can run
    // scrollContentsBy(), which takes fTop back from the vertical bar's old value.
    SetTop(0);
    emit SelectionChanged();
}

// Unlike SetLines(), keeps the scroll position and the selection as far as the new lines reach.
void TLogArea::ReplaceLines(std::shared_ptr<const TLogLines> lines)
{
    fLines = lines ? std::move(lines) : std::make_shared<TLogTextLines>();
    fCount = fLines->Count();
    // Must come before the clamping below: Clamp() measures a line through LineText(), which
    // answers from these rows first and would give the length of the old text.
    fRows.clear();
    fWidestLine = 0;
    fAnchor = Clamp(fAnchor);
    fCursor = Clamp(fCursor);
    UpdateScrollBars();
    SetTop(fTop);
    emit SelectionChanged();
}

void TLogArea::SetColoured(bool coloured)
{
    if (coloured == fColoured)
        return;
    fColoured = coloured;
    // LayOutRows() reads the kinds only for lines it does not have yet, so the rows laid out
    // without them have to go.
    fRows.clear();
    SetTop(fTop);
}

QColor TLogArea::TextColor(const TRow& row, QPalette::ColorGroup group) const
{
    return fColoured ? LogColors::TextColor(row.fKind, palette(), group) : palette().color(group, QPalette::Text);
}

void TLogArea::LinesAppended()
{
    // Asked before fCount grows, because the appended lines move the end. A view at the end
    // follows them; one scrolled up stays where it is.
    const bool follow = AtEnd();
    const qint64 before = fCount;
    fCount = fLines->Count();
    if (fCount == before)
        return;
    // The empty line after the last line has become a line of the log.
    std::erase_if(fRows, [before](const TRow& row) { return row.fLine >= before; });
    UpdateScrollBars();
    SetTop(follow ? MaxTop() : fTop);
}

// Rows on screen answer without rendering the line again. A line at or past fCount is the empty
// one after the log and has no text.
QString TLogArea::LineText(qint64 line) const
{
    if (const TRow* row = RowOf(line))
        return row->fText;
    return line < fCount ? fLines->Line(line) : QString();
}

void TLogArea::UpdateScrollBars()
{
    const qint64 maxTop = MaxTop();
    // Lines per bar step. Below 2^30 it is 1, so bar and line agree; a maxTop of 3 * 2^30 gives 4,
    // and the range shrinks to 805306368. The added 1 also keeps the divisor from being 0.
    fBarScale = maxTop / kMaxBarSteps + 1;
    QScrollBar* vertical = verticalScrollBar();
    // The bar is only being brought in line with fTop here. Its signals would come back through
    // scrollContentsBy() and lay the rows out again.
    const QSignalBlocker blockVertical(vertical);
    vertical->setRange(0, static_cast<int>(maxTop / fBarScale));
    vertical->setPageStep(static_cast<int>(std::max<qint64>(1, PageLines() / fBarScale)));
    vertical->setSingleStep(1);
    vertical->setValue(static_cast<int>(std::min(fTop, maxTop) / fBarScale));

    QScrollBar* horizontal = horizontalScrollBar();
    const int width = static_cast<int>(std::ceil(fWidestLine)) + 2 * kMargin;
    // Signals are not blocked here: when the range shrinks below the bar's value, Qt moves the bar
    // and scrollContentsBy() lays the rows out for the new place.
    horizontal->setRange(0, std::max(0, width - viewport()->width()));
    horizontal->setPageStep(viewport()->width());
}

// Scrolls to a line from code: limits it to the valid range, moves the bar silently and lays out
// the rows. Calling it with the present fTop, as several methods do, limits fTop again and
// refreshes the rows after a change.
void TLogArea::SetTop(qint64 top)
{
    fTop = std::clamp<qint64>(top, 0, MaxTop());
    {
        QScrollBar* vertical = verticalScrollBar();
        const QSignalBlocker block(vertical);
        vertical->setValue(static_cast<int>(fTop / fBarScale));
    }
    LayOutRows();
    viewport()->update();
}

void TLogArea::ScrollToLine(qint64 top)
{
    SetTop(top);
}

void TLogArea::scrollContentsBy(int, int)
{
    // The bars moved (dragged, wheel, arrows): the vertical one counts lines.
    const QScrollBar* vertical = verticalScrollBar();
    if (vertical->value() != fTop / fBarScale)
        fTop = vertical->value() == vertical->maximum() ? MaxTop() : vertical->value() * fBarScale;
    LayOutRows();
    viewport()->update();
}

void TLogArea::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    // A taller viewport lowers MaxTop(), so the old top may now be too far down.
    SetTop(fTop);
}

void TLogArea::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The measures and rows of the old font go before UpdateScrollBars(), which counts the
        // page with LineHeight().
        fDigitWidth = 0;
        fLineHeight = 0;
        fRows.clear();
        fWidestLine = 0;
        UpdateScrollBars();
        SetTop(fTop);
    } else if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) {
        // Repainting is enough: colours are picked in paintEvent() and not stored in the rows.
        viewport()->update();
    }
}

// The row keeps the whole text, but for a long line its layout holds only a slice that begins at
// fOffset. Columns and x positions must therefore be shifted by fOffset before they are used on
// the layout.
TLogArea::TRow TLogArea::MakeRow(qint64 line, QString text) const
{
    TRow row;
    row.fLine = line;
    row.fText = std::move(text);
    QStringView shown = row.fText;
    if (row.fText.size() > kLongLine) {
        const qreal digit = DigitWidth();
        const qsizetype firstInSight = static_cast<qsizetype>(horizontalScrollBar()->value() / digit);
        const qsizetype inSight = static_cast<qsizetype>(viewport()->width() / digit) + 1;
        // With digits 8 pixels wide, a bar at 40000 and a viewport of 800, the first character in
        // sight is 5000 and 101 are in sight. The slice starts at 3976 and takes up to 2149
        // characters. The slack covers characters narrower or wider than a digit.
        row.fOffset = std::clamp<qsizetype>(firstInSight - kLongLineSlack, 0, row.fText.size());
        shown = shown.sliced(row.fOffset).left(inSight + 2 * kLongLineSlack);
    }
    row.fLayout = std::make_unique<QTextLayout>(shown.toString(), font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(kTabStop);
    row.fLayout->setTextOption(option);
    row.fLayout->setCacheEnabled(true);
    row.fLayout->beginLayout();
    QTextLine textLine = row.fLayout->createLine();
    if (textLine.isValid())
        textLine.setPosition(QPointF(0, 0));
    row.fLayout->endLayout();
    return row;
}

// Builds the rows in sight from those already there and fetches the others from the log in one go.
// Afterwards fRows holds consecutive lines starting at fTop, which RowOf() relies on.
void TLogArea::LayOutRows()
{
    const qint64 first = fTop;
    // One line more than the page, for the line cut off at the bottom edge.
    const qint64 end = std::min(LineCount(), fTop + PageLines() + 1);
    std::vector<TRow> rows;
    rows.reserve(static_cast<size_t>(std::max<qint64>(0, end - first)));
    const qreal digit = DigitWidth();
    // Starts from the widest line so far, so the horizontal range does not shrink when long lines
    // scroll out of sight.
    qreal widest = fWidestLine;
    // Lines still in sight keep their text; a long one is laid out afresh for the part now in sight.
    auto kept = fRows.begin();
    std::vector<qint64> missing;
    for (qint64 line = first; line < end; ++line) {
        while (kept != fRows.end() && kept->fLine < line)
            ++kept;
        if (kept != fRows.end() && kept->fLine == line) {
            rows.push_back(kept->fText.size() > kLongLine ? MakeRow(line, std::move(kept->fText)) : std::move(*kept));
            continue;
        }
        // A placeholder: the null layout marks the row as still to be filled by the visit below.
        rows.push_back({line, {}, 0, nullptr});
        missing.push_back(line);
    }
    // The lines newly in sight, rendered in one visit of the log.
    if (!missing.empty()) {
        auto row = rows.begin();
        // The empty line after the log can be missing too, but the log cannot supply it. With 100
        // lines and 98 to 100 missing, the visit ends before 100.
        const qint64 visitEnd = std::min(missing.back() + 1, fCount);
        // The range runs from the first to the last missing line, so it may cross rows that were
        // kept; those have a layout and are passed over.
        fLines->Visit(missing.front(), visitEnd, [&](qint64 index, QStringView text) {
            while (row != rows.end() && row->fLine < index)
                ++row;
            if (row != rows.end() && row->fLine == index && !row->fLayout)
                *row = MakeRow(index, text.toString());
            return true;
        });
        // Rows the visit did not fill become empty lines, since measuring and painting use each
        // row's layout without a check.
        for (TRow& empty : rows) {
            if (!empty.fLayout)
                empty = MakeRow(empty.fLine, QString());
        }
        if (fColoured) {
            std::vector<TLogLineKind> kinds;
            fLines->Kinds(missing.front(), visitEnd, kinds);
            for (const qint64 line : missing) {
                if (line < visitEnd)
                    rows[static_cast<size_t>(line - first)].fKind = kinds[static_cast<size_t>(line - missing.front())];
            }
        }
    }
    for (const TRow& row : rows) {
        // Only part of a long line is laid out, so its width is estimated from the digit width.
        const qreal width = row.fText.size() > kLongLine ? row.fText.size() * digit
                                                          : row.fLayout->lineAt(0).naturalTextWidth();
        widest = std::max(widest, width);
    }
    fRows = std::move(rows);
    if (widest > fWidestLine) {
        fWidestLine = widest;
        UpdateScrollBars();
    }
}

const TLogArea::TRow* TLogArea::RowOf(qint64 line) const
{
    if (fRows.empty() || line < fRows.front().fLine || line > fRows.back().fLine)
        return nullptr;
    // The rows are consecutive, so the distance from the first is the index. The pointer holds
    // only until fRows is next changed.
    return &fRows[static_cast<size_t>(line - fRows.front().fLine)];
}

// Gives x from the start of the text, without margin or scrolling. Outside the slice each
// character counts as one digit: with fOffset 3976 and digits of 8 pixels, column 100 is at 800,
// while column 4000 is at 31808 plus the layout's x for its character 24.
qreal TLogArea::XOf(const TRow& row, qsizetype column) const
{
    const qreal digit = DigitWidth();
    const qsizetype inLayout = column - row.fOffset;
    const qsizetype laidOut = row.fLayout->text().size();
    if (inLayout < 0)
        return column * digit;
    const QTextLine line = row.fLayout->lineAt(0);
    if (inLayout > laidOut)
        return row.fOffset * digit + line.naturalTextWidth() + (inLayout - laidOut) * digit;
    return row.fOffset * digit + line.cursorToX(static_cast<int>(inLayout));
}

qreal TLogArea::XOfLine(qint64 line, qsizetype column) const
{
    if (const TRow* row = RowOf(line))
        return XOf(*row, column);
    // A line out of sight is laid out for this one question and then dropped.
    return XOf(MakeRow(line, LineText(line)), column);
}

TLogPos TLogArea::PosAt(const QPoint& point) const
{
    const int y = point.y() - kMargin;
    // Division rounds toward zero, which would put points just above the text on the top line.
    // This form rounds down instead: with lines of 16, y of -1 to -16 gives -1 and -17 gives -2,
    // so a drag upward reaches the lines above.
    const qint64 rowsDown = y >= 0 ? y / LineHeight() : -1 - (-y - 1) / LineHeight();
    const qint64 line = std::clamp<qint64>(fTop + rowsDown, 0, LineCount() - 1);
    return {line, ColumnAt(line, point.x() + horizontalScrollBar()->value() - kMargin)};
}

// The way back from XOf(): x counts from the start of the text, and the result lies between 0 and
// the line's length.
qsizetype TLogArea::ColumnAt(qint64 line, qreal x) const
{
    const TRow* row = RowOf(line);
    // Declared outside the block because row points to it until the end of the method.
    TRow made;
    if (!row) {
        made = MakeRow(line, LineText(line));
        row = &made;
    }
    const qreal digit = DigitWidth();
    const qreal layoutX = x - row->fOffset * digit;
    if (layoutX < 0)
        return std::clamp<qsizetype>(static_cast<qsizetype>(std::round(x / digit)), 0, row->fText.size());
    return std::min(row->fText.size(), row->fOffset + row->fLayout->lineAt(0).xToCursor(layoutX));
}

TLogPos TLogArea::Clamp(TLogPos pos) const
{
    // The line is limited first, since the column's limit is the length of that line. The clamp
    // needs LineCount() to be at least 1.
    pos.fLine = std::clamp<qint64>(pos.fLine, 0, LineCount() - 1);
    pos.fColumn = std::clamp<qsizetype>(pos.fColumn, 0, LineText(pos.fLine).size());
    return pos;
}

void TLogArea::EnsureVisible(TLogPos pos)
{
    if (pos.fLine < fTop)
        SetTop(pos.fLine);
    else if (pos.fLine >= fTop + PageLines())
        SetTop(pos.fLine - PageLines() + 1);
    QScrollBar* horizontal = horizontalScrollBar();
    // Taken after the vertical scrolling, so the line is normally among the rows and need not be
    // laid out separately.
    const int x = static_cast<int>(XOfLine(pos.fLine, pos.fColumn)) + kMargin;
    if (x < horizontal->value() + kMargin)
        horizontal->setValue(x - kMargin);
    else if (x > horizontal->value() + viewport()->width() - kMargin)
        horizontal->setValue(x - viewport()->width() + 4 * kMargin);
}

// Limits the position, scrolls to it and reports the change. It leaves fGoalX alone, so callers
// that start a new horizontal position reset it themselves.
void TLogArea::MoveCursor(TLogPos pos, bool keepAnchor)
{
    fCursor = Clamp(pos);
    if (!keepAnchor)
        fAnchor = fCursor;
    EnsureVisible(fCursor);
    viewport()->update();
    emit SelectionChanged();
}

void TLogArea::SetSelection(TLogPos anchor, TLogPos cursor)
{
    // MoveCursor() limits only the cursor, so the anchor is limited here.
    fAnchor = Clamp(anchor);
    fGoalX.reset();
    MoveCursor(cursor, true);
}

// Sets the ends directly rather than through MoveCursor(), so the view does not jump to the end of
// the log.
void TLogArea::SelectAll()
{
    fAnchor = {};
    fCursor = {LineCount() - 1, 0};
    viewport()->update();
    emit SelectionChanged();
}

std::optional<QString> TLogArea::SelectedText(qsizetype maxChars) const
{
    return LogText::Text(*fLines, SelectionStart(), SelectionEnd(), maxChars);
}

void TLogArea::Copy()
{
    if (!HasSelection())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const std::optional<QString> text = SelectedText(fMaxCopyChars);
    QGuiApplication::restoreOverrideCursor();
    // No text is taken to mean more than fMaxCopyChars characters; the clipboard then keeps what
    // it had.
    if (!text) {
        UiServices().ShowInformation(kMsgCopyTooLarge);
        return;
    }
    QGuiApplication::clipboard()->setText(*text);
}

std::optional<TLogMatch> TLogArea::Find(const TLogSearch& search, bool forward)
{
    // Starting behind the selection, which after a hit is the match itself, lets a repeated search
    // move on instead of finding the same place again.
    const TLogPos from = forward ? SelectionEnd() : SelectionStart();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const std::optional<TLogMatch> match = LogFind::Find(*fLines, search, from, forward, true);
    QGuiApplication::restoreOverrideCursor();
    if (match) {
        const TLogPos start = match->fPos;
        // The start is brought into sight first; SetSelection() then scrolls on only if the end of
        // the match is still outside.
        EnsureVisible(start);
        SetSelection(start, {start.fLine, start.fColumn + match->fLength});
    }
    return match;
}

void TLogArea::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QPalette::ColorGroup group = !isEnabled() ? QPalette::Disabled : hasFocus() ? QPalette::Active
                                                                                         : QPalette::Inactive;
    const QPalette& colors = palette();
    painter.fillRect(viewport()->rect(), colors.color(group, QPalette::Base));
    const TLogPos start = SelectionStart();
    const TLogPos end = SelectionEnd();
    const qreal digit = DigitWidth();
    const int left = kMargin - horizontalScrollBar()->value();
    const int height = LineHeight();
    for (const TRow& row : fRows) {
        // A slice is drawn where its first character belongs in the whole line, so it starts
        // fOffset digits to the right.
        const QPointF at(left + row.fOffset * digit, kMargin + (row.fLine - fTop) * height);
        QList<QTextLayout::FormatRange> selections;
        if (HasSelection() && row.fLine >= start.fLine && row.fLine <= end.fLine) {
            const qsizetype laidOut = row.fLayout->text().size();
            // Selection columns become layout positions: with fOffset 3976, columns 4000 to 4100
            // give 24 to 124. A selection wholly outside the slice ends with from equal to to and
            // is not drawn.
            const qsizetype from = std::clamp<qsizetype>((row.fLine == start.fLine ? start.fColumn : 0) - row.fOffset, 0, laidOut);
            const qsizetype to = std::clamp<qsizetype>((row.fLine == end.fLine ? end.fColumn : row.fText.size()) - row.fOffset, 0, laidOut);
            if (to > from) {
                QTextLayout::FormatRange selection;
                selection.start = static_cast<int>(from);
                selection.length = static_cast<int>(to - from);
                selection.format.setBackground(colors.brush(group, QPalette::Highlight));
                selection.format.setForeground(colors.brush(group, QPalette::HighlightedText));
                selections << selection;
            }
        }
        painter.setPen(TextColor(row, group));
        row.fLayout->draw(&painter, at, selections);
        // The caret can lie outside the slice of a long line; the layout has no position for it
        // then.
        const qsizetype caret = fCursor.fColumn - row.fOffset;
        if (hasFocus() && isEnabled() && row.fLine == fCursor.fLine && caret >= 0 && caret <= row.fLayout->text().size())
            row.fLayout->drawCursor(&painter, at, static_cast<int>(caret));
        // A marked record's line: a bar in the margin, which stays put when the text scrolls sideways.
        if (fLines && fLines->IsMarked(row.fLine))
            painter.fillRect(0, kMargin + int(row.fLine - fTop) * height, kMarkWidth, height, QColor(MarkStyle::kColor));
    }
}

void TLogArea::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    fGoalX.reset();
    fSelecting = true;
    // Kept for timerEvent(), which has no mouse position of its own.
    fMousePoint = event->position().toPoint();
    MoveCursor(PosAt(fMousePoint), event->modifiers() & Qt::ShiftModifier);
}

void TLogArea::mouseMoveEvent(QMouseEvent* event)
{
    if (!fSelecting)
        return;
    fMousePoint = event->position().toPoint();
    MoveCursor(PosAt(fMousePoint), true);
    // A pointer resting outside sends no more moves, so a timer goes on scrolling. It is started
    // only when idle, as a restart at each move would keep putting off the next tick.
    const bool outside = fMousePoint.y() < 0 || fMousePoint.y() >= viewport()->height();
    if (outside && !fAutoScroll.isActive())
        fAutoScroll.start(kAutoScrollMs, this);
    else if (!outside)
        fAutoScroll.stop();
}

void TLogArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        fSelecting = false;
        fAutoScroll.stop();
    }
}

void TLogArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The release of the first click has cleared fSelecting, so a small movement before the second
    // release does not alter the selected word.
    if (event->button() == Qt::LeftButton)
        SelectWordAt(PosAt(event->position().toPoint()));
}

void TLogArea::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != fAutoScroll.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    // One line per tick, more the farther the pointer is from the area.
    const int height = LineHeight();
    const int beyond = fMousePoint.y() < 0 ? fMousePoint.y() : fMousePoint.y() - viewport()->height();
    // With lines of 16 pixels, a pointer 40 pixels below the area moves 3 lines per tick: 1 plus
    // 40 / 16.
    SetTop(fTop + (beyond < 0 ? -1 : 1) * (1 + std::abs(beyond) / height));
    // The pointer has not moved, but after the scrolling it stands over another line, so the
    // selection is extended to there.
    MoveCursor(PosAt(fMousePoint), true);
}

void TLogArea::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The caret and the colour group both depend on the focus.
    viewport()->update();
}

void TLogArea::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void TLogArea::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* copy = menu.addAction(tr(kCopyCaption), this, &TLogArea::Copy);
    copy->setEnabled(HasSelection());
    menu.addAction(tr(kSelectAllCaption), this, &TLogArea::SelectAll);
    // Actions the owner has added to this widget follow the built-in ones.
    if (!actions().isEmpty()) {
        menu.addSeparator();
        menu.addActions(actions());
    }
    menu.exec(event->globalPos());
}

void TLogArea::inputMethodEvent(QInputMethodEvent* event)
{
    // Composed text is typing: the owner decides whether the log can take it.
    if (!event->commitString().isEmpty() || !event->preeditString().isEmpty())
        emit EditAttempted(event);
    else
        event->ignore();
}

QVariant TLogArea::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle: {
        // Tells the input method where the caret is, in viewport coordinates. XOfLine() also
        // answers for a line out of sight, so the rectangle may lie outside the viewport.
        const int x = static_cast<int>(XOfLine(fCursor.fLine, fCursor.fColumn)) + kMargin - horizontalScrollBar()->value();
        const int y = kMargin + static_cast<int>(fCursor.fLine - fTop) * LineHeight();
        return QRect(x, y, 1, LineHeight());
    }
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}
