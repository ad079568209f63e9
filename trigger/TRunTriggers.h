#pragma once
// The triggers of a window's run: the same conditions as pelorix8-cli monitor's --stop-on, --after,
// --mark-on, --max-records (docs/triggers.md), kept as their texts in the window's settings. The run's
// thread hands over each record notice (Records): the new records are evaluated there, every
// trigger record is marked in the capture, and the run is asked to stop N records after the first
// stop trigger, or at the record limit. The window reads the state (FiredAt) from its own thread.
// --max-time needs a clock even when the bus is quiet: the window keeps that one itself.
#include "trigger/TTriggerEvaluator.h"

#include <QString>
#include <atomic>
#include <functional>
#include <optional>

class TSharedCapture;

// The trigger settings as the user writes them; empty texts and zeros mean none.
struct TRunTriggerSettings {
    QString fStopOn;
    qint64 fAfter = 0;
    QString fMarkOn;
    qint64 fMaxRecords = 0;
    QString fMaxTime;

    bool IsEmpty() const { return fStopOn.isEmpty() && fMarkOn.isEmpty() && fMaxRecords == 0 && fMaxTime.isEmpty(); }
    friend bool operator==(const TRunTriggerSettings&, const TRunTriggerSettings&) = default;
};

// The settings read: conditions parsed, the time limit in nanoseconds (0: none).
struct TRunTriggerPlan {
    std::vector<TTriggerCondition> fStopOn;
    qint64 fAfter = 0;
    std::vector<TTriggerCondition> fMarkOn;
    qint64 fMaxRecords = 0;
    qint64 fMaxTimeNs = 0;
};

namespace Trigger {
// The plan of `settings`; nullopt with the reason in `error` (the condition as written and why,
// or which field) when something cannot be read.
std::optional<TRunTriggerPlan> Plan(const TRunTriggerSettings& settings, QString* error);
} // namespace Trigger

class TRunTriggers {
public:
    // `stop` asks the run to stop; it is called on the run's thread, once.
    TRunTriggers(TRunTriggerPlan plan, TSharedCapture& capture, std::function<void()> stop);

    // The run starts now (nanoseconds since 1970): time= counts from here.
    void Start(qint64 nowNs);
    // The capture gained records (on the run's thread).
    void Records() { Look(false); }
    // The run is over: the warnings still held back are looked at too.
    void Finish() { Look(true); }

    // The first record where a stop condition held, and that condition as written; none yet.
    std::optional<qint64> FiredAt() const;
    QString FiredCondition() const;
    QString StopConditions() const;

private:
    void Look(bool finish);
    void Mark(const std::vector<TTriggerHit>& hits, const TTriggerEvaluator& from);

    TSharedCapture& fCapture;
    std::function<void()> fStop;
    TTriggerEvaluator fStopOn;
    qint64 fAfter;
    TTriggerEvaluator fMarkOn;
    qint64 fMaxRecords;
    bool fStopAsked = false;
    std::atomic<qint64> fFiredAt{-1};
    std::atomic<int> fFiredCondition{-1};
};
