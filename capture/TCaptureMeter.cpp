/*
 * Follows a growing store by record number and turns successive looks into totals and rates. Start
 * sets the clock and the lineage to ignore; each Look adds what is new and appends a sample of the
 * running totals, and PerSecond compares the oldest sample kept with the newest. Stop freezes the
 * elapsed time but leaves totals and samples alone.
 */
#include "capture/TCaptureMeter.h"

#include "capture/TQvGpibMon_v001.h"

#include <algorithm>

void TCaptureMeter::Start(qint64 ms, quint64 before)
{
    fStartMs = fLastLookMs = ms;
    fStopMs.reset();
    fBefore = before;
    fGeneration.reset();
    fRecords = fBytes = 0;
    fSamples = {{ms, 0, 0}};
}

void TCaptureMeter::Look(qint64 ms, const TQvGpibMon& mon)
{
    // By lineage and record numbers: a run that drops its oldest records still counts them all.
    const quint64 generation = mon.Lineage();
    if (generation != fBefore && generation != fGeneration) {
        // Emptied or replaced since the last look (which saw none of these records): counted afresh
        // from then.
        fGeneration = generation;
        // The zero sample carries the time of the previous look, so the new records are rated over
        // the span in which they came.
        fRecords = fBytes = 0;
        fSamples = {{fLastLookMs, 0, 0}};
    }
    if (generation == fGeneration) {
        const qint64 first = mon.FirstNumber();
        const qint64 count = first + mon.GetCountI();
        // fRecords is also the number of the next record to measure: with 100 counted, first 40
        // and 80 records held, count is 120 and indexes 60 to 79 are read.
        for (qint64 i = std::max(fRecords, first); i < count; ++i)
            fBytes += mon.GetCountJ(i - first);
        fRecords = count;
    }
    fLastLookMs = ms;
    fSamples.push_back({ms, fRecords, fBytes});
    // With looks at 0, 400, 900 and 1400, the one at 0 goes and 400 becomes the front. Two samples
    // stay even after a long pause, as a rate needs both.
    while (fSamples.size() > 2 && fSamples[1].fMs <= ms - kRateWindowMs)
        fSamples.pop_front();
}

void TCaptureMeter::Stop(qint64 ms)
{
    fStopMs = ms;
}

QString TCaptureMeter::ElapsedText(qint64 ms)
{
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

qint64 TCaptureMeter::ElapsedMs(qint64 ms) const
{
    return fStopMs.value_or(ms) - fStartMs;
}

double TCaptureMeter::PerSecond(qint64 TSample::*field) const
{
    if (fSamples.size() < 2)
        return 0;
    const TSample& first = fSamples.front();
    const TSample& last = fSamples.back();
    const qint64 span = last.fMs - first.fMs;
    return span > 0 ? double(last.*field - first.*field) * 1000.0 / double(span) : 0;
}

double TCaptureMeter::RecordsPerSecond() const
{
    return PerSecond(&TSample::fRecords);
}

double TCaptureMeter::BytesPerSecond() const
{
    return PerSecond(&TSample::fBytes);
}
