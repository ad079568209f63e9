/*
 * Picks the sample period for an exported capture and places each record on it. PlanSigrokExport
 * takes the greatest common divisor of the record times as the longest exact period and tries its
 * divisors from long to short. MovedRecords replays the placing for each candidate and counts the
 * records pushed late. The fewest late records win, and the longer period wins a tie.
 */
#include "import/TSigrokExportPlan.h"

#include "import/TGpibBusDrawer.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

constexpr quint64 kNsPerSecond = 1'000'000'000ULL;
// A period is only taken when the recording stays below this many samples (20 GB of samples).
constexpr quint64 kMostSamples = 10'000'000'000ULL;

// Every divisor of `period` (itself a divisor of a second: 2^a 5^b), longest first.
std::vector<quint64> DivisorsOf(quint64 period)
{
    // A period of 20 yields 1, 5, 2, 10, 4, 20, sorted to 20, 10, 5, 4, 2, 1.
    std::vector<quint64> divisors;
    for (quint64 two = 1; period % two == 0; two *= 2) {
        for (quint64 five = 1; (period / two) % five == 0; five *= 5)
            divisors.push_back(two * five);
    }
    std::sort(divisors.rbegin(), divisors.rend());
    return divisors;
}

// The records that are moved with `plan`; stops counting past `enough`.
qint64 MovedRecords(const TQvGpibMon& store, const TSigrokExportPlan& plan, qint64 enough)
{
    qint64 moved = 0;
    quint64 earliest = 0;
    for (qint64 i = 0; i < store.GetCountI() && moved <= enough; ++i) {
        const qint64 bytes = store.GetCountJ(i);
        if (bytes == 0)
            continue;
        const qint64 time = store.TimeNs(i);
        const quint64 dav = plan.Dav(time, earliest);
        if (time != TQvGpibMon::kNoTime && dav != plan.Dav(time, 0))
            ++moved;
        earliest = dav + static_cast<quint64>(bytes) * TGpibBusDrawer::kSamplesPerByte;
    }
    return moved;
}

} // namespace

quint64 TSigrokExportPlan::Dav(qint64 timeNs, quint64 earliest) const
{
    if (!fTimed)
        return earliest + kUntimedPause;
    if (timeNs == TQvGpibMon::kNoTime)
        return earliest;
    // With lead 10, origin 5000 and period 100, a record at 5700 wants sample 10 + 7 = 17, but
    // gets 20 when the bus is busy until then.
    const quint64 wanted = fLead + static_cast<quint64>(timeNs - fOriginNs) / fPeriodNs;
    return std::max(wanted, earliest);
}

TSigrokExportPlan PlanSigrokExport(const TQvGpibMon& store)
{
    TSigrokExportPlan plan;
    std::vector<qint64> times;
    for (qint64 i = 0; i < store.GetCountI(); ++i) {
        const qint64 time = store.TimeNs(i);
        if (time != TQvGpibMon::kNoTime && store.GetCountJ(i) > 0)
            times.push_back(time);
    }
    if (times.empty())
        return plan;
    plan.fTimed = true;
    const qint64 first = *std::min_element(times.begin(), times.end());
    const qint64 last = *std::max_element(times.begin(), times.end());
    // A recording's own times count from its start; host times from the first record.
    const bool sinceStart = store.TimeBase() == TQvGpibMon::TTimeBase::Recording && first >= 0;
    plan.fOriginNs = sinceStart ? 0 : first;
    plan.fLead = sinceStart ? 0 : TSigrokExportPlan::kLead;
    // Starting from a full second keeps the period a divisor of it, so SampleRate comes out whole.
    // A time equal to the origin adds gcd(x, 0) = x and changes nothing.
    quint64 exact = kNsPerSecond;
    for (const qint64 time : times)
        exact = std::gcd(exact, static_cast<quint64>(time - plan.fOriginNs));
    const quint64 span = static_cast<quint64>(last - plan.fOriginNs);

    TSigrokExportPlan best = plan;
    best.fPeriodNs = exact;
    best.fMoved = -1;
    for (const quint64 period : DivisorsOf(exact)) {
        // The exact period is tried however long the recording gets, so best holds a real trial
        // before this can stop the loop.
        if (period != exact && span / period > kMostSamples)
            break;
        TSigrokExportPlan candidate = plan;
        candidate.fPeriodNs = period;
        // A trial ends once it cannot win: with 3 moved in the best, enough is 2 and counting
        // stops at 3.
        const qint64 enough = best.fMoved < 0 ? store.GetCountI() : best.fMoved - 1;
        candidate.fMoved = MovedRecords(store, candidate, enough);
        if (best.fMoved < 0 || candidate.fMoved < best.fMoved)
            best = candidate;
        if (best.fMoved == 0)
            break;
    }
    return best;
}
