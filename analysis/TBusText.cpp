/*
 * Puts the analysis into plain words: kinds, ends, addresses, status bytes, message contents, bus
 * events, warnings and times. Text chooses by transaction kind between the data bytes, a status
 * byte, the command names and the list of events, and the helpers above it word each of these.
 * ReplyNs and TimeNs return nanoseconds or TQvGpibMon::kNoTime, which Span and Clock turn into an
 * empty text, so callers can chain them without a check. The functions keep no state of their own
 * and read the store and the analysis they are given, which must belong together.
 */
#include "analysis/TBusText.h"

#include "analysis/TBusCommand.h"
#include "analysis/TBusMessage.h"
#include "capture/TTimeUnits.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>

namespace {

// Indexed by the value of TBusKind, so the order must follow the enum.
const char* const kKindNames[kBusKinds] = {
    "message", "query", "response", "serial-poll", "parallel-poll", "poll-config", "device-clear",
    "trigger", "local",   "remote", "lockout",  "take-control", "ifc",           "commands",
};

// Indexed by the value of TBusEnd. The size is not tied to the enum, so a new end needs its name
// added here at the same position.
const char* const kEndNames[] = {"", "not ended", "EOI", "LF", "CR LF", "EOI+LF", "by adapter"};

// Indexed by the value of TBusWarning. A text with "%1" needs a matching case in
// BusText::WarningValue, otherwise the placeholder is shown as it stands.
const char* const kWarnings[kBusWarnings] = {
    "data with no listener",
    "talker %1 addressed and unaddressed without sending",
    "message cut without EOI or terminator",
    "SRQ held across %1 transactions with no poll",
    "RQS while SRQ was not asserted",
    "bytes on the bus during IFC",
    "unknown command byte 0x%1",
};

// Bits of a status byte, by bit number; those without a general meaning by their number.
const char* const kStatusBits[8] = {
    "bit 0", "bit 1", "bit 2", "bit 3", "MAV (message available)", "ESB (event status)",
    "RQS (asked for service)", "bit 7",
};
const char* const kNoServiceRequest = "no service requested";
const char* const kStatus = "0x%1: %2";
const char* const kBytesRead = "%1 (%2 bytes read)";

// What the commands did.
const char* const kToListeners = "%1 to %2";
const char* const kNobodyListening = "%1, nobody listening";
const char* const kPpeLine = ": DIO%1 sense %2";
const char* const kTctTo = "TCT to %1";
const char* const kTctNoTalker = "TCT, no talker addressed";
const char* const kIdy = "IDY, answer 0x%1: %2";
const char* const kDioLine = "DIO%1";
const char* const kNoLine = "no line";
const char* const kRenOn = "REN asserted";
const char* const kRenOff = "REN released, every device local";
const char* const kIfc = "IFC";
const char* const kIdyName = "IDY";
const char* const kCut = "...";
const char* const kAtRecord = " (record %1)";
const char* const kSeparator = "; ";

// Upper-cases the digits alone; the callers' formats add the "0x", which so stays lower case. 10
// gives "0A".
QString Hex2(quint8 byte)
{
    return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

// Measured first and copied in place, as the quick log line is: the CLI runs this over every
// message of a capture.
QString DataNames(const TQvGpibMon& store, const QByteArray& bytes)
{
    // The sum must match what the second loop copies, because the string is allocated
    // uninitialized at exactly this length. Both loops cast to quint8 since char may be signed,
    // and a byte from 0x80 up would then index MapDat with a negative number.
    qsizetype length = 0;
    for (const char c : bytes)
        length += store.MapDat[static_cast<quint8>(c)].size();
    QString text(length, Qt::Uninitialized);
    QChar* at = text.data();
    for (const char c : bytes) {
        const QString& name = store.MapDat[static_cast<quint8>(c)];
        at = std::copy(name.begin(), name.end(), at);
    }
    return text;
}

QString Lines(quint8 answer)
{
    // Bit 0 is DIO1, hence the line + 1: an answer of 0x05 gives "DIO1 DIO3", and 0 gives "no
    // line".
    QStringList lines;
    for (int line = 0; line < 8; ++line) {
        if (answer & (1 << line))
            lines << QString::fromLatin1(kDioLine).arg(line + 1);
    }
    return lines.isEmpty() ? QString::fromLatin1(kNoLine) : lines.join(QLatin1Char(' '));
}

// "SDC to 5 7", or "SDC, nobody listening".
QString ToListeners(const char* command, const TBusAnalysis& bus, const TBusEvent& event)
{
    // The set is the event's own, so two events of one transaction can name different listeners.
    const std::span<const TBusAddress> listeners = bus.ListenerSet(event.fListeners);
    if (listeners.empty())
        return QString::fromLatin1(kNobodyListening).arg(QLatin1String(command));
    return QString::fromLatin1(kToListeners).arg(QLatin1String(command), BusText::Addresses(listeners));
}

QString EventText(const TBusAnalysis& bus, const TBusEvent& event)
{
    switch (event.fKind) {
    case TBusEventKind::Gtl: return ToListeners("GTL", bus, event);
    case TBusEventKind::Sdc: return ToListeners("SDC", bus, event);
    case TBusEventKind::Get: return ToListeners("GET", bus, event);
    case TBusEventKind::Ppd: return ToListeners("PPD", bus, event);
    // The listeners come first and the configured line follows, as in "PPE to 5: DIO3 sense ...".
    // With nobody listening the line is still told.
    case TBusEventKind::Ppe:
        return ToListeners("PPE", bus, event)
               + QString::fromLatin1(kPpeLine).arg(BusCommand::PpeLine(event.fValue)).arg(BusCommand::PpeSense(event.fValue));
    case TBusEventKind::Tct:
        return event.fAddress.IsNone() ? QString::fromLatin1(kTctNoTalker)
                                       : QString::fromLatin1(kTctTo).arg(BusText::Address(event.fAddress));
    case TBusEventKind::Llo: return QStringLiteral("LLO");
    case TBusEventKind::Dcl: return QStringLiteral("DCL");
    case TBusEventKind::Ppu: return QStringLiteral("PPU");
    case TBusEventKind::Idy: return QString::fromLatin1(kIdy).arg(Hex2(event.fValue), Lines(event.fValue));
    case TBusEventKind::Ifc: return QString::fromLatin1(kIfc);
    case TBusEventKind::RenOn: return QString::fromLatin1(kRenOn);
    case TBusEventKind::RenOff: return QString::fromLatin1(kRenOff);
    }
    return {};
}

// The commands of the transaction's command records by their short names, bytes sent with IFC or
// with EOI (IDY) named so.
QString CommandNames(const TQvGpibMon& store, qint64 first, qint64 last, qsizetype maxBytes)
{
    QStringList names;
    // `maxBytes` counts commands here, one name per byte, and both loops test it so that reading
    // stops as soon as it is reached. Unlike a message, a shortened list gets no "..." at its end.
    for (qint64 r = first; r <= last && names.size() < maxBytes; ++r) {
        const TQvGpibData rec = store.Data(r);
        if (rec.Mode != GpibMode::Command)
            continue;
        for (size_t j = 0; j < rec.Dat.size() && names.size() < maxBytes; ++j) {
            // Cnt holds the control lines of the byte at the same position in Dat. IFC is tested
            // first, so a byte with both lines set is named IFC; the byte's value counts only when
            // neither is set.
            names << ((rec.Cnt[j] & GpibLine::Ifc)   ? QString::fromLatin1(kIfc)
                      : (rec.Cnt[j] & GpibLine::Eoi) ? QString::fromLatin1(kIdyName)
                                                      : BusCommand::Name(rec.Dat[j]));
        }
    }
    return names.join(QLatin1Char(' '));
}

} // namespace

QString BusText::KindName(TBusKind kind)
{
    return QLatin1String(kKindNames[static_cast<int>(kind)]);
}

QString BusText::EndName(TBusEnd end)
{
    return QLatin1String(kEndNames[static_cast<int>(end)]);
}

std::optional<TBusAddress> BusText::ParseAddress(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2})(?:/(\\d{1,2}))?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern allows at most two digits, so toInt cannot overflow. The ranges are checked
    // afterwards: "30" and "5/31" pass, "31" and "5/32" do not.
    const int primary = match.captured(1).toInt();
    const bool hasSecondary = match.hasCaptured(2);
    const int secondary = hasSecondary ? match.captured(2).toInt() : 0;
    if (primary > 30 || secondary > 31)
        return std::nullopt;
    // The secondary is set by whether it was written, not by its value: "5/0" has secondary 0,
    // while "5" has none.
    return TBusAddress{quint8(primary), hasSecondary ? quint8(secondary) : TBusAddress::kNone};
}

QString BusText::Address(TBusAddress address)
{
    // The empty text is what the CSV and JSON lines show for a missing talker.
    if (address.IsNone())
        return {};
    if (!address.HasSecondary())
        return QString::number(address.fPrimary);
    return QStringLiteral("%1/%2").arg(address.fPrimary).arg(address.fSecondary);
}

QString BusText::Addresses(std::span<const TBusAddress> addresses)
{
    QStringList texts;
    for (const TBusAddress a : addresses)
        texts << Address(a);
    return texts.join(QLatin1Char(' '));
}

QString BusText::Status(quint8 status)
{
    QStringList bits;
    // Goes from the highest bit down, so a service request is named ahead of the bits below it:
    // 0x50 reads "0x50: RQS (asked for service), MAV (message available)".
    for (int bit = 7; bit >= 0; --bit) {
        if (status & (1 << bit))
            bits << QLatin1String(kStatusBits[bit]);
    }
    // Also keeps the list from being empty: status 0 reads "0x00: no service requested".
    if (!(status & BusStatus::kRqs))
        bits << QString::fromLatin1(kNoServiceRequest);
    return QString::fromLatin1(kStatus).arg(Hex2(status), bits.join(QStringLiteral(", ")));
}

QString BusText::Text(const TQvGpibMon& store, const TBusAnalysis& bus, qint64 index, qsizetype maxBytes)
{
    const TBusTransaction& t = bus.At(index);
    const qint64 last = bus.LastRecord(index);
    switch (t.fKind) {
    case TBusKind::Message:
    case TBusKind::Query:
    case TBusKind::Response: {
        // Asks for one byte more than is shown, to learn whether anything is left out. With a
        // limit of 200, a message of 200 bytes appears whole, and one of 201 is cut to 200 and
        // gets "...". The limit is in bytes of the message; the text can be longer, as a byte's
        // name in MapDat may have several characters.
        const qsizetype limit = maxBytes == kWhole ? kWhole : maxBytes + 1;
        QByteArray bytes = BusMessage::Bytes(store, t.fFirst, last, limit);
        const bool cut = bytes.size() > maxBytes;
        if (cut)
            bytes.truncate(maxBytes);
        return DataNames(store, bytes) + (cut ? QString::fromLatin1(kCut) : QString());
    }
    case TBusKind::SerialPoll:
        // The count is added only when the poll read more than one byte; the status shown is the
        // transaction's fStatus either way.
        return t.fLength > 1 ? QString::fromLatin1(kBytesRead).arg(Status(t.fStatus)).arg(t.fLength) : Status(t.fStatus);
    case TBusKind::Commands: return CommandNames(store, t.fFirst, last, maxBytes);
    default: break;
    }
    // The remaining kinds are told by their events, in the order the analysis lists them.
    // `maxBytes` has no effect on these.
    QStringList events;
    for (const TBusEvent& event : bus.Events(index))
        events << EventText(bus, event);
    return events.join(QLatin1String(kSeparator));
}

QString BusText::WarningValue(const TBusNote& note)
{
    switch (note.fKind) {
    case TBusWarning::TalkerIdle: return Address(note.fAddress);
    // This is the constant limit, not a count taken from the note, so the text does not say how
    // long SRQ was really held.
    case TBusWarning::SrqUnserved: return QString::number(kSrqPatience);
    case TBusWarning::UnknownCommand: return Hex2(note.fByte);
    default: return {};
    }
}

QString BusText::Warning(const TBusNote& note)
{
    QString text = QLatin1String(kWarnings[static_cast<int>(note.fKind)]);
    const QString value = WarningValue(note);
    // Most warnings have no placeholder, and calling arg on a text without one makes Qt print a
    // runtime warning.
    if (!value.isEmpty())
        text = text.arg(value);
    return text + QString::fromLatin1(kAtRecord).arg(note.fRecord);
}

QString BusText::Notes(const TBusAnalysis& bus, qint64 index)
{
    QStringList texts;
    for (const TBusNote& note : bus.Notes(index))
        texts << Warning(note);
    return texts.join(QLatin1String(kSeparator));
}

qint64 BusText::TimeNs(const TQvGpibMon& store, const TBusAnalysis& bus, qint64 index)
{
    // A transaction is dated by its first record, whatever that record holds.
    return store.TimeNs(bus.FirstRecord(index));
}

qint64 BusText::ReplyNs(const TQvGpibMon& store, const TBusAnalysis& bus, qint64 index)
{
    // A reply is measured against the transaction directly before it, so the first one cannot have
    // a reply time.
    if (index < 1 || bus.At(index).fKind != TBusKind::Response)
        return TQvGpibMon::kNoTime;
    // Measures from the last record of the query to the first data record of the response, so
    // records ahead of the data count as part of the wait. A query ending at 1,000,000 ns and data
    // at 3,500,000 ns give 2,500,000 ns, which Span shows as "+2.500 ms".
    const qint64 answer = BusMessage::FirstDataRecord(store, bus.FirstRecord(index), bus.LastRecord(index));
    const qint64 asked = store.TimeNs(bus.LastRecord(index - 1));
    const qint64 answered = store.TimeNs(answer);
    if (answer < 0 || asked == TQvGpibMon::kNoTime || answered == TQvGpibMon::kNoTime)
        return TQvGpibMon::kNoTime;
    return answered - asked;
}

QString BusText::Clock(qint64 ns, TQvGpibMon::TTimeBase base)
{
    if (ns == TQvGpibMon::kNoTime || base == TQvGpibMon::TTimeBase::None)
        return {};
    const qint64 us = TimeUnits::FloorUs(ns);
    // Floor division keeps the fraction between 0 and 999999 for a negative time too, so it fits
    // its six digits. In a recording's own time base, 12,345,678,900 ns becomes 12 seconds and
    // 345678 microseconds, shown as "12.345678".
    const qint64 seconds = TimeUnits::FloorDiv(us, TimeUnits::kUsPerSecond);
    const qint64 fraction = us - seconds * TimeUnits::kUsPerSecond;
    if (base == TQvGpibMon::TTimeBase::Recording)
        return QStringLiteral("%1.%2").arg(seconds).arg(fraction, 6, 10, QLatin1Char('0'));
    // Gives the time of day in the local time zone, so the same capture can read differently on a
    // machine set to another zone. The date is dropped.
    const QTime time = QDateTime::fromSecsSinceEpoch(seconds).time();
    return QStringLiteral("%1:%2:%3.%4")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'))
        .arg(fraction, 6, 10, QLatin1Char('0'));
}

QString BusText::Span(qint64 ns)
{
    if (ns == TQvGpibMon::kNoTime)
        return {};
    // The sign is taken off before rounding, so spans round toward zero on both sides: 1500 ns
    // gives "+0.001 ms" and -1500 ns "-0.001 ms".
    const QChar sign = ns < 0 ? QLatin1Char('-') : QLatin1Char('+');
    const qint64 us = TimeUnits::FloorUs(ns < 0 ? -ns : ns);
    // The unit changes at exactly one second: 999,999 microseconds read "+999.999 ms", one more
    // "+1.000000 s". Both forms keep full microseconds.
    if (us < TimeUnits::kUsPerSecond)
        return QStringLiteral("%1%2.%3 ms").arg(sign).arg(us / 1000).arg(us % 1000, 3, 10, QLatin1Char('0'));
    return QStringLiteral("%1%2.%3 s")
        .arg(sign)
        .arg(us / TimeUnits::kUsPerSecond)
        .arg(us % TimeUnits::kUsPerSecond, 6, 10, QLatin1Char('0'));
}
