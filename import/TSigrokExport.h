#pragma once
// Writes a capture as a sigrok session (.sr) that PulseView and sigrok-cli open: a logic recording
// of the sixteen bus lines, named as our import finds them by default, each byte drawn as a
// three-wire handshake (TGpibBusDrawer) at the record times the capture has (TSigrokExportPlan).
// Our import reads the file back as the same bytes and line states, cut into records by its rules.
#include "capture/TQvGpibMon_v001.h"
#include "import/TSigrokExportPlan.h"

#include <QString>

// Writes `store` to `path` by the rules of TOutputFile (a file is replaced only once written
// whole). Returns the plan it drew by. A file-system failure throws TFileError.
TSigrokExportPlan ExportSigrokSession(const TQvGpibMon& store, const QString& path);
