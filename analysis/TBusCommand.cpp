/*
 * Turns a byte sent with ATN into a command kind and value, and into its short name. Decode drops
 * the top bit and splits the codes into ranges of 32: a table for the first, then listen, talk and
 * secondary addresses. Name builds on Decode, adding the number to the kinds that carry one and
 * taking the other names from FixedName.
 */
#include "analysis/TBusCommand.h"

namespace {

// The addressed (0x00-0x0F) and universal (0x10-0x1F) command groups.
constexpr TBusCommandKind kCommandGroups[32] = {
    TBusCommandKind::Unknown, TBusCommandKind::Gtl,     TBusCommandKind::Unknown, TBusCommandKind::Unknown,
    TBusCommandKind::Sdc,     TBusCommandKind::Ppc,     TBusCommandKind::Unknown, TBusCommandKind::Unknown,
    TBusCommandKind::Get,     TBusCommandKind::Tct,     TBusCommandKind::Unknown, TBusCommandKind::Unknown,
    TBusCommandKind::Unknown, TBusCommandKind::Unknown, TBusCommandKind::Unknown, TBusCommandKind::Unknown,
    TBusCommandKind::Unknown, TBusCommandKind::Llo,     TBusCommandKind::Unknown, TBusCommandKind::Unknown,
    TBusCommandKind::Dcl,     TBusCommandKind::Ppu,     TBusCommandKind::Unknown, TBusCommandKind::Unknown,
    TBusCommandKind::Spe,     TBusCommandKind::Spd,     TBusCommandKind::Unknown, TBusCommandKind::Unknown,
    TBusCommandKind::Unknown, TBusCommandKind::Unknown, TBusCommandKind::Unknown, TBusCommandKind::Unknown,
};

const char* FixedName(TBusCommandKind kind)
{
    switch (kind) {
    case TBusCommandKind::Gtl: return "GTL";
    case TBusCommandKind::Sdc: return "SDC";
    case TBusCommandKind::Ppc: return "PPC";
    case TBusCommandKind::Get: return "GET";
    case TBusCommandKind::Tct: return "TCT";
    case TBusCommandKind::Llo: return "LLO";
    case TBusCommandKind::Dcl: return "DCL";
    case TBusCommandKind::Ppu: return "PPU";
    case TBusCommandKind::Spe: return "SPE";
    case TBusCommandKind::Spd: return "SPD";
    case TBusCommandKind::Unlisten: return "UNL";
    case TBusCommandKind::Untalk: return "UNT";
    default: return nullptr;
    }
}

} // namespace

TBusCommand BusCommand::Decode(quint8 byte)
{
    const quint8 code = byte & 0x7F;
    if (code < 0x20)
        return {kCommandGroups[code], 0};
    // Code 0x3F would be address 31 but is UNL, so listen addresses end at 0x3E, address 30; 0x25
    // gives address 5.
    if (code < 0x3F)
        return {TBusCommandKind::Listen, static_cast<quint8>(code - 0x20)};
    if (code == 0x3F)
        return {TBusCommandKind::Unlisten, 0};
    if (code < 0x5F)
        return {TBusCommandKind::Talk, static_cast<quint8>(code - 0x40)};
    if (code == 0x5F)
        return {TBusCommandKind::Untalk, 0};
    // Only 0x60-0x7F is left, so the value is 0-31: 0x63 gives 3. PPE and PPD come out as
    // Secondary too, since telling them apart from an address takes the commands before them.
    return {TBusCommandKind::Secondary, static_cast<quint8>(code - 0x60)};
}

QString BusCommand::Name(quint8 byte)
{
    const TBusCommand command = Decode(byte);
    switch (command.fKind) {
    case TBusCommandKind::Listen: return QStringLiteral("LAD%1").arg(command.fValue);
    case TBusCommandKind::Talk: return QStringLiteral("TAD%1").arg(command.fValue);
    case TBusCommandKind::Secondary: return QStringLiteral("SAD%1").arg(command.fValue);
    case TBusCommandKind::Unknown:
        // The masked code is padded to two digits, so 0x0A and 0x8A both give "?0A".
        return QStringLiteral("?%1").arg(byte & 0x7F, 2, 16, QLatin1Char('0')).toUpper();
    // FixedName has a case for each kind that gets here; a new kind without one would arrive as a
    // null pointer.
    default: return QLatin1String(FixedName(command.fKind));
    }
}
