#pragma once
// The fixed texts of the capture store: the names of bytes in its two tables and the message of the
// system data file reader.
#include <QtGlobal>

namespace GpibNames {

// MapDat names of the control codes 0x00 to 0x1F; 0x7F is kDelete.
inline constexpr const char* kControl[32] = {
    "[NUL]", "[SOH]", "[STX]", "[ETX]", "[EOT]", "[ENQ]", "[ACK]", "[BEL]",
    "[BS]",  "[HT]",  "[LF]",  "[VT]",  "[FF]",  "[CR]",  "[SO]",  "[SI]",
    "[DLE]", "[DC1]", "[DC2]", "[DC3]", "[DC4]", "[NAK]", "[SYN]", "[ETB]",
    "[CAN]", "[EM]",  "[SUB]", "[ESC]", "[FS]",  "[GS]",  "[RS]",  "[US]",
};
inline constexpr const char* kDelete = "[DEL]";

// MapCnt: the IEEE 488.1 interface messages with fixed codes.
struct TCommandName {
    unsigned char fByte;
    const char* fName;
};
inline constexpr TCommandName kCommands[] = {
    {0x01, "GTL"}, {0x04, "SDC"}, {0x05, "PPC"}, {0x08, "GET"}, {0x09, "TCT"}, {0x11, "LLO"},
    {0x14, "DCL"}, {0x15, "PPU"}, {0x18, "SPE"}, {0x19, "SPD"}, {0x3F, "UNL"}, {0x5F, "UNT"},
};
inline constexpr const char* kNoCommand = "---";

// Listen and talk addresses 0 to 30 (0x3F and 0x5F are UNL and UNT, so there is no 31).
inline constexpr int kListenBase = 0x20;
inline constexpr int kTalkBase = 0x40;
inline constexpr int kLastAddress = 30;
inline constexpr const char* kListen = "LSN(%1)";
inline constexpr const char* kTalk = "TKA(%1)";
inline constexpr const char* kMyListen = "MLA(%1)";
inline constexpr const char* kMyTalk = "MTA(%1)";
// A command byte whose name begins with this is the own talk address: it enables transmission.
inline constexpr const char* kMyTalkPrefix = "MTA";

// Shown when a file given to LoadSys does not begin with "$".
inline constexpr const char* kNotSystemData = QT_TRANSLATE_NOOP("TQvGpibMon", "システム データ と異なるので読み込みを中止しました");

} // namespace GpibNames
