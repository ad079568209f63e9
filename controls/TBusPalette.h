#pragma once
// The bus table's colours: light row backgrounds that tell the kinds of transaction apart, and the
// grey of what steps back. The log views take their hues for the lines of the same kinds.
#include <QColor>

namespace BusPalette {
inline const QColor kQuery(0xE4, 0xEE, 0xFF);          // a question (blue)
inline const QColor kResponse(0xE6, 0xF6, 0xE2);       // its answer (green)
inline const QColor kPoll(0xFF, 0xF5, 0xD6);           // serial and parallel polls
inline const QColor kDeviceCommand(0xF1, 0xE8, 0xFF);  // commands that change a device's state (violet)
inline const QColor kIfc(0xFF, 0xE2, 0xC8);            // interface clear
inline const QColor kQuietText(0x80, 0x80, 0x80);      // addressing that led to nothing
} // namespace BusPalette
