/*
 * Computes the bin edges once at start-up and finds each time's bin by binary search in them.
 */
#include "analysis/TReplyHistogram.h"

#include <algorithm>
#include <cmath>

namespace {

// Whole nanoseconds, so a time on an edge falls in the same bin on every machine.
std::array<qint64, ReplyHistogram::kEdges> MakeEdges()
{
    std::array<qint64, ReplyHistogram::kEdges> edges{};
    // k = 4 gives 1000 * 10^1 = 10000 ns, one decade above the first edge.
    for (int k = 0; k < ReplyHistogram::kEdges; ++k)
        edges[size_t(k)] = std::llround(1000.0 * std::pow(10.0, double(k) / ReplyHistogram::kBinsPerDecade));
    return edges;
}

const std::array<qint64, ReplyHistogram::kEdges> kEdgeNs = MakeEdges();

} // namespace

qint64 ReplyHistogram::Edge(int bin)
{
    return kEdgeNs[size_t(std::clamp(bin, 0, kEdges - 1))];
}

int ReplyHistogram::BinOf(qint64 ns)
{
    // The first edge above `ns` is its bin number: 999 gives 0, and 1000, on the first edge, gives
    // 1.
    return int(std::upper_bound(kEdgeNs.begin(), kEdgeNs.end(), ns) - kEdgeNs.begin());
}

ReplyHistogram::TCounts ReplyHistogram::Of(std::span<const qint64> times)
{
    TCounts counts{};
    for (const qint64 ns : times)
        ++counts[size_t(BinOf(ns))];
    return counts;
}
