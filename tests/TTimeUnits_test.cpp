// Nanoseconds to microseconds: rounded down on both sides of zero, to the very ends of the range.
#include "capture/TTimeUnits.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(TimeUnits, FloorUsRoundsDown)
{
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    const struct {
        qint64 fNs;
        qint64 fUs;
    } cases[] = {
        {0, 0},        {1, 0},       {999, 0},     {1000, 1},   {1999, 1},
        {-1, -1},      {-999, -1},   {-1000, -1},  {-1001, -2}, {kMax, kMax / 1000},
        {kMin, kMin / 1000 - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeUnits::FloorUs(c.fNs), c.fUs) << c.fNs;
    EXPECT_EQ(TimeUnits::FloorDiv(-1, TimeUnits::kUsPerSecond), -1);
    EXPECT_EQ(TimeUnits::FloorDiv(-TimeUnits::kUsPerSecond, TimeUnits::kUsPerSecond), -1);
}

} // namespace
