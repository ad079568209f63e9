#pragma once
// Watches a growing capture for trigger conditions. Each Evaluate looks only at the records added
// since the last one (the state the conditions need, such as the last address command, REN, or the
// last bytes of the message for a sequence that spans records, is kept between calls); a new
// capture lineage starts it again from the first record. Records are named by their numbers in the
// run (TQvGpibMon::FirstNumber() + index), so a run that drops its oldest records goes on unharmed. Without conditions it does nothing.
//
// A hit is a record where a condition held: edges for the bus lines (SRQ or IFC rising, REN
// falling), every address command, status byte or sequence that matches, every warning, and once
// for records= and time=. A condition hits a record at most once. Warnings come in batches, late
// (trigger/TTriggerWarnings.h), so hits of different calls are not in record order.
//
//     TTriggerEvaluator triggers(*Trigger::Parse(QStringLiteral("srq,text=ERR"), &error));
//     ... after records were added:
//     triggers.Evaluate(store, hits);   // hits: {record, condition index}
#include "trigger/TTriggerCondition.h"
#include "trigger/TTriggerSequences.h"
#include "trigger/TTriggerWarnings.h"

#include <array>
#include <optional>
#include <vector>

class TQvGpibMon;

struct TTriggerHit {
    qint64 fRecord = 0;
    int fCondition = 0; // index into the conditions

    friend bool operator==(const TTriggerHit&, const TTriggerHit&) = default;
};

class TTriggerEvaluator {
public:
    explicit TTriggerEvaluator(std::vector<TTriggerCondition> conditions);

    bool IsEmpty() const { return fConditions.empty(); }
    const std::vector<TTriggerCondition>& Conditions() const { return fConditions; }
    // time= counts from this host time (nanoseconds since 1970); without it, from the capture's
    // first record time.
    void SetStartNs(qint64 ns) { fStartNs = ns; }

    // Appends the hits among the records added since the last call.
    void Evaluate(const TQvGpibMon& store, std::vector<TTriggerHit>& hits) { Look(store, false, hits); }
    // As Evaluate, and the warnings of the records still waiting for their batch: the capture is done.
    void Finish(const TQvGpibMon& store, std::vector<TTriggerHit>& hits) { Look(store, true, hits); }

private:
    void Look(const TQvGpibMon& store, bool finish, std::vector<TTriggerHit>& hits);
    void Restart();
    void Record(const TQvGpibMon& store, qint64 i);
    void Lines(qint64 i, quint8 state);
    void Command(qint64 i, quint8 byte);
    void Data(qint64 i, const TQvGpibData& rec);
    void Hit(qint64 record, TTriggerKind kind);
    void Hit(qint64 record, int condition);

    std::vector<TTriggerCondition> fConditions;
    std::vector<TTriggerHit>* fHits = nullptr; // while Look runs
    std::vector<qint64> fLastHit;              // by condition: the last record it hit
    std::array<std::vector<int>, size_t(TTriggerKind::Time) + 1> fOfKind; // by kind: its conditions
    bool fScanBytes = false;                   // some condition reads the records' bytes
    bool fCommands = false;                    // some condition needs the commands decoded
    qsizetype fTimeWaiting = 0;                // time= conditions that have not hit yet

    std::optional<qint64> fStartNs;
    quint64 fLineage = 0;
    qint64 fFirstNumber = 0; // of the store being looked at
    qint64 fSeen = 0;        // the number of the next record to look at
    quint8 fLastState = 0;    // the bus lines of the last byte
    quint8 fAddressKind = 0;  // the last command byte: 1 talk, 2 listen, 0 anything else
    quint8 fAddressPrimary = 0;
    bool fSerialPoll = false;
    TTriggerSequences fSequences;
    std::optional<qint64> fFirstTimeNs;
    TTriggerWarnings fWarnings;
    std::vector<qint64> fWarned;
};
