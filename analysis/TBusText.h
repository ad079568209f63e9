#pragma once
// The texts of a bus analysis, made when asked for. These are the machine texts: plain ASCII, the
// same in every locale and language, as the CLI writes them to CSV and JSON; a window shows them as
// they are or looks its own words up by TBusKind and TBusWarning.
#include "analysis/TBusAnalysis.h"
#include "capture/TQvGpibMon_v001.h"

#include <QString>
#include <limits>
#include <optional>
#include <span>

namespace BusText {

constexpr qsizetype kWhole = std::numeric_limits<qsizetype>::max();

// "message", "query", "response", "serial-poll", "parallel-poll", "poll-config", "device-clear",
// "trigger", "local", "remote", "lockout", "take-control", "ifc", "commands".
QString KindName(TBusKind kind);
// "", "not ended", "EOI", "LF", "CR LF", "EOI+LF", "by adapter".
QString EndName(TBusEnd end);
// "5", "5/3" with a secondary address, "" for no address.
QString Address(TBusAddress address);
// An address as typed: "5" or "5/3" (primary 0-30, secondary 0-31); none when it is not one.
std::optional<TBusAddress> ParseAddress(const QString& text);
// The addresses separated by blanks.
QString Addresses(std::span<const TBusAddress> addresses);

// The status byte of a serial poll with its bits spelled out:
// "0x50: RQS (asked for service), MAV (message available)".
QString Status(quint8 status);

// What the transaction carried: a message in the data names of the views (at most `maxBytes` of
// its bytes, then "..."), a status byte spelled out, or the commands and what they did.
QString Text(const TQvGpibMon& store, const TBusAnalysis& bus, qint64 index, qsizetype maxBytes = kWhole);

// One warning with the record it points at: "data with no listener (record 12)".
QString Warning(const TBusNote& note);
// What a warning names besides its record (the talker, the SRQ patience or the byte in hex); empty
// for the warnings that name nothing else.
QString WarningValue(const TBusNote& note);
// The warnings of a transaction, separated by "; ".
QString Notes(const TBusAnalysis& bus, qint64 index);

// ---- Times -------------------------------------------------------------------------------------

// The time of the transaction's first record; TQvGpibMon::kNoTime when the capture has none.
qint64 TimeNs(const TQvGpibMon& store, const TBusAnalysis& bus, qint64 index);
// A response: from the query's last record to the first record of the answer's data (how long the
// device took to answer); kNoTime for anything else or without times.
qint64 ReplyNs(const TQvGpibMon& store, const TBusAnalysis& bus, qint64 index);
// A time of the capture: the local time of day "14:03:07.123456" for host times, seconds since the
// recording began "12.345678" for a recording's times; empty for kNoTime.
QString Clock(qint64 ns, TQvGpibMon::TTimeBase base);
// A time span: "+0.850 ms", "+12.345 ms", "+2.000100 s"; empty for kNoTime.
QString Span(qint64 ns);

} // namespace BusText
