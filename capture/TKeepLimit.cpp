#include "capture/TKeepLimit.h"

#include "capture/TSharedCapture.h"

#include <chrono>
#include <thread>

namespace {

// How many of the oldest records may go to bring the store down to `limit`.
qint64 Droppable(const TQvGpibMon& mon, const TSharedCapture& capture, qint64 limit)
{
    const qint64 over = mon.GetCountI() - limit;
    const qint64 free = capture.HeldFrom() - mon.FirstNumber();
    return std::max<qint64>(std::min(over, free), 0);
}

} // namespace

void KeepLimit::AfterAdd(TQvGpibMon& mon, const TSharedCapture& capture, qint64 limit)
{
    if (limit <= 0 || mon.GetCountI() <= limit + Step(limit))
        return;
    // Behind a reader that holds records, the drops wait for a large step too: a drop costs about
    // as much as the records kept, whatever it drops.
    const qint64 count = Droppable(mon, capture, limit);
    if (count >= Step(limit) / 2)
        mon.DropOldest(count);
}

void KeepLimit::Trim(TSharedCapture& capture, qint64 limit)
{
    if (limit <= 0)
        return;
    const auto write = capture.Write();
    write->DropOldest(Droppable(*write, capture, limit));
}

void KeepLimit::Pace(const TSharedCapture& capture, qint64 limit)
{
    if (limit <= 0)
        return;
    using Clock = std::chrono::steady_clock;
    const qint64 step = Step(limit);
    qint64 held = capture.HeldFrom();
    auto moved = Clock::now();
    for (;;) {
        const TCaptureChange now = capture.State();
        // Over by two steps, and the reader would not let the next drop bring it back within one.
        if (now.fRecords <= limit + 2 * step || held - now.fFirstNumber >= now.fRecords - limit - step)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const qint64 heldNow = capture.HeldFrom();
        if (heldNow != held) {
            held = heldNow;
            moved = Clock::now();
        } else if (Clock::now() - moved >= std::chrono::milliseconds(kStallMs)) {
            return;
        }
    }
}
