/*
 * Reads trigger settings into a plan and applies that plan to a growing capture. Each Look lets
 * one evaluator search the new records for stop conditions and another for mark conditions, then
 * marks the hits in the store and, once enough records have followed the trigger or the limit is
 * reached, calls fStop. Start has to come before the first Records if time conditions are to count
 * from the start of the run. The fired record and condition are atomics because another thread
 * reads them.
 */
#include "trigger/TRunTriggers.h"

#include "capture/TSharedCapture.h"

#include <QStringList>
#include <algorithm>

std::optional<TRunTriggerPlan> Trigger::Plan(const TRunTriggerSettings& settings, QString* error)
{
    TRunTriggerPlan plan;
    QString reason;
    const auto conditions = [&](const QString& text, std::vector<TTriggerCondition>& into) {
        // An empty text means no conditions here, while Parse would refuse it.
        if (text.isEmpty())
            return true;
        auto read = Parse(text, &reason);
        if (!read) {
            if (error)
                *error = reason;
            return false;
        }
        into = std::move(*read);
        return true;
    };
    if (!conditions(settings.fStopOn, plan.fStopOn) || !conditions(settings.fMarkOn, plan.fMarkOn))
        return std::nullopt;
    if (!settings.fMaxTime.isEmpty()) {
        const std::optional<qint64> ns = ParseDuration(settings.fMaxTime);
        if (!ns) {
            if (error)
                *error = settings.fMaxTime;
            return std::nullopt;
        }
        plan.fMaxTimeNs = *ns;
    }
    // Negative numbers count as 0: stop right at the trigger, and no record limit.
    plan.fAfter = std::max<qint64>(settings.fAfter, 0);
    plan.fMaxRecords = std::max<qint64>(settings.fMaxRecords, 0);
    return plan;
}

TRunTriggers::TRunTriggers(TRunTriggerPlan plan, TSharedCapture& capture, std::function<void()> stop)
    : fCapture(capture), fStop(std::move(stop)), fStopOn(std::move(plan.fStopOn)), fAfter(plan.fAfter),
      fMarkOn(std::move(plan.fMarkOn)), fMaxRecords(plan.fMaxRecords)
{
}

void TRunTriggers::Start(qint64 nowNs)
{
    fStopOn.SetStartNs(nowNs);
    fMarkOn.SetStartNs(nowNs);
}

std::optional<qint64> TRunTriggers::FiredAt() const
{
    const qint64 at = fFiredAt.load();
    return at < 0 ? std::nullopt : std::optional<qint64>(at);
}

QString TRunTriggers::FiredCondition() const
{
    const int condition = fFiredCondition.load();
    return condition < 0 ? QString() : fStopOn.Conditions()[size_t(condition)].fText;
}

QString TRunTriggers::StopConditions() const
{
    QStringList texts;
    for (const TTriggerCondition& condition : fStopOn.Conditions())
        texts << condition.fText;
    return texts.join(u',');
}

void TRunTriggers::Mark(const std::vector<TTriggerHit>& hits, const TTriggerEvaluator& from)
{
    if (hits.empty())
        return;
    // Marks change no records: nobody is told, so this may run inside a record notice. Hits count
    // the run's records, marks the store's: a keep limit may have dropped the record already.
    const TSharedCapture::TWrite store = fCapture.Write();
    for (const TTriggerHit& hit : hits) {
        // With FirstNumber() at 100, hit 120 is index 20 in the store; had the store already moved
        // on to 130, the index would be -10 and the mark is skipped.
        const qint64 index = hit.fRecord - store->FirstNumber();
        if (index >= 0)
            store->Marks().Set(index, from.Conditions()[size_t(hit.fCondition)].fText);
    }
}

void TRunTriggers::Look(bool finish)
{
    qint64 count = 0;
    std::vector<TTriggerHit> stopHits;
    std::vector<TTriggerHit> markHits;
    {
        // This handle ends with the block, before Mark asks for the write handle, so the thread
        // never holds both.
        const TSharedCapture::TRead store = fCapture.Read();
        count = store->FirstNumber() + store->GetCountI();
        const auto evaluate = [&](TTriggerEvaluator& evaluator, std::vector<TTriggerHit>& hits) {
            finish ? evaluator.Finish(*store, hits) : evaluator.Evaluate(*store, hits);
        };
        // Only the first trigger counts, so the stop conditions are no longer evaluated once one
        // has fired; marks go on.
        if (fFiredAt.load() < 0)
            evaluate(fStopOn, stopHits);
        evaluate(fMarkOn, markHits);
    }
    if (!stopHits.empty()) {
        // Warnings come late and out of order: the earliest record told is the trigger.
        const TTriggerHit first = *std::min_element(stopHits.begin(), stopHits.end(),
                                                    [](const TTriggerHit& a, const TTriggerHit& b) { return a.fRecord < b.fRecord; });
        // Stored before fFiredAt, so a thread that sees the record number also finds its
        // condition.
        fFiredCondition = first.fCondition;
        fFiredAt = first.fRecord;
        Mark({first}, fStopOn);
    }
    Mark(markHits, fMarkOn);
    if (finish || fStopAsked)
        return;
    const std::optional<qint64> fired = FiredAt();
    // Fired at record 41 with fAfter 10, the run is asked to stop once count reaches 52, that is
    // when records 42 to 51 have followed. Records arriving in a batch may take it past that.
    if ((fired && count >= *fired + 1 + fAfter) || (fMaxRecords > 0 && count >= fMaxRecords)) {
        fStopAsked = true;
        fStop();
    }
}
