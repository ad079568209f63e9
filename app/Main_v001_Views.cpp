// The four views of the capture and the two boxes' line lists.
#include "app/Main_v001.h"

#include "capture/TQvGpibMon_v001.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

namespace {
const QChar kLineEnd = QLatin1Char('\n');

// The box's text for `lines`: each line followed by a line end (none at all for no lines).
QString LinesText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + kLineEnd;
    return text;
}
} // namespace

void TForm1::SetLogText(const QString& text)
{
    // One replacement of the whole text: a capture of a million records is built once, never added
    // line by line.
    fPendingLog.clear();
    Memo1->setPlainText(text);
}

void TForm1::ShowLogSimple()
{
    QString text;
    for (qint64 i = 0; i < fGpibMon1->GetCountI(); ++i)
        text += fGpibMon1->PrnLogQuick(i) + kLineEnd;
    SetLogText(text);
}

void TForm1::ShowLogNormal()
{
    fGpibMon1->ExeLogSimple();
    SetLogText(LinesText(fGpibMon1->SL));
}

void TForm1::ShowLogDetail()
{
    // Every detail line ends with its own CR, so each CR simply becomes a line end.
    QString text;
    for (qint64 i = 0; i < fGpibMon1->GetCountI(); ++i)
        text += fGpibMon1->PrnLogDetail(i);
    text.replace(QLatin1Char('\r'), kLineEnd);
    SetLogText(text);
}

void TForm1::ShowRxAscii()
{
    fGpibMon1->ExeFormAsc();
    SetLogText(LinesText(fGpibMon1->SL));
}

void TForm1::AddLine(QPlainTextEdit* memo, const QString& line)
{
    QTextCursor cursor(memo->document());
    cursor.movePosition(QTextCursor::End);
    // A box whose text does not end with a line end (the user typed the last line) gets one first.
    const bool needsBreak = !memo->document()->isEmpty() && !cursor.block().text().isEmpty();
    cursor.insertText(needsBreak ? kLineEnd + line + kLineEnd : line + kLineEnd);
}

QStringList TForm1::MacroLines()
{
    QStringList lines;
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(Memo2->document()->documentLayout());
    for (QTextBlock block = Memo2->document()->begin(); block.isValid(); block = block.next()) {
        if (layout)
            layout->ensureBlockLayout(block);
        const QTextLayout* lineLayout = block.layout();
        const QString text = block.text();
        if (!lineLayout || lineLayout->lineCount() == 0) {
            lines << text;
            continue;
        }
        for (int i = 0; i < lineLayout->lineCount(); ++i) {
            const QTextLine line = lineLayout->lineAt(i);
            lines << text.mid(line.textStart(), line.textLength());
        }
    }
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}
