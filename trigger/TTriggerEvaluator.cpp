/*
 * Finds the records of a capture at which trigger conditions hold. Each Look continues at fSeen
 * and passes the new records to Record, which checks counts and times and then follows the bytes
 * through Lines, Command and Data. The line state, the last address, the serial poll state and the
 * sequence search carry over from record to record and from call to call, so records must be seen
 * in order; a new store lineage resets them. Warnings come from fWarnings instead and may concern
 * earlier records, so the hits of a call are sorted at the end.
 */
#include "trigger/TTriggerEvaluator.h"

#include "analysis/TBusCommand.h"
#include "capture/TQvGpibMon_v001.h"

#include <algorithm>
#include <array>

namespace {

constexpr quint8 kTalkAddress = 1;
constexpr quint8 kListenAddress = 2;

// When no condition needs bytes, Record returns before it fetches the record's data.
bool ScansBytes(TTriggerKind kind)
{
    return kind != TTriggerKind::Warning && kind != TTriggerKind::Records && kind != TTriggerKind::Time;
}

} // namespace

// fLastHit is sized from the member because the parameter has been moved from by then. -1 means no
// hit yet, as record numbers start at 0.
TTriggerEvaluator::TTriggerEvaluator(std::vector<TTriggerCondition> conditions)
    : fConditions(std::move(conditions)), fLastHit(fConditions.size(), -1)
{
    for (size_t c = 0; c < fConditions.size(); ++c) {
        const TTriggerKind kind = fConditions[c].fKind;
        fOfKind[size_t(kind)].push_back(int(c));
        fScanBytes = fScanBytes || ScansBytes(kind);
        // Rqs needs the commands too: they tell when a serial poll is on.
        fCommands = fCommands || kind == TTriggerKind::Talk || kind == TTriggerKind::Listen || kind == TTriggerKind::Rqs;
        if (kind == TTriggerKind::Bytes)
            fSequences.Add(int(c), fConditions[c].fBytes);
    }
    fTimeWaiting = qsizetype(fOfKind[size_t(TTriggerKind::Time)].size());
}

void TTriggerEvaluator::Restart()
{
    std::fill(fLastHit.begin(), fLastHit.end(), -1);
    fSeen = 0;
    fLastState = 0;
    fAddressKind = 0;
    fSerialPoll = false;
    fSequences.EndMessage();
    // Only the time taken from the records is forgotten; a start given through SetStartNs stays in
    // force.
    fFirstTimeNs.reset();
    fTimeWaiting = qsizetype(fOfKind[size_t(TTriggerKind::Time)].size());
    fWarnings.Restart();
}

void TTriggerEvaluator::Look(const TQvGpibMon& store, bool finish, std::vector<TTriggerHit>& hits)
{
    if (fConditions.empty())
        return;
    // A changed lineage means that the numbers and bus state remembered so far belong to other
    // records.
    if (store.Lineage() != fLineage) {
        fLineage = store.Lineage();
        Restart();
    }
    fHits = &hits;
    const size_t firstHit = hits.size();
    // Records are followed by their numbers in the run, so dropping the oldest changes nothing.
    fFirstNumber = store.FirstNumber();
    // Records dropped before they were looked at are skipped. With fSeen 50, FirstNumber() 80 and
    // 20 records held, the loop runs from 80 to 99, and record 80 is index 0 in the store.
    fSeen = std::max(fSeen, fFirstNumber);
    const qint64 count = fFirstNumber + store.GetCountI();
    for (; fSeen < count; ++fSeen)
        Record(store, fSeen);
    if (const std::vector<int>& warning = fOfKind[size_t(TTriggerKind::Warning)]; !warning.empty()) {
        fWarned.clear();
        fWarnings.Look(store, count, finish, fWarned);
        // Late, and not always in order with the warnings told before: each comes once already.
        for (const qint64 record : fWarned)
            for (const int c : warning)
                hits.push_back({record, c});
    }
    // Only the hits added by this call are sorted, leaving the caller's earlier ones in place. The
    // stable sort keeps hits of the same record in the order they were found.
    std::stable_sort(hits.begin() + qsizetype(firstHit), hits.end(),
                     [](const TTriggerHit& a, const TTriggerHit& b) { return a.fRecord < b.fRecord; });
    fHits = nullptr;
}

void TTriggerEvaluator::Record(const TQvGpibMon& store, qint64 i)
{
    // Numbers start at 0, so records=100 hits at record 99. Dropped records still count.
    for (const int c : fOfKind[size_t(TTriggerKind::Records)])
        if (fConditions[size_t(c)].fValue == i + 1)
            Hit(i, c);
    if (fTimeWaiting > 0) {
        const qint64 ns = store.TimeNs(i - fFirstNumber);
        if (ns != TQvGpibMon::kNoTime) {
            if (!fFirstTimeNs)
                fFirstTimeNs = ns;
            // Without a given start, time runs from the first record that has a time. Records
            // without one can neither start the clock nor trigger.
            const qint64 start = fStartNs.value_or(*fFirstTimeNs);
            for (const int c : fOfKind[size_t(TTriggerKind::Time)])
                if (fLastHit[size_t(c)] < 0 && ns - start >= fConditions[size_t(c)].fValue) {
                    Hit(i, c);
                    --fTimeWaiting;
                }
        }
    }
    if (!fScanBytes)
        return;
    const TQvGpibData rec = store.Data(i - fFirstNumber);
    if (rec.Mode == GpibMode::Command) {
        for (size_t j = 0; j < rec.Dat.size(); ++j) {
            // Lines go before the command byte, because IFC clears the address and poll state that
            // Command then works with.
            if (rec.Cnt[j] != fLastState)
                Lines(i, rec.Cnt[j]);
            if (fCommands)
                Command(i, rec.Dat[j]);
        }
        // A command record ends the message, so a byte sequence is not matched across it.
        fSequences.EndMessage();
        return;
    }
    // Most bytes of a record share the lines of the byte before.
    for (const quint8 state : rec.Cnt)
        if (state != fLastState)
            Lines(i, state);
    Data(i, rec);
}

void TTriggerEvaluator::Lines(qint64 i, quint8 state)
{
    // Only changes count: SRQ held over many records hits once, where it was asserted. The state
    // starts at 0, so a line already asserted in the first record counts as rising, and REN must
    // be seen asserted before it can drop.
    const quint8 rising = state & ~fLastState;
    if (rising & GpibLine::Srq)
        Hit(i, TTriggerKind::Srq);
    if (rising & GpibLine::Ifc) {
        Hit(i, TTriggerKind::Ifc);
        fSerialPoll = false;
        fAddressKind = 0;
    }
    if (fLastState & ~state & GpibLine::Ren)
        Hit(i, TTriggerKind::RenDropped);
    fLastState = state;
}

void TTriggerEvaluator::Command(qint64 i, quint8 byte)
{
    // The meanings of the 128 command codes (DIO8 masked), worked out once.
    static const std::array<TBusCommand, 128> kCommands = [] {
        std::array<TBusCommand, 128> commands;
        for (size_t code = 0; code < commands.size(); ++code)
            commands[code] = BusCommand::Decode(quint8(code));
        return commands;
    }();
    const TBusCommand command = kCommands[byte & 0x7F];
    const quint8 previousKind = fAddressKind;
    // A secondary address counts only directly after a talk or listen address, so each command
    // clears the kind and only Talk and Listen set it again.
    fAddressKind = 0;
    switch (command.fKind) {
    case TBusCommandKind::Spe:
        fSerialPoll = true;
        return;
    case TBusCommandKind::Spd:
        fSerialPoll = false;
        return;
    case TBusCommandKind::Talk:
    case TBusCommandKind::Listen: {
        fAddressKind = command.fKind == TBusCommandKind::Talk ? kTalkAddress : kListenAddress;
        fAddressPrimary = command.fValue;
        const TTriggerKind kind = fAddressKind == kTalkAddress ? TTriggerKind::Talk : TTriggerKind::Listen;
        for (const int c : fOfKind[size_t(kind)])
            if (fConditions[size_t(c)].fAddress.fPrimary == command.fValue && !fConditions[size_t(c)].fAddress.HasSecondary())
                Hit(i, c);
        return;
    }
    case TBusCommandKind::Secondary: {
        if (previousKind == 0)
            return;
        const TTriggerKind kind = previousKind == kTalkAddress ? TTriggerKind::Talk : TTriggerKind::Listen;
        const TBusAddress address{fAddressPrimary, command.fValue};
        for (const int c : fOfKind[size_t(kind)])
            if (fConditions[size_t(c)].fAddress == address)
                Hit(i, c);
        return;
    }
    default:
        return;
    }
}

void TTriggerEvaluator::Data(qint64 i, const TQvGpibData& rec)
{
    // A line this program sent is a message of its own, and never a status byte.
    const bool sent = rec.Mode == GpibMode::Sent;
    // Only the first byte of a record is taken as the status byte.
    if (fSerialPoll && !sent && !rec.Dat.empty() && (rec.Dat.front() & BusStatus::kRqs))
        Hit(i, TTriggerKind::Rqs);
    if (fSequences.IsEmpty())
        return;
    if (sent)
        fSequences.EndMessage();
    // A sent line is closed on both sides: EndMessage cuts it off from what came before, and the
    // second argument ends the message after it.
    for (const int c : fSequences.Look(rec.Dat, sent || GpibMode::IsClosing(rec.Mode)))
        Hit(i, c);
}

void TTriggerEvaluator::Hit(qint64 record, TTriggerKind kind)
{
    for (const int c : fOfKind[size_t(kind)])
        Hit(record, c);
}

void TTriggerEvaluator::Hit(qint64 record, int condition)
{
    // Several bytes of one record can meet the same condition, but it is reported once. This
    // relies on record numbers not going down between calls, which is why the late warnings do not
    // pass through here.
    if (fLastHit[size_t(condition)] >= record)
        return;
    fLastHit[size_t(condition)] = record;
    fHits->push_back({record, condition});
}
