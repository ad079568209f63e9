#pragma once
// Runs the outside HP-GL converter (hp2xx by default) on a plot file and waits for it to end.
// Where Windows took one command line, here the program is found by name and started directly
// with its own argument list, never through a shell, so blanks in paths need no care.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>

// How one run of the converter ended.
struct TConverterRun {
    enum class TOutcome {
        BadOptions, // the options do not split into words (a quote left open); nothing started
        NotStarted, // the program could not be started (fError says why)
        TimedOut,   // it was still running at the time limit and was stopped
        Crashed,    // it ended by a signal
        Exited,     // it ended by itself with fExitCode
    };
    TOutcome fOutcome = TOutcome::NotStarted;
    int fExitCode = -1;
    // Why it could not be started, in the system's words.
    QString fError;
    // The last lines the converter wrote to its standard error, trimmed; hp2xx reports there.
    QString fErrorOutput;

    bool ExitedCleanly() const { return fOutcome == TOutcome::Exited && fExitCode == 0; }
};

class TConverterProcess {
public:
    // Where the converter `name` lives for a program in `programDir`, or empty when it is nowhere.
    // A bare name is looked for in the program's directory first and then on PATH; a name with a
    // path is joined to the program's directory as it stands.
    static QString Locate(const QString& programDir, const QString& name);

    // `text` split into words as a shell splits them: blanks separate, single quotes keep
    // everything literally, double quotes keep everything but a backslash before $ ` " \ or a
    // line end, an unquoted backslash keeps the next character. Nothing is expanded. Empty when
    // a quote is left open.
    static std::optional<QStringList> SplitWords(QStringView text);

    // Starts `converter` with the words of `options` followed by `pltPath` and waits for it to
    // end, calling `whileWaiting` between looks (the window pumps its messages there); after
    // `timeLimitMs` it is killed. Its standard input is empty (a converter that reads it sees its
    // end at once), its standard output goes to ours, and the tail of its standard error comes
    // back in the result.
    static TConverterRun Run(const QString& converter, const QString& options, const QString& pltPath,
                             int timeLimitMs, const std::function<void()>& whileWaiting);
};
