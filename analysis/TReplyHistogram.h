#pragma once
// Reply times counted in bins of a logarithmic scale, four to a decade from 1 µs to 100 s, so that
// answers of microseconds and of seconds show side by side. Bin 0 holds everything below 1 µs, the
// last bin everything from 100 s on; bin b in between runs from Edge(b - 1) up to Edge(b).
#include <QtGlobal>
#include <array>
#include <span>

namespace ReplyHistogram {

constexpr int kBinsPerDecade = 4;
constexpr int kDecades = 8;                       // 1 µs to 100 s
constexpr int kEdges = kBinsPerDecade * kDecades + 1;
constexpr int kBins = kEdges + 1;
using TCounts = std::array<qint64, kBins>;

// The lower edge of bin `bin` + 1 in nanoseconds: 1 µs * 10^(bin / kBinsPerDecade), 0 <= bin < kEdges.
qint64 Edge(int bin);
// The bin that `ns` falls in.
int BinOf(qint64 ns);
// The bins of `times`.
TCounts Of(std::span<const qint64> times);

} // namespace ReplyHistogram
