#pragma once
// The transmit macro file: a header line, then one macro line per text line (8-bit text in the
// code page, CR LF). The window's macro commands and pelorix8-cli's --macro both read it here.
#include "platform/TOutcome.h"

#include <QString>
#include <QStringList>
#include <functional>

enum class TMacroLoad {
    Loaded,
    NotAMacro, // the first line does not begin with "*": nothing was read, the message says so
};

namespace MacroFile {

// The header line the program writes.
extern const QString kHeader;

// Calls `accepted` once the header shows a macro file, then hands every line after it to `line`,
// in order, so a read that fails part-way leaves what was read so far. File-system failures throw
// TFileError.
TOutcome<TMacroLoad> Load(const QString& path, const std::function<void()>& accepted,
                          const std::function<void(const QString&)>& line);
// Writes the header and `lines` (created or replaced); failures throw TFileError.
void Save(const QString& path, const QStringList& lines);

} // namespace MacroFile
