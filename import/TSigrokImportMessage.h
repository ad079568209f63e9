#pragma once
// What a failed sigrok import tells the user: the file and the problem, and for channels that do
// not match the lines, which lines are missing, the channels the recording has and how to name them.
// The window's lines are Japanese, or English through its translation; pelorix8-cli speaks English
// like the rest of its messages.
#include "import/TSigrokImport.h"

#include <QString>

enum class TMessageLanguage { Japanese, English };

// Empty for a result without a problem and for a cancelled import (the user knows).
QString SigrokImportMessage(const TSigrokImportResult& result, TMessageLanguage language);
