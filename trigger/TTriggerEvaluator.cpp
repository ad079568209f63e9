#include "trigger/TTriggerEvaluator.h"

#include "analysis/TBusCommand.h"
#include "capture/TQvGpibMon_v001.h"

#include <algorithm>

namespace {

constexpr int kKinds = int(TTriggerKind::Time) + 1;
constexpr quint8 kTalkAddress = 1;
constexpr quint8 kListenAddress = 2;

bool ScansBytes(TTriggerKind kind)
{
    return kind != TTriggerKind::Warning && kind != TTriggerKind::Records && kind != TTriggerKind::Time;
}

} // namespace

TTriggerEvaluator::TTriggerEvaluator(std::vector<TTriggerCondition> conditions)
    : fConditions(std::move(conditions)), fLastHit(fConditions.size(), -1), fHas(kKinds, false)
{
    for (const TTriggerCondition& c : fConditions) {
        fHas[size_t(c.fKind)] = true;
        fScanBytes = fScanBytes || ScansBytes(c.fKind);
        fLongest = std::max(fLongest, c.fBytes.size());
    }
}

void TTriggerEvaluator::Restart()
{
    std::fill(fLastHit.begin(), fLastHit.end(), -1);
    fSeen = 0;
    fLastState = 0;
    fAddressKind = 0;
    fSerialPoll = false;
    fTail.clear();
    fFirstTimeNs.reset();
    fWarnings.Restart();
}

void TTriggerEvaluator::Look(const TQvGpibMon& store, bool finish, std::vector<TTriggerHit>& hits)
{
    if (fConditions.empty())
        return;
    if (store.Lineage() != fLineage) {
        fLineage = store.Lineage();
        Restart();
    }
    fHits = &hits;
    const size_t firstHit = hits.size();
    // Records are followed by their numbers in the run, so dropping the oldest changes nothing.
    fFirstNumber = store.FirstNumber();
    fSeen = std::max(fSeen, fFirstNumber);
    const qint64 count = fFirstNumber + store.GetCountI();
    for (; fSeen < count; ++fSeen)
        Record(store, fSeen);
    if (fHas[size_t(TTriggerKind::Warning)]) {
        fWarned.clear();
        fWarnings.Look(store, count, finish, fWarned);
        // Late, and not always in order with the warnings told before: each comes once already.
        for (const qint64 record : fWarned)
            for (size_t c = 0; c < fConditions.size(); ++c)
                if (fConditions[c].fKind == TTriggerKind::Warning)
                    hits.push_back({record, int(c)});
    }
    std::stable_sort(hits.begin() + qsizetype(firstHit), hits.end(),
                     [](const TTriggerHit& a, const TTriggerHit& b) { return a.fRecord < b.fRecord; });
    fHits = nullptr;
}

void TTriggerEvaluator::Record(const TQvGpibMon& store, qint64 i)
{
    if (fHas[size_t(TTriggerKind::Records)])
        for (size_t c = 0; c < fConditions.size(); ++c)
            if (fConditions[c].fKind == TTriggerKind::Records && fConditions[c].fValue == i + 1)
                Hit(i, int(c));
    if (fHas[size_t(TTriggerKind::Time)]) {
        const qint64 ns = store.TimeNs(i - fFirstNumber);
        if (ns != TQvGpibMon::kNoTime) {
            if (!fFirstTimeNs)
                fFirstTimeNs = ns;
            const qint64 start = fStartNs.value_or(*fFirstTimeNs);
            for (size_t c = 0; c < fConditions.size(); ++c)
                if (fConditions[c].fKind == TTriggerKind::Time && fLastHit[c] < 0 && ns - start >= fConditions[c].fValue)
                    Hit(i, int(c));
        }
    }
    if (!fScanBytes)
        return;
    const TQvGpibData rec = store.Data(i - fFirstNumber);
    const bool command = rec.Mode == GpibMode::Command;
    for (size_t j = 0; j < rec.Dat.size(); ++j) {
        Lines(i, rec.Cnt[j]);
        if (command)
            Command(i, rec.Dat[j]);
    }
    if (command)
        fTail.clear();
    else
        Data(i, rec);
}

void TTriggerEvaluator::Lines(qint64 i, quint8 state)
{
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
    const TBusCommand command = BusCommand::Decode(byte);
    const quint8 previousKind = fAddressKind;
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
        if (fHas[size_t(kind)])
            for (size_t c = 0; c < fConditions.size(); ++c)
                if (fConditions[c].fKind == kind && fConditions[c].fAddress.fPrimary == command.fValue
                    && !fConditions[c].fAddress.HasSecondary())
                    Hit(i, int(c));
        return;
    }
    case TBusCommandKind::Secondary: {
        if (previousKind == 0)
            return;
        const TTriggerKind kind = previousKind == kTalkAddress ? TTriggerKind::Talk : TTriggerKind::Listen;
        const TBusAddress address{fAddressPrimary, command.fValue};
        if (fHas[size_t(kind)])
            for (size_t c = 0; c < fConditions.size(); ++c)
                if (fConditions[c].fKind == kind && fConditions[c].fAddress == address)
                    Hit(i, int(c));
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
    if (fSerialPoll && !sent && !rec.Dat.empty() && (rec.Dat.front() & BusStatus::kRqs))
        Hit(i, TTriggerKind::Rqs);
    if (!fHas[size_t(TTriggerKind::Bytes)])
        return;
    if (sent)
        fTail.clear();
    fWork = fTail;
    fWork.append(reinterpret_cast<const char*>(rec.Dat.data()), qsizetype(rec.Dat.size()));
    for (size_t c = 0; c < fConditions.size(); ++c) {
        const TTriggerCondition& condition = fConditions[c];
        if (condition.fKind != TTriggerKind::Bytes)
            continue;
        // Only a match that ends in this record's bytes is new.
        const qsizetype from = std::max<qsizetype>(0, fTail.size() - condition.fBytes.size() + 1);
        if (fWork.indexOf(condition.fBytes, from) >= 0)
            Hit(i, int(c));
    }
    if (sent || GpibMode::IsClosing(rec.Mode))
        fTail.clear();
    else
        fTail = fWork.right(fLongest - 1);
}

void TTriggerEvaluator::Hit(qint64 record, TTriggerKind kind)
{
    if (!fHas[size_t(kind)])
        return;
    for (size_t c = 0; c < fConditions.size(); ++c)
        if (fConditions[c].fKind == kind)
            Hit(record, int(c));
}

void TTriggerEvaluator::Hit(qint64 record, int condition)
{
    if (fLastHit[size_t(condition)] >= record)
        return;
    fLastHit[size_t(condition)] = record;
    fHits->push_back({record, condition});
}
