#pragma once
// The reply-time columns of the per-device summary, after its own: how many queries each device
// answered, how many questions it left unanswered, and the spread of its reply times (the CLI's
// `stats`). A device that was never asked anything shows them empty.
#include "analysis/TBusReplyStats.h"

#include <QString>
#include <vector>

enum class TReplyColumn { Answered, Unanswered, Min, Median, P95, Max };
constexpr int kReplyColumns = 6;

class TReplyColumns {
public:
    // The statistics of every device asked anything, by address (BusReplyStats::Of).
    void Set(std::vector<TBusReplyStats> stats) { fStats = std::move(stats); }
    // The statistics of `address`; null when it was never asked anything.
    const TBusReplyStats* Of(TBusAddress address) const;

    static QString Heading(TReplyColumn column);
    // The cell of `address`: counts as numbers, times as "12.345 ms"; empty where there is nothing.
    QString Text(TBusAddress address, TReplyColumn column) const;

private:
    std::vector<TBusReplyStats> fStats;
};
