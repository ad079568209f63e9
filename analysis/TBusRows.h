#pragma once
// The bus analysis as lines for programs: CSV (a heading line, then one line per row) or JSON (one
// object per line). pelorix8-cli writes them for `show --view bus` and `devices`; a window that saves
// its bus tables writes the same lines, byte for byte. Plain ASCII texts (analysis/TBusText.h), the
// same in every locale.
#include "analysis/TBusAnalysis.h"
#include "capture/TQvGpibMon_v001.h"

#include <QString>

enum class TBusRowFormat { Csv, Json };

namespace BusRows {

// The CSV heading of the transactions: "index,time_us,kind,talker,listeners,end,length,text,notes".
QString TransactionHeading();
// Transaction `index`: its first record, the time in microseconds, the kind, plain addresses (empty
// where none was given), the end, the length, the whole text and the warnings. A number the
// transaction lacks is empty in CSV and null in JSON.
QString Transaction(const TQvGpibMon& store, const TBusAnalysis& bus, qint64 index, TBusRowFormat format);

// The CSV heading of the devices: "address,maker,model,talked_messages,...,srqs,identity".
QString DeviceHeading();
// What one address did, with its identity.
QString Device(const TBusDevice& device, TBusRowFormat format);

} // namespace BusRows
