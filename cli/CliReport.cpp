/*
 * Builds a message as one string, with the outside text in it escaped by Shown, and hands it to
 * Print, which writes it through AboveKeptLine so that a kept status line is out of the way
 * meanwhile. The functions for faults and usage errors also return the exit status, so a command
 * can report and return in one statement.
 */
#include "cli/CliReport.h"

#include "cli/CliCommands.h"
#include "platform/TFileName.h"

#include <atomic>
#include <cstdio>

namespace {

constexpr char16_t kFirstEscapedByte = 0xDC80; // FileName's stand-in for the byte 0x80
constexpr char16_t kLastEscapedByte = 0xDCFF;

// Atomic, as one thread may set the keeper while another prints. The pointer is not owned.
std::atomic<TTerminalLineKeeper*> gKeeper{nullptr};

void Print(const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    AboveKeptLine([&bytes] {
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
        std::fflush(stderr);
    });
}

// "\xHH" for a byte or a control character.
QString Escaped(unsigned value)
{
    return QStringLiteral("\\x") + QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

// An empty name is shown as such, not as nothing.
QString ShownFile(const QString& file)
{
    return file.isEmpty() ? QStringLiteral("''") : Shown(file);
}

} // namespace

QString Shown(const QString& text, bool keepLineBreaks)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // After a high surrogate this is the second half of a real character, not an escaped byte:
        // U+1F480 is D83D DC80 and must stay whole.
        const bool pairedLow = i > 0 && text[i - 1].isHighSurrogate();
        if (c >= kFirstEscapedByte && c <= kLastEscapedByte && !pairedLow) {
            // 0xDC80 gives 0x80, shown as \x80.
            shown += Escaped(c - 0xDC00u);
            continue;
        }
        // The category also covers DEL and 0x80 to 0x9F, not just the codes below 0x20.
        if (text[i].category() != QChar::Other_Control || (keepLineBreaks && c == u'\n')) {
            shown += text[i];
            continue;
        }
        switch (c) {
        case u'\n':
            shown += QLatin1String("\\n");
            break;
        case u'\r':
            shown += QLatin1String("\\r");
            break;
        case u'\t':
            shown += QLatin1String("\\t");
            break;
        case 0x1B:
            shown += QLatin1String("\\e");
            break;
        default:
            shown += Escaped(c);
        }
    }
    return shown;
}

int ReportFault(const TFault& fault)
{
    // The reason may span lines, but a line break in the file name is escaped, or the name could
    // pass for a second message.
    Print(QStringLiteral("pelorix8-cli: %1: %2").arg(ShownFile(fault.fFile), Shown(fault.fReason, true)));
    return kCliFailed;
}

int ReportSystemError(const QString& file, int error)
{
    return ReportFault({TFaultKind::System, file, FileName::Reason(error)});
}

void ReportWarning(const QString& file, const QString& text)
{
    Print(QStringLiteral("pelorix8-cli: %1: warning: %2").arg(ShownFile(file), Shown(text, true)));
}

void ReportMessage(const QString& text)
{
    Print(QStringLiteral("pelorix8-cli: %1").arg(Shown(text, true)));
}

int UsageError(const char* usage, const QString& problem)
{
    Print(QStringLiteral("pelorix8-cli: %1\nusage: pelorix8-cli %2").arg(Shown(problem), QLatin1String(usage)));
    return kCliUsageError;
}

void SetTerminalLineKeeper(TTerminalLineKeeper* keeper)
{
    gKeeper.store(keeper);
}

void AboveKeptLine(const std::function<void()>& write)
{
    // Loaded once, so that the null test and the call use the same keeper.
    if (TTerminalLineKeeper* keeper = gKeeper.load())
        keeper->Above(write);
    else
        write();
}
