#pragma once
// A link host for tests: keeps the live log as a list of lines, serves the macro lines it is given
// and records every call in order, so a test sees exactly what the window would have been told.
#include "link/TMainLinkHost_v001.h"

#include <QString>
#include <QStringList>

class TRecordingLinkHost : public TMainLinkHost {
public:
    void LogAppend(const QString& line) override
    {
        fLog << line;
        fEvents << QStringLiteral("log ") + line;
    }
    void LogClear() override
    {
        fLog.clear();
        fEvents << QStringLiteral("log clear");
    }
    void LogSetEnabled(bool enabled) override { fEvents << QStringLiteral("log enabled %1").arg(enabled); }
    int MacroLineCount() override { return static_cast<int>(fMacro.size()); }
    QString MacroLine(int index) override { return fMacro.at(index); }
    void MacroSetEnabled(bool enabled) override { fEvents << QStringLiteral("macro enabled %1").arg(enabled); }
    void SetBusyCursor(bool busy) override { fEvents << QStringLiteral("busy %1").arg(busy); }
    void SetRunningCommands(bool running) override { fEvents << QStringLiteral("running %1").arg(running); }

    QStringList fLog;
    QStringList fMacro;
    QStringList fEvents;
};
