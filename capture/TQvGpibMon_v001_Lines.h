#pragma once
// One log line at a time, with the name tables handed in. The store's renderers pass its own
// tables; a log view passes a copy taken when it was built, so its lines stay as they were shown
// when the own address changes later (the Option dialog reads the adapter and sets it).
#include "capture/TQvGpibMon_v001_Records.h"

#include <QString>
#include <array>

using TGpibNameTable = std::array<QString, 256>;

// The two tables a rendering reads: MapCnt and MapDat.
struct TGpibNames {
    const TGpibNameTable& fCnt;
    const TGpibNameTable& fDat;
};

namespace GpibLines {

// A detail line before its CR: no name is longer than its column, so every line has this width.
constexpr qsizetype kDetailWidth = 59;
// The five line states that end a detail line ("ATN=Hi IFC=Lo ..."), whatever comes before them.
constexpr qsizetype kDetailStatesWidth = 34;
// The bits of a state byte that a detail line shows (ATN, IFC, REN, EOI, SRQ).
constexpr quint8 kShownLines = 0x1F;

// Appends the quick line of `rec` (PrnLogQuick).
void AppendQuick(QString& out, const TQvGpibData& rec, TGpibNames names);
// The length of that line, without building it.
qsizetype QuickLength(const TQvGpibData& rec, TGpibNames names);
// Appends the detail line of byte `b` with state byte `s` in a record of kind `mode`, without CR.
// The line depends on nothing else.
void AppendDetail(QString& out, quint8 mode, quint8 b, quint8 s, TGpibNames names);

} // namespace GpibLines
