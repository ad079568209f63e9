/*
 * Inserts the line and its breaks as one edit, through a cursor separate from the box's own.
 */
#include "controls/TPlainTextLines.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

void AddPlainTextLine(QPlainTextEdit* box, const QString& line)
{
    QTextCursor cursor(box->document());
    cursor.movePosition(QTextCursor::End);
    // After "ab" the insertion is "\nline\n"; after "ab\n" the last block is empty and it is
    // "line\n".
    const bool needsBreak = !box->document()->isEmpty() && !cursor.block().text().isEmpty();
    const QString end(QLatin1Char('\n'));
    cursor.insertText(needsBreak ? end + line + end : line + end);
}
