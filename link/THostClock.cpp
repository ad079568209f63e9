/*
 * Serves wall-clock time as one system clock reading plus the steady time elapsed since.
 */
#include "link/THostClock.h"

#include <chrono>

namespace {

class TSystemHostClock : public THostClock {
public:
    qint64 NowNs() override
    {
        using namespace std::chrono;
        const qint64 elapsedUs = duration_cast<microseconds>(steady_clock::now() - fSteadyStart).count();
        // Whole microseconds are scaled up, so the last three digits are zero: 1234 becomes
        // 1234000.
        return (fSystemStartUs + elapsedUs) * 1000;
    }

private:
    const std::chrono::steady_clock::time_point fSteadyStart = std::chrono::steady_clock::now();
    const qint64 fSystemStartUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
};

} // namespace

THostClock& SystemHostClock()
{
    // Built on the first call, which fixes the base time.
    static TSystemHostClock clock;
    return clock;
}
