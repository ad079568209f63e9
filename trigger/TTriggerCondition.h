#pragma once
// The conditions a monitor run can be stopped or marked on, and their parser. An expression names
// one or more conditions separated by commas; any of them holding is enough:
//
//     srq  ifc  ren-dropped  rqs  warning  talk=5  listen=5/3  hex=0D0A  text=ERR  records=N  time=90s
//
// docs/triggers.md describes each.
#include "analysis/TBusAnalysis.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

enum class TTriggerKind : quint8 {
    Srq,        // SRQ asserted
    Ifc,        // IFC asserted
    RenDropped, // REN released after it was asserted
    Talk,       // a device addressed to talk
    Listen,     // a device addressed to listen
    Rqs,        // a serial poll status byte with RQS
    Bytes,      // a byte sequence in the data of one message (hex= and text=)
    Warning,    // any warning of the bus analysis
    Records,    // the capture holds fValue records
    Time,       // fValue nanoseconds have passed since the run started
};

struct TTriggerCondition {
    TTriggerKind fKind = TTriggerKind::Srq;
    TBusAddress fAddress; // Talk, Listen: a secondary of kNone matches the primary with or without one
    QByteArray fBytes;    // Bytes
    qint64 fValue = 0;    // Records: a count (1 or more); Time: nanoseconds
    QString fText;        // the condition as written, for messages
};

namespace Trigger {

// The conditions of `expression`; nullopt with the reason in `error` when one is not understood.
std::optional<std::vector<TTriggerCondition>> Parse(const QString& expression, QString* error);

// "90s", "15m", "2h", "500ms" (a bare number counts seconds) in nanoseconds; nullopt when the text
// is none of these, is zero, or is longer than a year.
std::optional<qint64> ParseDuration(const QString& text);

} // namespace Trigger
