/*
 * Works on the finished transactions in two steps that share the same parts. PairQueries estimates
 * which address is the controller and turns neighbouring messages into a query and its response;
 * CountDevices then walks the transactions and their events to build one entry per address.
 * Pairing has to come first, because devices get their names only from transactions already marked
 * as responses.
 */
#include "analysis/TBusConversations.h"

#include "analysis/TBusIdentity.h"
#include "analysis/TBusMessage.h"
#include "capture/TQvGpibMon_v001.h"

#include <algorithm>
#include <limits>
#include <tuple>
#include <unordered_map>

namespace {

// Primary in the high byte, secondary in the low one: primary 9 with secondary 3 is 0x0903,
// primary 5 alone is 0x05FF. Controller unpacks the address again from these two halves.
quint16 Key(TBusAddress address)
{
    return quint16(address.fPrimary << 8 | address.fSecondary);
}

// Who controls the bus, as far as the messages tell: the controller talking without an address of
// its own, if it ever does; otherwise the address that takes part in the most messages (a
// controller takes part in all of its conversations), then the one that asks the most (a last byte
// "?"), then the one that talked first.
TBusAddress Controller(const TQvGpibMon& store, const TBusAnalysis::TParts& parts)
{
    struct TScore {
        qint64 fMessages = 0;
        qint64 fQuestions = 0;
        qint64 fFirstTalk = -1;
    };
    std::unordered_map<quint16, TScore> scores;
    for (qint64 t = 0; t < qint64(parts.fTransactions.size()); ++t) {
        const TBusTransaction& tr = parts.fTransactions[size_t(t)];
        if (!BusKindIsMessage(tr.fKind))
            continue;
        if (tr.fTalker.IsNone()) {
            // One such message settles the question, whatever the scores so far. Talk-only data
            // also has no talker address but tells nothing about a controller, so it is passed
            // over.
            if (!tr.fTalkOnly)
                return tr.fTalker;
            continue;
        }
        TScore& talker = scores[Key(tr.fTalker)];
        ++talker.fMessages;
        if (talker.fFirstTalk < 0)
            talker.fFirstTalk = t;
        if (BusMessage::LastSignificantByte(store, tr.fFirst, parts.LastRecord(t)) == '?')
            ++talker.fQuestions;
        // Hearing counts as much as talking. If address 0 queries 5 and then 7 and each answers
        // it, 0 takes part in four messages and the others in two each.
        for (const TBusAddress listener : parts.Set(tr.fListeners))
            ++scores[Key(listener)].fMessages;
    }
    const auto rank = [](const TScore& s) {
        // Larger ranks win, so the first talk is negated: starting at transaction 2 gives -2,
        // which beats -7. An address that only listened gets a value below them all.
        return std::tuple(s.fMessages, s.fQuestions, s.fFirstTalk < 0 ? -std::numeric_limits<qint64>::max() : -s.fFirstTalk);
    };
    TBusAddress best;
    TScore bestScore;
    for (const auto& [key, score] : scores) {
        // The map has no fixed order, so full ties go to the smaller key; otherwise the same
        // capture could yield different controllers.
        if (best.IsNone() || rank(score) > rank(bestScore) || (rank(score) == rank(bestScore) && key < Key(best))) {
            best = {quint8(key >> 8), quint8(key & 0xFF)};
            bestScore = score;
        }
    }
    return best;
}

// Appends entries as addresses turn up and sorts them at the end. Sorting leaves the positions in
// fIndex stale, so Count is to run once per object.
class TDeviceCounter {
public:
    TDeviceCounter(const TQvGpibMon& store, TBusAnalysis::TParts& parts) : fStore(store), fParts(parts) {}

    void Count()
    {
        for (qint64 t = 0; t < qint64(fParts.fTransactions.size()); ++t) {
            const TBusTransaction& tr = fParts.fTransactions[size_t(t)];
            if (BusKindIsMessage(tr.fKind)) {
                // This reference must be finished with before the listeners are looked up:
                // DeviceOf may grow the vector and move its entries.
                TBusDevice& talker = DeviceOf(tr.fTalker);
                ++talker.fTalkedMessages;
                talker.fTalkedBytes += tr.fLength;
                for (const TBusAddress listener : fParts.Set(tr.fListeners)) {
                    TBusDevice& device = DeviceOf(listener);
                    ++device.fHeardMessages;
                    device.fHeardBytes += tr.fLength;
                }
                if (tr.fKind == TBusKind::Response)
                    Identify(t);
            } else if (tr.fKind == TBusKind::SerialPoll) {
                TBusDevice& device = DeviceOf(tr.fTalker);
                ++device.fPolls;
                if (tr.fStatus & BusStatus::kRqs)
                    ++device.fServiceRequests;
            }
            // Events are walked for every kind of transaction, as a message can carry some too.
            // DeviceOf is called just to create the entry, so a device that was only cleared or
            // triggered is listed with zero counts.
            for (quint32 e = tr.fFirstEvent; e < fParts.EventsEnd(t); ++e) {
                const TBusEvent& event = fParts.fEvents[e];
                if (BusEventHasListeners(event.fKind)) {
                    for (const TBusAddress listener : fParts.Set(event.fListeners))
                        DeviceOf(listener);
                }
                if (event.fKind == TBusEventKind::Tct && !event.fAddress.IsNone())
                    DeviceOf(event.fAddress);
            }
        }
        // A missing address has primary 0xFF and so sorts after 0-30, which puts the controller's
        // entry last. TBusAnalysis::Device searches by this order.
        std::sort(fParts.fDevices.begin(), fParts.fDevices.end(),
                  [](const TBusDevice& a, const TBusDevice& b) { return a.fAddress < b.fAddress; });
    }

private:
    TBusDevice& DeviceOf(TBusAddress address)
    {
        // The current size is the position a new entry will get; for a known key emplace changes
        // nothing and the stored position is used.
        const auto [at, added] = fIndex.emplace(Key(address), fParts.fDevices.size());
        if (added) {
            fParts.fDevices.emplace_back();
            fParts.fDevices.back().fAddress = address;
        }
        return fParts.fDevices[at->second];
    }

    // A response to an identity query names its talker from then on.
    void Identify(qint64 response)
    {
        // PairQueries marks a response only together with the transaction just before it, so
        // response - 1 exists and is the query.
        const TBusTransaction& query = fParts.fTransactions[size_t(response - 1)];
        const BusIdentity::TQuery kind = BusIdentity::QueryOf(BusMessage::Bytes(fStore, query.fFirst, fParts.LastRecord(response - 1)));
        if (kind == BusIdentity::TQuery::None)
            return;
        const TBusTransaction& tr = fParts.fTransactions[size_t(response)];
        const BusIdentity::TIdentity identity =
            BusIdentity::Parse(kind, BusMessage::Bytes(fStore, tr.fFirst, fParts.LastRecord(response)), fStore.MapDat);
        TBusDevice& device = DeviceOf(tr.fTalker);
        device.fMaker = identity.fMaker;
        device.fModel = identity.fModel;
        device.fIdentity = identity.fText;
        // A later identity answer replaces the texts above, while this index stays at the first
        // one.
        if (device.fIdentifiedAt < 0)
            device.fIdentifiedAt = response;
    }

    const TQvGpibMon& fStore;
    TBusAnalysis::TParts& fParts;
    std::unordered_map<quint16, size_t> fIndex;
};

} // namespace

void BusConversations::PairQueries(const TQvGpibMon& store, TBusAnalysis::TParts& parts)
{
    const TBusAddress controller = Controller(store, parts);
    for (size_t t = 1; t < parts.fTransactions.size(); ++t) {
        TBusTransaction& query = parts.fTransactions[t - 1];
        TBusTransaction& response = parts.fTransactions[t];
        if (query.fKind != TBusKind::Message || response.fKind != TBusKind::Message || response.fTalker == controller
            || response.fTalker == query.fTalker)
            continue;
        const std::span<const TBusAddress> heard = parts.Set(query.fListeners);
        if (std::find(heard.begin(), heard.end(), response.fTalker) == heard.end())
            continue;
        // The controller asks; so does any address that the answer goes back to (a controller that
        // sends some data without addressing itself and some with its own talk address).
        const std::span<const TBusAddress> answered = parts.Set(response.fListeners);
        // If the controller is the one without an address, a query from 0 to 5 still pairs when 0
        // is among the listeners of 5's answer.
        if (query.fTalker != controller
            && (query.fTalker.IsNone() || std::find(answered.begin(), answered.end(), query.fTalker) == answered.end()))
            continue;
        query.fKind = TBusKind::Query;
        response.fKind = TBusKind::Response;
        // Moves past the response: after pairing 3 and 4 the next pair tried is 5 and 6, as 4 is
        // no longer a plain message and could not be a query.
        ++t;
    }
}

void BusConversations::CountDevices(const TQvGpibMon& store, TBusAnalysis::TParts& parts)
{
    // Expects fDevices to be empty: the counter's index starts empty, so an address already listed
    // would get a second entry.
    TDeviceCounter(store, parts).Count();
}
