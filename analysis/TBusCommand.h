#pragma once
// One byte sent with ATN, decoded as an IEEE 488.1 interface message. DIO8 is not part of a command:
// controllers that drive it (for parity, or left floating) still mean the command of the low seven
// bits, so 0xBF is UNL.
#include <QString>
#include <QtGlobal>

enum class TBusCommandKind : quint8 {
    Unknown,   // a code of the addressed or universal groups with no meaning
    Gtl,       // go to local (addressed)
    Sdc,       // selected device clear (addressed)
    Ppc,       // parallel poll configure (addressed): the next secondary is PPE or PPD
    Get,       // group execute trigger (addressed)
    Tct,       // take control (addressed to the talker)
    Llo,       // local lockout (universal)
    Dcl,       // device clear (universal)
    Ppu,       // parallel poll unconfigure (universal)
    Spe,       // serial poll enable
    Spd,       // serial poll disable
    Listen,    // LAD: fValue is the address 0-30
    Unlisten,  // UNL
    Talk,      // TAD: fValue is the address 0-30
    Untalk,    // UNT
    Secondary, // SAD, or PPE/PPD after PPC: fValue is the low five bits 0-31
};

struct TBusCommand {
    TBusCommandKind fKind = TBusCommandKind::Unknown;
    quint8 fValue = 0;
};

namespace BusCommand {

// The meaning of `byte` sent with ATN, with DIO8 masked.
TBusCommand Decode(quint8 byte);

// The short name of `byte` as a command, out of context: "UNL", "LAD5", "TAD10", "SAD3", and "?02"
// for a code with no meaning. A secondary after PPC is written PPE or PPD by whoever knows it was.
QString Name(quint8 byte);

// A secondary command after PPC: PPD when bit 4 is set; otherwise PPE with the sense bit (bit 3)
// and the DIO line to answer on (bits 0-2, plus 1).
constexpr bool IsPpd(quint8 secondary) { return (secondary & 0x10) != 0; }
constexpr int PpeLine(quint8 secondary) { return (secondary & 0x07) + 1; }
constexpr int PpeSense(quint8 secondary) { return (secondary >> 3) & 1; }

} // namespace BusCommand
