#pragma once
// What the adapter subcommands (monitor, eeprom) share: their option parsing, the adapter named by
// --adapter installed as the driver backend for the command's life, and a link host that does
// nothing but count (eeprom has no live log).
#include "link/TMainLinkHost_v001.h"
#include "platform/TMpusbApi.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

struct TAdapterArgs {
    QString fAdapter;                 // value of --adapter, empty for the default
    QMap<QString, QString> fOptions;  // "--name" -> value, for the value options asked for
    QStringList fSets;                // NAME=VALUE items after --set (eeprom)

    // The adapter as the user named it, for messages: "usb" unless --adapter said otherwise.
    QString Name() const;
};

// Parses "[--adapter=A|--adapter A] [--name VALUE|--name=VALUE]... [--set N=V...]". `withSets`
// allows --set, which takes every following argument that does not begin with "--". On failure
// prints the problem and `usage` to standard error and returns false.
bool ParseAdapterArgs(const QStringList& args, const QStringList& valueOptions, bool withSets,
                      const char* usage, TAdapterArgs& parsed);

// The chosen backend, installed until the object ends.
class TCliBackend {
public:
    TCliBackend() = default;
    ~TCliBackend();
    TCliBackend(const TCliBackend&) = delete;
    TCliBackend& operator=(const TCliBackend&) = delete;
    // Chooses and installs the adapter; on failure prints why and returns false.
    bool Install(const QString& adapter);
    TMpusbBackend* Backend() const { return fBackend.get(); }

private:
    std::unique_ptr<TMpusbBackend> fBackend;
    TMpusbBackend* fPrevious = nullptr;
};
