#pragma once
// What every fuzz target shares: UI services that answer every box silently and never block, and a
// scratch file per process for the readers that only take a path.
#include "platform/TUiServices.h"

#include <QDir>
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <unistd.h>

class TSilentUiServices : public TUiServices {
public:
    TSilentUiServices() { SetUiServices(this); }
    void ShowMessage(const QString&) override {}
    void ShowError(const QString&) override {}
    TYesToAll AskErrorYesToAll(const QString&) override { return TYesToAll::Yes; }
    bool AskYesNo(const QString&) override { return true; }
    void ShowInformation(const QString&) override {}
    void ShowSystemError(const QString&) override {}
    void ProcessMessages() override {}
    bool EscapeHeld() override { return false; }
    quint32 TickCount() override { return fTick += 100; }

private:
    quint32 fTick = 0;
};

// A file of this process in the temporary folder, rewritten with each input.
inline QString FuzzScratchPath(const char* suffix)
{
    // /dev/shm where there is one: the savers sync their files, which on a disk costs milliseconds.
    const QString dir = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return dir + QStringLiteral("/pelorix8-fuzz-%1.%2").arg(getpid()).arg(QLatin1String(suffix));
}

inline void WriteScratch(const QString& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!file)
        __builtin_trap();
    if (size && std::fwrite(data, 1, size, file) != size)
        __builtin_trap();
    std::fclose(file);
}
