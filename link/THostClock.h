#pragma once
// The host time a monitor run stamps each record with: nanoseconds since 1970-01-01 00:00 UTC, to
// the microsecond. The adapter is asked for data about once a millisecond, so a record's time says
// when the reply carrying it reached the host, not when its bytes were on the bus: its resolution is
// the polling interval.
#include <QtGlobal>

class THostClock {
public:
    virtual ~THostClock() = default;
    // Now, in nanoseconds since 1970, a whole number of microseconds.
    virtual qint64 NowNs() = 0;
};

// The system's clock, read once and then carried on by the monotonic clock, so that times never go
// back during a run, even when the system clock is set meanwhile.
THostClock& SystemHostClock();
