#pragma once
// How quickly each device answers: per device (its address, with the secondary where it has one),
// the queries it answered, the questions it left unanswered, and the spread of its reply times.
//
// A reply time runs from the time of the query's last record to the time of the first data record
// of its response (BusText::ReplyNs), in the capture's own time base. Captures without record times
// give the counts alone.
//
// A question left unanswered is a message that the analysis did not pair with a response and that
// asks something: its last byte (blanks and line ends aside) is "?", or it is an identity query
// ("ID"). It counts once for each of its listeners. The analysis pairs a question only with the very
// next message, so an answer read later, after other traffic, leaves the question unanswered.
//
// Percentiles are nearest-rank: the P-th percentile of N sorted times is the time at rank
// ceil(P * N / 100) (ranks from 1), always one of the measured times. The median is the 50th
// percentile by the same rule: of an even number of times, the lower of the two middle ones.
#include "analysis/TBusAnalysis.h"
#include "analysis/TReplyHistogram.h"

#include <span>
#include <vector>

class TQvGpibMon;

struct TBusReplyStats {
    TBusAddress fAddress;
    qint64 fAnswered = 0;
    qint64 fUnanswered = 0;
    // The reply times below are of the answered queries that have one; with fTimed 0 there are none.
    qint64 fTimed = 0;
    qint64 fMinNs = 0;
    qint64 fMedianNs = 0;
    qint64 fP95Ns = 0;
    qint64 fMaxNs = 0;
    // The same times on a logarithmic scale (analysis/TReplyHistogram.h), for the window's picture.
    ReplyHistogram::TCounts fBins{};
};

namespace BusReplyStats {

// One entry per device that was asked anything (answered or not), by address. `bus` must be the
// analysis of `store`, unchanged since.
std::vector<TBusReplyStats> Of(const TQvGpibMon& store, const TBusAnalysis& bus);

// The nearest-rank `percent`-th percentile (1-100) of `sorted` (ascending, not empty).
qint64 NearestRank(std::span<const qint64> sorted, int percent);

} // namespace BusReplyStats
