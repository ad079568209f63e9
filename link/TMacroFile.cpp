/*
 * Reads and writes macro files line by line, passing what it reads to the caller's callbacks
 * instead of collecting it. Load and Save agree on the header: the one Save writes starts with the
 * mark Load looks for.
 */
#include "link/TMacroFile.h"

#include "platform/TAnsiText.h"

#include <QCoreApplication>

namespace {

// Only the first character of the first line tells a macro file.
const QChar kMark = QLatin1Char('*');
const char kNotAMacro[] = QT_TRANSLATE_NOOP("TForm1", "送信マクロ と異なるので読み込みを中止しました");

} // namespace

const QString MacroFile::kHeader = QStringLiteral("*** 送信 マクロ ***");

TOutcome<TMacroLoad> MacroFile::Load(const QString& path, const std::function<void()>& accepted,
                                     const std::function<void(const QString&)>& line)
{
    TAnsiTextReader reader(path);
    QString text;
    // A file without a first line is refused too, before either callback has run.
    if (!reader.ReadLine(text) || !text.startsWith(kMark))
        return {TMacroLoad::NotAMacro, QCoreApplication::translate("TForm1", kNotAMacro)};
    accepted();
    while (reader.ReadLine(text))
        line(text);
    return {TMacroLoad::Loaded, {}};
}

void MacroFile::Save(const QString& path, const QStringList& lines)
{
    TAnsiTextWriter writer(path, TAnsiTextWriter::TMode::Replace);
    writer.WriteLine(kHeader);
    for (const QString& line : lines)
        writer.WriteLine(line);
    // Reached only if no write above threw.
    writer.Commit();
}
