#pragma once
// Record times are kept in nanoseconds and shown to the microsecond. A time is cut down to the
// microsecond it falls in, also before its base (a negative time), so that times of one microsecond
// never show two different values and a time just before a second never shows as that second.
#include <QtGlobal>

namespace TimeUnits {

constexpr qint64 kNsPerUs = 1000;
constexpr qint64 kUsPerSecond = 1000000;

// `value` / `divisor` rounded down, for a positive `divisor`.
constexpr qint64 FloorDiv(qint64 value, qint64 divisor)
{
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

// Nanoseconds to whole microseconds, rounded down.
constexpr qint64 FloorUs(qint64 ns)
{
    return FloorDiv(ns, kNsPerUs);
}

} // namespace TimeUnits
