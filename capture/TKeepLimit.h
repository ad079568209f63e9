#pragma once
// A limit on the records a run's capture keeps in memory (the window's setting, the CLI's --keep):
// once the store holds a step more than the limit, its oldest records go down to the limit, so
// memory stays flat however long the run goes and dropping costs little per record. Records a
// reader still holds (TSharedCapture::Hold, a journal not yet written that far) stay until it lets
// them go. When the run is over its readers are done, and the store keeps exactly the limit.
#include <QtGlobal>
#include <algorithm>

class TQvGpibMon;
class TSharedCapture;

namespace KeepLimit {

// Below this a step would make the drops frequent for nothing.
constexpr qint64 kMinStep = 4096;

// How far past `limit` the store grows before its oldest records go.
constexpr qint64 Step(qint64 limit)
{
    return std::max(limit / 8, kMinStep);
}

// After a record was added to `mon`, the store of `capture` under its write guard: the oldest
// records go once it passed the limit by a step. `limit` 0: no limit.
void AfterAdd(TQvGpibMon& mon, const TSharedCapture& capture, qint64 limit);
// After that, without the guard: when a reader that holds records (the journal) is more than a
// step behind, waits until it has caught up that far, so memory stays flat however fast the records
// come. A reader that stops moving for kStallMs is no longer waited for: the run goes on, and the
// store grows until the reader moves again.
void Pace(const TSharedCapture& capture, qint64 limit);
constexpr int kStallMs = 1000;
// The store keeps its last `limit` records (as far as they are not held). `limit` 0: no limit.
void Trim(TSharedCapture& capture, qint64 limit);

} // namespace KeepLimit
