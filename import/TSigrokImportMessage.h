#pragma once
// What a failed sigrok import tells the user: the problem, and for channels that do
// not match the lines, which lines are missing, the channels the recording has and how to name them.
// The window's lines are Japanese, or English through its translation; pelorix8-cli speaks English
// like the rest of its messages.
#include "import/TSigrokImport.h"
#include "platform/TFault.h"

#include <QString>

enum class TMessageLanguage { Japanese, English };

// The failure as a fault about the recording: the system's refusal to open it (TFaultKind::System),
// or what the file holds or lacks (TFaultKind::Content). The reason may run over several lines. An
// empty reason for a result without a problem and for a cancelled import (the user knows).
TFault SigrokImportFault(const TSigrokImportResult& result, TMessageLanguage language);
