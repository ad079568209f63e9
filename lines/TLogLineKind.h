#pragma once
// What a log line is, for drawing it in its colour: the views know which record a line shows, and
// the record's kind says what the line is. Lines of no record are plain, but for the live log's own
// messages (a run's opening and closing lines).
#include "capture/TQvGpibMon_v001.h"

#include <QtGlobal>

enum class TLogLineKind : quint8 {
    Plain,   // no record behind it (an emptied log, the received text)
    Command, // bus commands
    Data,    // data on the bus
    Sent,    // a macro line this program sent
    Message, // the run's own message in the live log
};

namespace LogLineKind {

constexpr TLogLineKind OfMode(quint8 mode)
{
    return mode == GpibMode::Command ? TLogLineKind::Command
         : mode == GpibMode::Sent    ? TLogLineKind::Sent
                                     : TLogLineKind::Data;
}

} // namespace LogLineKind
