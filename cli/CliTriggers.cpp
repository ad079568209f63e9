/*
 * Reads the trigger options and applies them to a run. Start sets the time base and, with a time
 * limit, starts a timer thread; Records then passes the capture to Look, which reports hits and
 * decides whether to stop. A stop is a request to the link, from Stop or from the timer. Finish
 * ends the timer, lets Look evaluate one last time and lists the marks.
 */
#include "cli/CliTriggers.h"

#include "capture/TSharedCapture.h"
#include "cli/CliReport.h"
#include "link/TMainLink_v001.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// %1 the record, %2 the condition.
const QString kTriggered = QStringLiteral("trigger at record %1: %2");
// %1 the number of records.
const QString kStopsAfter = QStringLiteral("the run stops %1 records after it");
const QString kMarked = QStringLiteral("mark at record %1: %2");
const QString kMarksHeading = QStringLiteral("marks:");
const QString kNoMarks = QStringLiteral("marks: none");
const QString kMarkLine = QStringLiteral("  record %1: %2");
const QString kMaxRecordsReached = QStringLiteral("%1 records captured: the run stops");
const QString kMaxTimeReached = QStringLiteral("the run's time is up: it stops");
// %1 the option, %2 the reason.
const QString kBadConditions = QStringLiteral("%1: %2");
const QString kBadCount = QStringLiteral("%1 takes a number of records from %2 up");
const QString kBadTime = QStringLiteral("%1 takes a duration: a number with ms, s, m or h (90s, 15m, 2h), at most a year");
const QString kAfterAlone = QStringLiteral("%1 needs %2");

constexpr qint64 kNsPerMs = 1000000;

// A count of `least` up to 18 digits, or -1.
qint64 Count(const QString& text, qint64 least)
{
    // Eighteen digits fit a qint64, so toLongLong cannot overflow, and adding the count to a
    // record number in Look leaves ample room.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,18}$"));
    const qint64 count = digits.match(text).hasMatch() ? text.toLongLong() : -1;
    return count >= least ? count : -1;
}

qint64 NowNs()
{
    return QDateTime::currentMSecsSinceEpoch() * kNsPerMs;
}

} // namespace

bool ParseTriggerSettings(const TAdapterArgs& parsed, const char* usage, TTriggerSettings& settings)
{
    // An option that was not given counts as read and leaves its setting at the default; the same
    // goes for `count` below.
    const auto conditions = [&](const QString& option, std::vector<TTriggerCondition>& into) {
        if (!parsed.fOptions.contains(option))
            return true;
        QString error;
        auto read = Trigger::Parse(parsed.fOptions.value(option), &error);
        if (!read) {
            UsageError(usage, kBadConditions.arg(option, Shown(error)));
            return false;
        }
        into = std::move(*read);
        return true;
    };
    const auto count = [&](const QString& option, qint64 least, qint64& into) {
        if (!parsed.fOptions.contains(option))
            return true;
        into = Count(parsed.fOptions.value(option), least);
        // Both callers pass a `least` of 0 or more, so -1 cannot be a valid count.
        if (into < 0) {
            UsageError(usage, kBadCount.arg(option).arg(least));
            return false;
        }
        return true;
    };
    // Evaluation stops at the first bad option, so one usage error is printed, not several.
    if (!conditions(kStopOn, settings.fStopOn) || !conditions(kMarkOn, settings.fMarkOn)
        || !count(kAfter, 0, settings.fAfter) || !count(kMaxRecords, 1, settings.fMaxRecords))
        return false;
    // Goes by the option's presence, not its value: --after 0 alone is refused too.
    if (parsed.fOptions.contains(kAfter) && !parsed.fOptions.contains(kStopOn)) {
        UsageError(usage, kAfterAlone.arg(kAfter, kStopOn));
        return false;
    }
    if (parsed.fOptions.contains(kMaxTime)) {
        const std::optional<qint64> ns = Trigger::ParseDuration(parsed.fOptions.value(kMaxTime));
        if (!ns) {
            UsageError(usage, kBadTime.arg(kMaxTime));
            return false;
        }
        settings.fMaxTimeNs = *ns;
    }
    return true;
}

TCliTriggers::TCliTriggers(const TTriggerSettings& settings, TMainLink& link)
    : fLink(link), fStopOn(settings.fStopOn), fAfter(settings.fAfter), fMarkOn(settings.fMarkOn),
      fMaxRecords(settings.fMaxRecords), fMaxTimeNs(settings.fMaxTimeNs)
{
}

TCliTriggers::~TCliTriggers()
{
    // Covers a run that ends without Finish: a timer thread still joinable here would end the
    // program. After Finish it finds nothing to join.
    EndTimer();
}

void TCliTriggers::EndTimer()
{
    if (fTimer.joinable()) {
        {
            // The flag changes under the lock so that the timer cannot miss it just before it
            // sleeps. The lock must be free again before the join, because the timer thread has to
            // retake it to leave its wait.
            const std::lock_guard lock(fTimerLock);
            fTimerEnd = true;
        }
        fTimerWake.notify_all();
        fTimer.join();
    }
}

void TCliTriggers::Start()
{
    // A second call would move the time base and assign over a running fTimer.
    if (fStarted)
        return;
    fStarted = true;
    // One reading for both evaluators, so their time conditions count from the same instant.
    const qint64 now = NowNs();
    fStopOn.SetStartNs(now);
    fMarkOn.SetStartNs(now);
    if (fMaxTimeNs > 0)
        StopAfter(fMaxTimeNs);
}

std::optional<qint64> TCliTriggers::FiredAt() const
{
    return fTrigger ? std::optional<qint64>(fTrigger->fRecord) : std::nullopt;
}

QString TCliTriggers::StopConditions() const
{
    QStringList texts;
    for (const TTriggerCondition& condition : fStopOn.Conditions())
        texts << condition.fText;
    return texts.join(u',');
}

void TCliTriggers::StopAfter(qint64 ns)
{
    fTimer = std::thread([this, ns] {
        std::unique_lock lock(fTimerLock);
        // wait_for gives back the predicate's value, so false means that the time ran out with no
        // word to end. The thread asks the link directly and leaves fStopAsked alone, as that flag
        // has no lock.
        if (!fTimerWake.wait_for(lock, std::chrono::nanoseconds(ns), [this] { return fTimerEnd; })) {
            ReportMessage(kMaxTimeReached);
            fLink.RequestStop();
        }
    });
}

void TCliTriggers::Stop()
{
    // Further records may arrive before the run really ends; the request is not repeated for them.
    if (!fStopAsked) {
        fStopAsked = true;
        fLink.RequestStop();
    }
}

void TCliTriggers::Records(const TSharedCapture& capture)
{
    Look(capture, false);
}

void TCliTriggers::Finish(const TSharedCapture& capture)
{
    // The run is over: its time can no longer be up.
    EndTimer();
    if (!fStarted)
        return;
    Look(capture, true);
    if (fMarkOn.IsEmpty())
        return;
    if (fMarks.empty()) {
        ReportMessage(kNoMarks);
        return;
    }
    // Hits gathered over several calls need not be in record order. The stable sort keeps marks on
    // the same record in the order they were found.
    std::stable_sort(fMarks.begin(), fMarks.end(), [](const TTriggerHit& a, const TTriggerHit& b) { return a.fRecord < b.fRecord; });
    ReportMessage(kMarksHeading);
    for (const TTriggerHit& mark : fMarks)
        std::fprintf(stderr, "%s\n", qPrintable(kMarkLine.arg(mark.fRecord).arg(Shown(fMarkOn.Conditions()[size_t(mark.fCondition)].fText))));
    std::fflush(stderr);
}

void TCliTriggers::Look(const TSharedCapture& capture, bool finish)
{
    const TSharedCapture::TRead store = capture.Read();
    // The run's records so far, also those a keep limit dropped.
    const qint64 count = store->FirstNumber() + store->GetCountI();
    // Once a hit is stored, the stop conditions are no longer evaluated, so the record that
    // --after counts from stays fixed.
    if (!fTrigger && !fStopOn.IsEmpty()) {
        fHits.clear();
        if (finish)
            fStopOn.Finish(*store, fHits);
        else
            fStopOn.Evaluate(*store, fHits);
        if (!fHits.empty()) {
            fTrigger = fHits.front();
            ReportMessage(kTriggered.arg(fTrigger->fRecord).arg(Shown(fStopOn.Conditions()[size_t(fTrigger->fCondition)].fText)));
            // At the finish the run is already over, so a promise to stop later would be wrong.
            if (fAfter > 0 && !finish)
                ReportMessage(kStopsAfter.arg(fAfter));
        }
    }
    if (!fMarkOn.IsEmpty()) {
        fHits.clear();
        if (finish)
            fMarkOn.Finish(*store, fHits);
        else
            fMarkOn.Evaluate(*store, fHits);
        for (const TTriggerHit& hit : fHits)
            ReportMessage(kMarked.arg(hit.fRecord).arg(Shown(fMarkOn.Conditions()[size_t(hit.fCondition)].fText)));
        // Kept for the list that Finish prints; fHits is emptied for the next evaluation.
        fMarks.insert(fMarks.end(), fHits.begin(), fHits.end());
    }
    if (finish || fStopAsked)
        return;
    // The 1 stands for the triggering record itself: a hit at record 10 with 5 to follow stops at
    // a count of 16. While those are awaited, the record limit below can still end the run sooner.
    if (fTrigger && count >= fTrigger->fRecord + 1 + fAfter)
        Stop();
    else if (fMaxRecords > 0 && count >= fMaxRecords) {
        // Several records may arrive between two looks, so the count told here can be above the
        // limit.
        ReportMessage(kMaxRecordsReached.arg(count));
        Stop();
    }
}
