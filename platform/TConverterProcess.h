#pragma once
// Runs the outside HP-GL converter (hp2xx by default) on a plot file and waits for it to end.
// Where Windows took one command line, here the program is found by name and started directly
// with its own argument list, never through a shell, so blanks in paths need no care.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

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
    // end, pumping the window messages meanwhile. False when it cannot be started (including
    // options that do not split). The converter's exit code says nothing: hp2xx gives 0 also
    // when it fails, so the caller looks for the output file.
    static bool Run(const QString& converter, const QString& options, const QString& pltPath);
};
