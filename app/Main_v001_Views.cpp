// The four views of the capture and the macro box's lines.
#include "app/Main_v001.h"

#include "capture/TQvGpibMon_v001.h"
#include "controls/TPlainTextLines.h"
#include "controls/TQvLogBox.h"
#include "views/TLogAsciiLines.h"
#include "views/TLogDetailLines.h"
#include "views/TLogNormalLines.h"
#include "views/TLogSimpleLines.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

void TForm1::ShowView(std::shared_ptr<const TLogLines> lines)
{
    // A view is built from the store in one pass and draws its lines when they are in sight; the
    // live log gives way to it.
    fLogTimer->stop();
    fLiveLog.reset();
    Memo1->ShowLines(std::move(lines));
}

void TForm1::ShowLogSimple()
{
    ShowView(std::make_shared<TLogSimpleLines>(*fGpibMon1));
}

void TForm1::ShowLogNormal()
{
    ShowView(std::make_shared<TLogNormalLines>(*fGpibMon1));
}

void TForm1::ShowLogDetail()
{
    ShowView(std::make_shared<TLogDetailLines>(*fGpibMon1));
}

void TForm1::ShowRxAscii()
{
    ShowView(std::make_shared<TLogAsciiLines>(*fGpibMon1));
}

void TForm1::AddLine(QPlainTextEdit* memo, const QString& line)
{
    AddPlainTextLine(memo, line);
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
