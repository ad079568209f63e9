#pragma once
// A failure beyond what an operation's own outcome tells, as it travels to the user: what kind of
// failure it is, the file (or the device) it concerns, and the reason in English, in the system's
// own words where the system gave them. The window turns it into a box; pelorix8-cli prints it as
// "pelorix8-cli: FILE: reason".
#include <QString>

enum class TFaultKind {
    System,  // the system refused an operation on the file: the reason is its error text
    Content, // the file was read but is not what it should be (not system data, not a macro, ...)
    Device,  // the adapter failed
};

struct TFault {
    TFaultKind fKind = TFaultKind::System;
    QString fFile;
    QString fReason;
};

// "FILE: reason", as the standard error box and pelorix8-cli say it.
inline QString FaultLine(const TFault& fault)
{
    return fault.fFile + QStringLiteral(": ") + fault.fReason;
}
