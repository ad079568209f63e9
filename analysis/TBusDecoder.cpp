// The one pass over the capture records that makes a TBusAnalysis. It keeps the bus state a device
// would keep (talker, listeners, serial poll mode, parallel poll configure) and decides for each
// record which transaction it belongs to:
// - a command record that does something (clears, triggers, IDY, IFC, ...) starts a transaction;
// - one that only addresses (LAD, TAD, SAD, SPE, PPC) waits for what follows and opens it;
// - one that only unaddresses (UNL, UNT, SPD) closes the transaction before it;
// - a data record starts or continues a message (or, in serial poll mode, is a status byte).
// Queries, responses and the per-device summary are worked out afterwards (TBusConversations).
#include "analysis/TBusAnalysis.h"

#include "analysis/TBusCommand.h"
#include "analysis/TBusConversations.h"
#include "capture/TQvGpibMon_v001.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace {

constexpr quint8 kCr = 0x0D;
constexpr quint8 kLf = 0x0A;

TBusKind KindOf(TBusEventKind event)
{
    switch (event) {
    case TBusEventKind::Gtl:
    case TBusEventKind::RenOff: return TBusKind::Local;
    case TBusEventKind::RenOn: return TBusKind::Remote;
    case TBusEventKind::Sdc:
    case TBusEventKind::Dcl: return TBusKind::DeviceClear;
    case TBusEventKind::Get: return TBusKind::Trigger;
    case TBusEventKind::Tct: return TBusKind::TakeControl;
    case TBusEventKind::Llo: return TBusKind::Lockout;
    case TBusEventKind::Ppe:
    case TBusEventKind::Ppd:
    case TBusEventKind::Ppu: return TBusKind::PollConfig;
    case TBusEventKind::Idy: return TBusKind::ParallelPoll;
    case TBusEventKind::Ifc: return TBusKind::Ifc;
    }
    return TBusKind::Commands;
}

TBusEnd EndOf(quint8 last, quint8 lastState, int before)
{
    const bool eoi = (lastState & GpibLine::Eoi) != 0;
    if (last == kLf)
        return eoi ? TBusEnd::EoiLf : before == kCr ? TBusEnd::CrLf : TBusEnd::Lf;
    return eoi ? TBusEnd::Eoi : TBusEnd::NotEnded;
}

class TDecoder {
public:
    explicit TDecoder(const TQvGpibMon& store) : fStore(store)
    {
        // Listener set 0 is the empty set.
        fParts.fSetStarts = {0, 0};
        fSetIndex.emplace(std::string(), 0);
    }

    TBusAnalysis::TParts Run()
    {
        fParts.fRecords = fStore.GetCountI();
        Place(0, fParts.fRecords);
        BusConversations::PairQueries(fStore, fParts);
        BusConversations::CountDevices(fStore, fParts);
        return std::move(fParts);
    }

    std::vector<TBusNote> RunNotes(qint64 first, qint64 end)
    {
        fNotesOnly = true;
        Place(first, end);
        return std::move(fParts.fNotes);
    }

private:
    // Places records first .. end - 1 in transactions, with their warnings.
    void Place(qint64 first, qint64 end)
    {
        for (qint64 i = first; i < end; ++i)
            Record(i, fStore.Data(i));
        if (fPendingFirst >= 0)
            Start(TBusKind::Commands, fPendingFirst);
        // Only a cut message and unserved SRQ point back at earlier records.
        std::stable_sort(fParts.fNotes.begin(), fParts.fNotes.end(),
                         [](const TBusNote& a, const TBusNote& b) { return a.fRecord < b.fRecord; });
    }

    enum class TPrimary { None, Listen, Talk };

    void Record(qint64 i, const TQvGpibData& rec)
    {
        const bool sent = rec.Mode == GpibMode::Sent;
        if (rec.Dat.empty() && !sent) {
            JoinLast(i);
            return;
        }
        // A sent record's state bytes are zero: the program does not see the lines it sends on.
        quint8 anyState = 0;
        if (!sent) {
            for (const quint8 s : rec.Cnt)
                anyState |= s;
            TrackSrq(i, anyState, rec.Cnt.back());
        }
        if (rec.Mode == GpibMode::Command)
            CommandRecord(i, rec);
        else if (anyState & GpibLine::Ifc)
            IfcDataRecord(i, rec);
        else
            DataRecord(i, rec, sent);
    }

    // ---- Placing records in transactions ------------------------------------------------------

    TBusTransaction& Last() { return fParts.fTransactions.back(); }
    qint64 LastIndex() const { return static_cast<qint64>(fParts.fTransactions.size()) - 1; }

    // Opens a transaction holding the waiting records (if any) and record `record`.
    qint64 Start(TBusKind kind, qint64 record)
    {
        TBusTransaction t;
        t.fFirst = fPendingFirst >= 0 ? fPendingFirst : record;
        t.fKind = kind;
        t.fFirstEvent = fRecordEvents;
        fPendingFirst = -1;
        fParts.fTransactions.push_back(t);
        const qint64 index = LastIndex();
        AssignNotes(fPendingNotes, index);
        AssignNotes(fHere, index);
        if (fSrqHeld && ++fSrqTransactions > kSrqPatience && !fSrqWarned) {
            fSrqWarned = true;
            Warn(TransactionOf(fSrqSince), fSrqSince, TBusWarning::SrqUnserved);
        }
        return index;
    }

    // The record waits with the addressing before it for what it leads to.
    void JoinPending(qint64 record)
    {
        if (fPendingFirst < 0)
            fPendingFirst = record;
        fPendingNotes.insert(fPendingNotes.end(), fHere.begin(), fHere.end());
        fHere.clear();
    }

    // The record goes with whatever came just before it.
    void JoinLast(qint64 record)
    {
        if (fPendingFirst >= 0 || fParts.fTransactions.empty())
            JoinPending(record);
        else
            AssignNotes(fHere, LastIndex());
    }

    qint64 TransactionOf(qint64 record) const
    {
        const auto after = std::upper_bound(fParts.fTransactions.begin(), fParts.fTransactions.end(), record,
                                            [](qint64 r, const TBusTransaction& t) { return r < t.fFirst; });
        return static_cast<qint64>(after - fParts.fTransactions.begin()) - 1;
    }

    // ---- Warnings -------------------------------------------------------------------------------

    void Warn(qint64 transaction, qint64 record, TBusWarning kind, quint8 byte = 0, TBusAddress address = {})
    {
        fParts.fNotes.push_back({record, kind, byte, address});
        fParts.fTransactions[static_cast<size_t>(transaction)].fWarnings |= TBusWarningFlags(1u << int(kind));
    }

    // A warning about the record being decoded, whose transaction is not known yet; the first of
    // each kind in a record is enough to send the reader there.
    void WarnHere(qint64 record, TBusWarning kind, quint8 byte = 0, TBusAddress address = {})
    {
        for (const TBusNote& n : fHere) {
            if (n.fKind == kind && n.fRecord == record)
                return;
        }
        fHere.push_back({record, kind, byte, address});
    }

    void AssignNotes(std::vector<TBusNote>& notes, qint64 transaction)
    {
        for (const TBusNote& n : notes) {
            fParts.fNotes.push_back(n);
            fParts.fTransactions[static_cast<size_t>(transaction)].fWarnings |= TBusWarningFlags(1u << int(n.fKind));
        }
        notes.clear();
    }

    // ---- Bus lines ----------------------------------------------------------------------------

    void TrackSrq(qint64 record, quint8 anyState, quint8 lastState)
    {
        if (anyState & GpibLine::Srq) {
            fSrqSeen = true;
            if (!fSrqHeld) {
                fSrqHeld = true;
                fSrqSince = record;
                fSrqTransactions = 0;
                fSrqWarned = false;
            }
        }
        if (!(lastState & GpibLine::Srq))
            fSrqHeld = false;
    }

    // ---- Addressing -----------------------------------------------------------------------------

    void SetTalker(TBusAddress talker, qint64 record)
    {
        if (talker == fTalker)
            return;
        if (!fTalker.IsNone() && !fTalkerSent)
            WarnHere(record, TBusWarning::TalkerIdle, 0, fTalker);
        if (fUnended >= 0)
            Warn(fUnended, fUnendedRecord, TBusWarning::MessageCut);
        fUnended = -1;
        fTalker = talker;
        fTalkerSent = false;
    }

    void AddListener(TBusAddress listener)
    {
        const auto at = std::lower_bound(fListeners.begin(), fListeners.end(), listener);
        if (at == fListeners.end() || *at != listener) {
            fListeners.insert(at, listener);
            fListenersChanged = true;
        }
    }

    void RemoveListener(TBusAddress listener)
    {
        const auto at = std::lower_bound(fListeners.begin(), fListeners.end(), listener);
        if (at != fListeners.end() && *at == listener) {
            fListeners.erase(at);
            fListenersChanged = true;
        }
    }

    void ClearListeners()
    {
        if (!fListeners.empty()) {
            fListeners.clear();
            fListenersChanged = true;
        }
    }

    // The current listeners as a set of the analysis; equal sets are kept once.
    quint32 ListenerSet()
    {
        // The sets are only told in the result; no decision depends on them.
        if (fNotesOnly)
            return 0;
        if (!fListenersChanged)
            return fCurrentSet;
        fListenersChanged = false;
        const std::string key(reinterpret_cast<const char*>(fListeners.data()), fListeners.size() * sizeof(TBusAddress));
        const auto [at, added] = fSetIndex.emplace(key, static_cast<quint32>(fParts.fSetStarts.size() - 1));
        if (added) {
            fParts.fSetAddresses.insert(fParts.fSetAddresses.end(), fListeners.begin(), fListeners.end());
            fParts.fSetStarts.push_back(static_cast<quint32>(fParts.fSetAddresses.size()));
        }
        fCurrentSet = at->second;
        return fCurrentSet;
    }

    // IFC: every talker and listener unaddressed, serial poll mode left, the system controller in
    // charge again. A parallel poll configuration stays.
    void ClearInterface()
    {
        fTalker = {};
        fTalkerSent = false;
        ClearListeners();
        fSerialPoll = false;
        fPpc = false;
        fLastPrimary = TPrimary::None;
        fController = {};
        fUnended = -1;
        fMessageOpen = false;
        fAddressed = false;
    }

    void PushEvent(TBusEventKind kind, quint8 value = 0, TBusAddress address = {})
    {
        TBusEvent event;
        event.fKind = kind;
        event.fValue = value;
        event.fAddress = address;
        if (BusEventHasListeners(kind))
            event.fListeners = ListenerSet();
        fParts.fEvents.push_back(event);
    }

    // ---- Records ---------------------------------------------------------------------------------

    void CommandRecord(qint64 i, const TQvGpibData& rec)
    {
        fMessageOpen = false;
        fRecordEvents = static_cast<quint32>(fParts.fEvents.size());
        bool addresses = false;
        for (size_t j = 0; j < rec.Dat.size(); ++j) {
            const quint8 b = rec.Dat[j];
            const quint8 s = rec.Cnt[j];
            const bool ren = (s & GpibLine::Ren) != 0;
            if (fRenKnown && ren != fRen)
                PushEvent(ren ? TBusEventKind::RenOn : TBusEventKind::RenOff);
            fRen = ren;
            fRenKnown = true;
            if (s & GpibLine::Ifc) {
                if (!fIfcActive)
                    PushEvent(TBusEventKind::Ifc);
                ClearInterface();
                fIfcActive = true;
                continue;
            }
            fIfcActive = false;
            if (s & GpibLine::Eoi) {
                // ATN with EOI is IDY: the devices answer the parallel poll on the data lines, all
                // eight of them.
                PushEvent(TBusEventKind::Idy, b);
                fSrqTransactions = 0;
                continue;
            }
            addresses |= Command(i, b, s);
        }
        if (fParts.fEvents.size() > fRecordEvents) {
            const TBusEvent first = fParts.fEvents[fRecordEvents];
            Start(KindOf(first.fKind), i);
            for (size_t e = fRecordEvents; e < fParts.fEvents.size(); ++e) {
                if (BusEventHasListeners(fParts.fEvents[e].fKind)) {
                    Last().fListeners = fParts.fEvents[e].fListeners;
                    break;
                }
            }
            Last().fTalker = first.fAddress;
            if (first.fKind == TBusEventKind::Idy)
                Last().fStatus = first.fValue;
        } else if (addresses) {
            JoinPending(i);
        } else if (fPendingFirst >= 0) {
            // Addressing undone before it led to anything.
            Start(TBusKind::Commands, i);
        } else {
            JoinLast(i);
        }
        fRecordEvents = static_cast<quint32>(fParts.fEvents.size());
    }

    // One command byte; true when it addresses (so the record opens what follows).
    bool Command(qint64 i, quint8 b, quint8 s)
    {
        const TBusCommand command = BusCommand::Decode(b);
        if (command.fKind != TBusCommandKind::Secondary) {
            // Any primary command ends a parallel poll configuration and the reach of a primary
            // address over the secondaries after it.
            fPpc = command.fKind == TBusCommandKind::Ppc;
            if (command.fKind != TBusCommandKind::Listen && command.fKind != TBusCommandKind::Talk)
                fLastPrimary = TPrimary::None;
        }
        const TBusAddress primary{command.fValue, TBusAddress::kNone};
        if (command.fKind == TBusCommandKind::Listen || command.fKind == TBusCommandKind::Unlisten
            || command.fKind == TBusCommandKind::Talk || command.fKind == TBusCommandKind::Untalk)
            fAddressed = true;
        switch (command.fKind) {
        case TBusCommandKind::Listen:
            AddListener(primary);
            fLastPrimary = TPrimary::Listen;
            fLastAddress = command.fValue;
            return true;
        case TBusCommandKind::Unlisten:
            ClearListeners();
            return false;
        case TBusCommandKind::Talk:
            // An extended talker addressed again stays the talker unless another secondary follows.
            if (fTalker.fPrimary != command.fValue || !fTalker.HasSecondary())
                SetTalker(primary, i);
            fLastPrimary = TPrimary::Talk;
            fLastAddress = command.fValue;
            return true;
        case TBusCommandKind::Untalk:
            SetTalker({}, i);
            return false;
        case TBusCommandKind::Secondary: return Secondary(i, command.fValue);
        case TBusCommandKind::Gtl: PushEvent(TBusEventKind::Gtl); return false;
        case TBusCommandKind::Sdc: PushEvent(TBusEventKind::Sdc); return false;
        case TBusCommandKind::Get: PushEvent(TBusEventKind::Get); return false;
        case TBusCommandKind::Ppc: return true;
        case TBusCommandKind::Tct:
            PushEvent(TBusEventKind::Tct, 0, fTalker);
            fController = fTalker;
            fTalkerSent = true;
            return false;
        case TBusCommandKind::Llo: PushEvent(TBusEventKind::Llo); return false;
        case TBusCommandKind::Dcl: PushEvent(TBusEventKind::Dcl); return false;
        case TBusCommandKind::Ppu: PushEvent(TBusEventKind::Ppu); return false;
        case TBusCommandKind::Spe:
            fSerialPoll = true;
            fSrqTransactions = 0;
            return true;
        case TBusCommandKind::Spd:
            fSerialPoll = false;
            // A poll session that ends with SRQ released has served every request so far.
            if (!(s & GpibLine::Srq))
                fSrqSeen = false;
            return false;
        case TBusCommandKind::Unknown:
            WarnHere(i, TBusWarning::UnknownCommand, b);
            return false;
        }
        return false;
    }

    bool Secondary(qint64 i, quint8 value)
    {
        if (fPpc) {
            PushEvent(BusCommand::IsPpd(value) ? TBusEventKind::Ppd : TBusEventKind::Ppe, value);
            return false;
        }
        const TBusAddress extended{fLastAddress, value};
        if (fLastPrimary == TPrimary::Listen) {
            // The device at the primary address listens only once its secondary address follows.
            RemoveListener({fLastAddress, TBusAddress::kNone});
            AddListener(extended);
            return true;
        }
        if (fLastPrimary == TPrimary::Talk) {
            if (fTalker == TBusAddress{fLastAddress, TBusAddress::kNone})
                fTalker = extended;
            else
                SetTalker(extended, i);
            return true;
        }
        // A secondary without a primary before it reaches nobody.
        return false;
    }

    void IfcDataRecord(qint64 i, const TQvGpibData& rec)
    {
        fRecordEvents = static_cast<quint32>(fParts.fEvents.size());
        ClearInterface();
        WarnHere(i, TBusWarning::BytesDuringIfc);
        if (fIfcActive && fPendingFirst < 0 && !fParts.fTransactions.empty() && Last().fKind == TBusKind::Ifc) {
            JoinLast(i);
        } else {
            PushEvent(TBusEventKind::Ifc);
            Start(TBusKind::Ifc, i);
        }
        fIfcActive = (rec.Cnt.back() & GpibLine::Ifc) != 0;
        fRecordEvents = static_cast<quint32>(fParts.fEvents.size());
    }

    void DataRecord(qint64 i, const TQvGpibData& rec, bool sent)
    {
        fIfcActive = false;
        fRecordEvents = static_cast<quint32>(fParts.fEvents.size());
        if (!sent && fSerialPoll && !fTalker.IsNone()) {
            SerialPollAnswer(i, rec);
            return;
        }
        const qint64 count = static_cast<qint64>(rec.Dat.size());
        int before = count >= 2 ? rec.Dat[count - 2] : -1;
        if (fMessageOpen) {
            if (count < 2)
                before = fLastByte;
        } else {
            // Before any addressing, data come from a device in talk-only mode.
            const bool talkOnly = fTalker.IsNone() && !fAddressed;
            if (!sent && fTalker.IsNone() && fAddressed && fListeners.empty())
                WarnHere(i, TBusWarning::NoListener);
            Start(TBusKind::Message, i);
            TBusTransaction& t = Last();
            t.fTalkOnly = talkOnly;
            t.fTalker = fTalker.IsNone() ? fController : fTalker;
            t.fListeners = ListenerSet();
        }
        TBusTransaction& t = Last();
        fTalkerSent = true;
        t.fLength += count;
        if (count > 0) {
            t.fEnd = sent ? TBusEnd::ByAdapter : EndOf(rec.Dat.back(), rec.Cnt.back(), before);
            fLastByte = rec.Dat.back();
        } else if (sent) {
            t.fEnd = TBusEnd::ByAdapter;
        }
        fMessageOpen = !sent && !GpibMode::IsClosing(rec.Mode);
        fUnended = t.fEnd == TBusEnd::NotEnded ? LastIndex() : -1;
        fUnendedRecord = i;
    }

    void SerialPollAnswer(qint64 i, const TQvGpibData& rec)
    {
        fMessageOpen = false;
        const quint8 status = rec.Dat.front();
        const bool rqs = (status & BusStatus::kRqs) != 0;
        if (rqs && !fSrqSeen)
            WarnHere(i, TBusWarning::RqsWithoutSrq);
        Start(TBusKind::SerialPoll, i);
        Last().fTalker = fTalker;
        Last().fStatus = status;
        Last().fLength = static_cast<qint64>(rec.Dat.size());
        fTalkerSent = true;
        fSrqTransactions = 0;
    }

    const TQvGpibMon& fStore;
    TBusAnalysis::TParts fParts;
    bool fNotesOnly = false;            // only the warnings are wanted

    // Placing records.
    qint64 fPendingFirst = -1;          // first of the addressing records waiting for what follows
    std::vector<TBusNote> fPendingNotes; // warnings about the waiting records
    std::vector<TBusNote> fHere;        // warnings about the record being decoded
    quint32 fRecordEvents = 0;          // the events of the record being decoded start here

    // Bus state.
    TBusAddress fTalker;
    bool fTalkerSent = false;           // the talker has sent something since it was addressed
    std::vector<TBusAddress> fListeners; // in address order
    bool fListenersChanged = false;
    quint32 fCurrentSet = 0;
    std::unordered_map<std::string, quint32> fSetIndex;
    TBusAddress fController;            // known once control was passed with TCT
    bool fAddressed = false;            // addressing seen since the start or the last IFC
    TPrimary fLastPrimary = TPrimary::None; // the primary address that a secondary would extend
    quint8 fLastAddress = 0;
    bool fPpc = false;                  // secondaries are PPE/PPD
    bool fSerialPoll = false;
    bool fIfcActive = false;            // IFC was asserted on the last byte seen
    bool fRen = false;
    bool fRenKnown = false;

    // Messages.
    bool fMessageOpen = false;          // the last transaction is a message that data may continue
    int fLastByte = -1;                 // its last byte so far
    qint64 fUnended = -1;               // the current talker's last message, when it has no end yet
    qint64 fUnendedRecord = -1;

    // Service requests.
    bool fSrqSeen = false;              // SRQ was asserted since the last poll session that cleared it
    bool fSrqHeld = false;
    qint64 fSrqSince = -1;
    qint64 fSrqTransactions = 0;
    bool fSrqWarned = false;

};

} // namespace

TBusAnalysis TBusAnalysis::Decode(const TQvGpibMon& store)
{
    return TBusAnalysis(TDecoder(store).Run());
}

std::vector<TBusNote> TBusAnalysis::DecodeNotes(const TQvGpibMon& store, qint64 first, qint64 end)
{
    return TDecoder(store).RunNotes(first, end);
}
