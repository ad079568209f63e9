#include "cli/CliMessage.h"

#include <cstdio>

void PrintCoreMessage(const QString& text)
{
    // Message texts use CR for their line breaks; a terminal wants LF.
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    std::fprintf(stderr, "%s\n", shown.toLocal8Bit().constData());
    std::fflush(stderr);
}
