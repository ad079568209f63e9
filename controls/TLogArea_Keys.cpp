// TLogArea: the keys. Movement keys move the cursor (with Shift they extend the selection), the
// copy and select-all keys do so, and keys that would change the text go to the owner.
#include "controls/TLogArea.h"

#include <QKeyEvent>
#include <algorithm>

namespace {

// Pairs the two standard key bindings of one movement: fMove drops the selection, fSelect does the
// same step with the anchor left in place.
struct TMoveKey {
    QKeySequence::StandardKey fMove;
    QKeySequence::StandardKey fSelect;
};

// Keys that change the text of a text box.
constexpr QKeySequence::StandardKey kEditKeys[] = {
    QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Delete,
    QKeySequence::DeleteEndOfWord, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfLine,
    QKeySequence::DeleteCompleteLine, QKeySequence::InsertParagraphSeparator, QKeySequence::InsertLineSeparator,
};
// (Tab moves the focus on, as in any read-only view.)
constexpr int kEditKeyCodes[] = {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Enter};

// Judges one UTF-16 unit at a time. "run_2" is a single word, while "a-b" is two words with a
// hyphen between them.
bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

// Three tests in turn: the platform's editing shortcuts, a few key codes whatever modifiers are
// held, and finally whether the key would type something. keyPressEvent asks only after copy,
// select-all and the movement keys have had their chance.
bool TLogArea::IsEdit(QKeyEvent* event) const
{
    for (QKeySequence::StandardKey key : kEditKeys) {
        if (event->matches(key))
            return true;
    }
    if (std::find(std::begin(kEditKeyCodes), std::end(kEditKeyCodes), event->key()) != std::end(kEditKeyCodes))
        return true;
    const QString text = event->text();
    // front() needs a non-empty text, so the empty test comes first; a bare Shift or a function
    // key usually has none. Control characters, such as the one Escape yields, are not printable
    // and so are no edit.
    return !text.isEmpty() && text.front().isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
}

// In "foo  bar", forward from column 0 passes the word to 3 and the blanks to 5, so it lands on
// "bar"; backward from 5 skips the blanks first and lands on 0. A step ends at the line's edge,
// and the one after it crosses to the neighbouring line. At either end of the text the position
// comes back unchanged.
TLogPos TLogArea::WordEdge(TLogPos pos, bool forward) const
{
    // Over the word the cursor is in, then over the blanks and punctuation after it; at a line's
    // edge on to the next line.
    const QString text = LineText(pos.fLine);
    if (forward) {
        if (pos.fColumn >= text.size())
            return pos.fLine + 1 < LineCount() ? TLogPos{pos.fLine + 1, 0} : pos;
        qsizetype c = pos.fColumn;
        while (c < text.size() && IsWordChar(text[c]))
            ++c;
        while (c < text.size() && !IsWordChar(text[c]))
            ++c;
        return {pos.fLine, c};
    }
    if (pos.fColumn == 0)
        return pos.fLine > 0 ? TLogPos{pos.fLine - 1, LineText(pos.fLine - 1).size()} : pos;
    // Brings a column past the line's end back to it, so that text[c - 1] stays in range.
    qsizetype c = std::min(pos.fColumn, text.size());
    while (c > 0 && !IsWordChar(text[c - 1]))
        --c;
    while (c > 0 && IsWordChar(text[c - 1]))
        --c;
    return {pos.fLine, c};
}

// Grows both ways from the position, so a click just behind a word still takes it: in "ab cd",
// column 2 selects "ab". With no word character on either side, the selection is empty and only
// the cursor moves.
void TLogArea::SelectWordAt(TLogPos pos)
{
    const QString text = LineText(pos.fLine);
    qsizetype first = std::min(pos.fColumn, text.size());
    qsizetype last = first;
    while (first > 0 && IsWordChar(text[first - 1]))
        --first;
    while (last < text.size() && IsWordChar(text[last]))
        ++last;
    SetSelection({pos.fLine, first}, {pos.fLine, last});
}

// Only works out the target; the cursor, the goal and the scrolling are changed by Move.
TLogPos TLogArea::Moved(TMove move) const
{
    const TLogPos at = fCursor;
    // The empty line after the log's last one, so the cursor can stand there too.
    const qint64 last = LineCount() - 1;
    // Up, Down and the page keys keep to the place across the lines where the cursor came from.
    auto onLine = [&](qint64 line) {
        // A page step that overshoots lands on the first or last line instead of being refused.
        line = std::clamp<qint64>(line, 0, last);
        return TLogPos{line, ColumnAt(line, fGoalX.value_or(XOfLine(at.fLine, at.fColumn)))};
    };
    switch (move) {
    case TMove::NextChar:
        if (at.fColumn < LineText(at.fLine).size())
            return {at.fLine, at.fColumn + 1};
        return at.fLine < last ? TLogPos{at.fLine + 1, 0} : at;
    case TMove::PreviousChar:
        if (at.fColumn > 0)
            return {at.fLine, at.fColumn - 1};
        return at.fLine > 0 ? TLogPos{at.fLine - 1, LineText(at.fLine - 1).size()} : at;
    case TMove::NextLine:
        return onLine(at.fLine + 1);
    case TMove::PreviousLine:
        return onLine(at.fLine - 1);
    case TMove::NextPage:
        return onLine(at.fLine + PageLines());
    case TMove::PreviousPage:
        return onLine(at.fLine - PageLines());
    case TMove::LineStart:
        return {at.fLine, 0};
    case TMove::LineEnd:
        return {at.fLine, LineText(at.fLine).size()};
    case TMove::Start:
        return {};
    case TMove::End:
        // The last line is the empty one, so column 0 is also its end.
        return {last, 0};
    case TMove::NextWord:
        return WordEdge(at, true);
    case TMove::PreviousWord:
        return WordEdge(at, false);
    }
    return at;
}

void TLogArea::Move(TMove move, bool select)
{
    const bool vertical = move == TMove::NextLine || move == TMove::PreviousLine || move == TMove::NextPage
                       || move == TMove::PreviousPage;
    // Taken before the cursor moves. The first vertical step fixes the goal at the cursor's x, and
    // later ones reuse it, so passing through a short line does not lose the place.
    const std::optional<qreal> goal =
        vertical ? std::optional<qreal>(fGoalX.value_or(XOfLine(fCursor.fLine, fCursor.fColumn))) : std::nullopt;
    const TLogPos pos = Moved(move);
    // The page keys turn the page as well as moving the cursor.
    if (move == TMove::NextPage || move == TMove::PreviousPage)
        SetTop(fTop + pos.fLine - fCursor.fLine);
    // Has to follow SetTop, whose argument is measured from the old cursor line: with the top at
    // 90 and the cursor going from 100 to 120, the top asked for is 110 and the cursor keeps its
    // row.
    MoveCursor(pos, select);
    // Stored last, so it holds whatever MoveCursor did to the goal. A sideways move stores none,
    // and the next Up or Down starts from the new column.
    fGoalX = goal;
}

void TLogArea::keyPressEvent(QKeyEvent* event)
{
    static const std::pair<TMoveKey, TMove> kMoveKeys[] = {
        {{QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar}, TMove::NextChar},
        {{QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar}, TMove::PreviousChar},
        {{QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine}, TMove::NextLine},
        {{QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine}, TMove::PreviousLine},
        {{QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage}, TMove::NextPage},
        {{QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage}, TMove::PreviousPage},
        {{QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine}, TMove::LineStart},
        {{QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine}, TMove::LineEnd},
        {{QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument}, TMove::Start},
        {{QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument}, TMove::End},
        {{QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord}, TMove::NextWord},
        {{QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord}, TMove::PreviousWord},
    };
    if (event->matches(QKeySequence::Copy)) {
        Copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return;
    }
    for (const auto& [keys, move] : kMoveKeys) {
        const bool select = event->matches(keys.fSelect);
        if (select || event->matches(keys.fMove)) {
            Move(move, select);
            return;
        }
    }
    if (IsEdit(event)) {
        // The event lives only until this handler returns, so a receiver has to use it during the
        // emit; a queued connection would get a dangling pointer.
        emit EditAttempted(event);
        return;
    }
    // An ignored key is offered to the parent widget by Qt.
    event->ignore();
}
