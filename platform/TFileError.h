#pragma once
// A file-system failure (create, open, read, write, close). Operations throw it with the file and
// the system's own error text; the front ends catch it at the command boundary and show it.
#include "platform/TFault.h"

#include <QString>
#include <stdexcept>

class TFileError : public std::runtime_error {
public:
    TFileError(const QString& file, const QString& reason)
        : std::runtime_error(FaultLine({TFaultKind::System, file, reason}).toStdString()),
          fFault{TFaultKind::System, file, reason}, fText(FaultLine(fFault))
    {
    }
    const TFault& Fault() const { return fFault; }
    // "FILE: reason", as a box shows it.
    const QString& Text() const { return fText; }

private:
    TFault fFault;
    QString fText;
};
