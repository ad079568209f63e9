#pragma once
// The data bytes of a run of records: what a message, a status byte or the bytes seen during IFC
// consist of. Command records in the run hold its addressing and are skipped.
#include "capture/TQvGpibMon_v001.h"

#include <QByteArray>
#include <limits>

namespace BusMessage {

// The data bytes of records `first` to `last`, in order, at most `limit` of them.
QByteArray Bytes(const TQvGpibMon& store, qint64 first, qint64 last,
                 qsizetype limit = std::numeric_limits<qsizetype>::max());

// The first record from `first` to `last` that is not a command record; -1 when there is none.
qint64 FirstDataRecord(const TQvGpibMon& store, qint64 first, qint64 last);

// The last data byte of records `first` to `last` that is not a blank, CR or LF; -1 when none.
int LastSignificantByte(const TQvGpibMon& store, qint64 first, qint64 last);

} // namespace BusMessage
