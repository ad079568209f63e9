#pragma once
// The bus read as conversations: one pass over the capture store turns its records into
// transactions (messages, polls, clears, triggers, ...), each covering a run of whole records.
// Transactions cover the records without gaps or overlaps: transaction i runs from its fFirst up to
// the record before the next transaction's fFirst (the last one to the last record), so every record
// belongs to exactly one of them.
//
// What is kept is small and fixed per transaction (32 bytes); texts are made when asked for
// (analysis/TBusText.h), from the store the analysis was made of. The analysis holds no pointer to
// the store: render it only with the store it came from, unchanged since.
//
//     const TBusAnalysis bus = TBusAnalysis::Decode(store);
//     for (qint64 t = 0; t < bus.Count(); ++t)
//         ... bus.At(t).fKind, BusText::Text(store, bus, t) ...
#include <QString>
#include <QtGlobal>
#include <span>
#include <vector>

class TQvGpibMon;

// A bus address: primary 0-30 and, with extended addressing, a secondary 0-31. A primary of kNone
// is no address (the controller in charge talking without addressing itself).
struct TBusAddress {
    static constexpr quint8 kNone = 0xFF;
    quint8 fPrimary = kNone;
    quint8 fSecondary = kNone;

    bool IsNone() const { return fPrimary == kNone; }
    bool HasSecondary() const { return fSecondary != kNone; }
    friend bool operator==(TBusAddress, TBusAddress) = default;
    friend auto operator<=>(TBusAddress, TBusAddress) = default;
};

enum class TBusKind : quint8 {
    Message,      // a talker's bytes to its listeners
    Query,        // a message answered by one of its listeners (the next transaction)
    Response,     // the answer to the query just before it
    SerialPoll,   // one device's status byte
    ParallelPoll, // IDY and the byte the devices answered with
    PollConfig,   // PPE, PPD, PPU
    DeviceClear,  // SDC, DCL
    Trigger,      // GET
    Local,        // GTL, or REN released
    Remote,       // REN asserted
    Lockout,      // LLO
    TakeControl,  // TCT
    Ifc,          // interface clear
    Commands,     // addressing that led to nothing else
};
constexpr int kBusKinds = 14;

// The kinds that carry a talker's bytes.
constexpr bool BusKindIsMessage(TBusKind kind)
{
    return kind == TBusKind::Message || kind == TBusKind::Query || kind == TBusKind::Response;
}

// The kinds whose fLength means something: a message's bytes, a serial poll's status bytes read.
constexpr bool BusKindHasLength(TBusKind kind)
{
    return BusKindIsMessage(kind) || kind == TBusKind::SerialPoll;
}

// How a message ended, from its last bytes.
enum class TBusEnd : quint8 {
    None,      // not a message
    NotEnded,  // neither EOI nor a line feed on the last byte
    Eoi,
    Lf,
    CrLf,
    EoiLf,     // a line feed sent with EOI
    ByAdapter, // a line this program sent: the adapter adds the terminator it is set for
};

enum class TBusWarning : quint8 {
    NoListener,     // the controller sent data with nobody addressed to listen
    TalkerIdle,     // a talker was addressed and unaddressed without sending
    MessageCut,     // the talker changed while its message had no EOI or terminator yet
    SrqUnserved,    // SRQ held across kSrqPatience transactions with no poll
    RqsWithoutSrq,  // a serial poll answered with RQS while SRQ had not been asserted
    BytesDuringIfc, // data bytes with IFC asserted
    UnknownCommand, // a command byte with no meaning
};
constexpr int kBusWarnings = 7;
using TBusWarningFlags = quint16; // bit (1 << warning) for each warning a transaction has

// One warning, pointing at a record; its transaction is the one that record belongs to. A record
// gets each kind of warning at most once.
struct TBusNote {
    qint64 fRecord = 0;
    TBusWarning fKind = TBusWarning::NoListener;
    quint8 fByte = 0;     // UnknownCommand: the byte
    TBusAddress fAddress; // TalkerIdle: the talker
};

// One addressed or universal command that did something, in the order seen.
enum class TBusEventKind : quint8 { Gtl, Sdc, Get, Tct, Llo, Dcl, Ppe, Ppd, Ppu, Idy, Ifc, RenOn, RenOff };
// The events that reach the current listeners (the others are universal or reach the talker).
constexpr bool BusEventHasListeners(TBusEventKind kind)
{
    return kind == TBusEventKind::Gtl || kind == TBusEventKind::Sdc || kind == TBusEventKind::Get
           || kind == TBusEventKind::Ppe || kind == TBusEventKind::Ppd;
}

struct TBusEvent {
    quint32 fListeners = 0; // Gtl, Sdc, Get, Ppe, Ppd: the listener set it went to
    TBusEventKind fKind = TBusEventKind::Ifc;
    quint8 fValue = 0;      // Ppe: the secondary (line and sense); Idy: the byte the devices answered
    TBusAddress fAddress;   // Tct: the talker given control
};

struct TBusTransaction {
    qint64 fFirst = 0;         // first record
    qint64 fLength = 0;        // message bytes; serial poll: status bytes read
    quint32 fFirstEvent = 0;   // its events run up to the next transaction's fFirstEvent
    quint32 fListeners = 0;    // listener set (TBusAnalysis::Listeners)
    TBusAddress fTalker;       // message: the talker (none: the controller in charge); poll: the device;
                               // take control: the new controller
    TBusWarningFlags fWarnings = 0;
    TBusKind fKind = TBusKind::Commands;
    TBusEnd fEnd = TBusEnd::None;
    quint8 fStatus = 0;        // serial poll: the status byte; parallel poll: the answer
    bool fTalkOnly = false;    // a message before any addressing (since IFC): a talk-only device
};

// What one address did over the whole capture. The controller in charge, when it talked without an
// address of its own, is the entry with no address.
struct TBusDevice {
    TBusAddress fAddress;
    QString fMaker;           // from an identity query's answer; may be empty
    QString fModel;
    QString fIdentity;        // the whole answer, terminators removed
    qint64 fIdentifiedAt = -1; // the transaction that named it; -1: never named
    qint64 fTalkedMessages = 0;
    qint64 fTalkedBytes = 0;
    qint64 fHeardMessages = 0;
    qint64 fHeardBytes = 0;
    qint64 fPolls = 0;           // serial polls of it
    qint64 fServiceRequests = 0; // polls it answered with RQS
};

// Status byte bits that have a name.
namespace BusStatus {
constexpr quint8 kRqs = 0x40; // requested service (MSS in IEEE 488.2)
constexpr quint8 kEsb = 0x20; // event status bit (IEEE 488.2)
constexpr quint8 kMav = 0x10; // message available (IEEE 488.2)
} // namespace BusStatus

// How many transactions SRQ may stay asserted before a poll, before that counts as unserved.
constexpr int kSrqPatience = 10;

class TBusAnalysis {
public:
    // Everything the decoder produces, moved in whole.
    struct TParts {
        qint64 fRecords = 0;
        std::vector<TBusTransaction> fTransactions;
        std::vector<TBusEvent> fEvents;
        std::vector<quint32> fSetStarts;   // listener set i is fSetAddresses[fSetStarts[i] .. fSetStarts[i+1])
        std::vector<TBusAddress> fSetAddresses;
        std::vector<TBusNote> fNotes;      // by record
        std::vector<TBusDevice> fDevices;  // by address; the controller in charge (no address) last

        std::span<const TBusAddress> Set(quint32 set) const
        {
            return std::span<const TBusAddress>(fSetAddresses).subspan(fSetStarts[set], fSetStarts[set + 1] - fSetStarts[set]);
        }
        qint64 LastRecord(qint64 t) const
        {
            return t + 1 < qint64(fTransactions.size()) ? fTransactions[size_t(t + 1)].fFirst - 1 : fRecords - 1;
        }
        quint32 EventsEnd(qint64 t) const
        {
            return t + 1 < qint64(fTransactions.size()) ? fTransactions[size_t(t + 1)].fFirstEvent : quint32(fEvents.size());
        }
    };

    TBusAnalysis() = default;
    explicit TBusAnalysis(TParts parts) : f(std::move(parts)) {}

    // Decodes every record of `store` in one pass (analysis/TBusDecoder.cpp).
    static TBusAnalysis Decode(const TQvGpibMon& store);
    // The warnings of a decode of records first .. end - 1 alone, as if they were a capture of their
    // own (numbered as in `store`): the same as Notes() of such a capture, without its copy and
    // without the queries and devices worked out.
    static std::vector<TBusNote> DecodeNotes(const TQvGpibMon& store, qint64 first, qint64 end);

    qint64 Count() const { return static_cast<qint64>(f.fTransactions.size()); }
    // The number of records decoded.
    qint64 RecordCount() const { return f.fRecords; }
    // 0 <= index < Count().
    const TBusTransaction& At(qint64 index) const { return f.fTransactions[static_cast<size_t>(index)]; }
    qint64 FirstRecord(qint64 index) const { return At(index).fFirst; }
    qint64 LastRecord(qint64 index) const;
    // The transaction that record `record` belongs to; -1 outside the records.
    qint64 TransactionOf(qint64 record) const;

    // Listener set `set` (a transaction's or an event's fListeners).
    std::span<const TBusAddress> ListenerSet(quint32 set) const;
    std::span<const TBusAddress> Listeners(qint64 index) const { return ListenerSet(At(index).fListeners); }
    std::span<const TBusEvent> Events(qint64 index) const;
    // Every warning, by record (and so by transaction).
    std::span<const TBusNote> Notes() const { return f.fNotes; }
    std::span<const TBusNote> Notes(qint64 index) const;

    std::span<const TBusDevice> Devices() const { return f.fDevices; }
    // The entry of `address`, or nullptr when it took no part.
    const TBusDevice* Device(TBusAddress address) const;
    // The name that an identity query gave `address` by transaction `index` ("MAKER MODEL"); empty
    // when it was not named by then.
    QString NameAt(TBusAddress address, qint64 index) const;

private:
    TParts f;
};
