#include "platform/TConverterProcess.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// How long one look at the converter may block before the window messages get their turn: short
// enough that the dialog stays responsive, long enough not to spin a core while hp2xx works.
constexpr int kWaitSliceMs = 15;
// How much of the converter's standard error is kept for the user: its last lines say what went
// wrong (hp2xx writes its banner and progress there first).
constexpr qsizetype kErrorTailBytes = 4096;
constexpr qsizetype kErrorTailLines = 12;

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

// Inside double quotes a backslash only escapes these; before anything else it stays itself.
bool EscapableInDoubleQuotes(QChar c)
{
    return c == u'$' || c == u'`' || c == u'"' || c == u'\\' || c == u'\n';
}

QString JoinToDir(const QString& dir, const QString& name)
{
    if (dir.isEmpty() || dir.endsWith(u'/'))
        return dir + name;
    return dir + u'/' + name;
}

// The last kErrorTailLines lines of `text` that hold anything, without their trailing blanks.
QString LastLines(const QString& text)
{
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (!line.isEmpty())
            lines << line;
    }
    return lines.mid(qMax<qsizetype>(0, lines.size() - kErrorTailLines)).join(QLatin1Char('\n'));
}

} // namespace

QString TConverterProcess::Locate(const QString& programDir, const QString& name)
{
    const QString beside = JoinToDir(programDir, name);
    if (QFileInfo(beside).isFile())
        return beside;
    // Only a bare name may come from PATH; a name with a directory in it means the program's own.
    if (name.isEmpty() || name.contains(u'/'))
        return {};
    return QStandardPaths::findExecutable(name);
}

std::optional<QStringList> TConverterProcess::SplitWords(QStringView text)
{
    QStringList words;
    QString word;
    bool inWord = false; // a word has begun, even if it is still empty (as after "")
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (IsBlank(c)) {
            if (inWord) {
                words << word;
                word.clear();
                inWord = false;
            }
            continue;
        }
        if (c == u'\\' && i + 1 < n && text[i + 1] == u'\n') {
            ++i; // a continued line: the backslash and the line end vanish
            continue;
        }
        inWord = true;
        if (c == u'\\') {
            if (i + 1 < n)
                word += text[++i];
            else
                word += c; // nothing left to escape
        } else if (c == u'\'') {
            const qsizetype close = text.indexOf(u'\'', i + 1);
            if (close < 0)
                return std::nullopt;
            word += text.mid(i + 1, close - i - 1);
            i = close;
        } else if (c == u'"') {
            for (++i;; ++i) {
                if (i == n)
                    return std::nullopt;
                const QChar q = text[i];
                if (q == u'"')
                    break;
                if (q == u'\\' && i + 1 < n && EscapableInDoubleQuotes(text[i + 1])) {
                    if (text[++i] != u'\n')
                        word += text[i];
                } else {
                    word += q;
                }
            }
        } else {
            word += c;
        }
    }
    if (inWord)
        words << word;
    return words;
}

TConverterRun TConverterProcess::Run(const QString& converter, const QString& options, const QString& pltPath,
                                     int timeLimitMs, const std::function<void()>& whileWaiting)
{
    TConverterRun run;
    std::optional<QStringList> arguments = SplitWords(options);
    if (!arguments) {
        run.fOutcome = TConverterRun::TOutcome::BadOptions;
        return run;
    }
    *arguments << pltPath;

    QProcess process;
    process.setProgram(converter);
    process.setArguments(*arguments);
    // Nothing is ever typed to the converter: one that asks would otherwise wait for ever.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process.start();
    if (!process.waitForStarted(-1)) {
        run.fOutcome = TConverterRun::TOutcome::NotStarted;
        run.fError = process.errorString();
        return run;
    }

    QElapsedTimer clock;
    clock.start();
    QByteArray errorOutput;
    auto keepErrorTail = [&] {
        errorOutput += process.readAllStandardError();
        if (errorOutput.size() > kErrorTailBytes)
            errorOutput.remove(0, errorOutput.size() - kErrorTailBytes);
    };
    bool timedOut = false;
    while (!process.waitForFinished(kWaitSliceMs) && process.state() != QProcess::NotRunning) {
        keepErrorTail();
        if (clock.hasExpired(timeLimitMs)) {
            timedOut = true;
            process.kill();
            process.waitForFinished(-1);
            break;
        }
        whileWaiting();
    }
    keepErrorTail();
    run.fErrorOutput = LastLines(QString::fromLocal8Bit(errorOutput));
    if (timedOut)
        run.fOutcome = TConverterRun::TOutcome::TimedOut;
    else if (process.exitStatus() == QProcess::CrashExit)
        run.fOutcome = TConverterRun::TOutcome::Crashed;
    else
        run.fOutcome = TConverterRun::TOutcome::Exited;
    run.fExitCode = process.exitCode();
    return run;
}
