#pragma once
// Which adapter the driver API talks to, as both front ends take it from the command line:
// "--adapter=usb" (the default) for the real adapter over libusb, "--adapter=sim" for the simulated
// adapter playing the built-in demo, "--adapter=sim:SCENARIO" for one playing a scenario file.
#include "platform/TMpusbApi.h"

#include <QString>
#include <memory>

struct TAdapterChoice {
    std::unique_ptr<TMpusbBackend> fBackend; // null when the option or the scenario was refused
    QString fError;                          // why, when fBackend is null
    QString fDescription;                    // what was chosen, for a title bar or a log line
};

// The option's name, as the front ends list it in their help.
inline constexpr const char* kAdapterOptionName = "adapter";

// Makes the backend that `option` asks for. `option` is the whole argument ("--adapter=sim:x.sys"),
// the value alone ("sim:x.sys") or empty (the default, usb). A scenario that cannot be read or parsed
// gives no backend and an error naming the file.
TAdapterChoice ChooseAdapter(const QString& option);

// Why the last failing driver call on `backend` failed, when the backend keeps a reason (the USB
// backend and the simulated adapter do); empty otherwise.
QString AdapterLastError(const TMpusbBackend* backend);
