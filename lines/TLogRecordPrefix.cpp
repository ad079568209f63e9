#include "lines/TLogRecordPrefix.h"

#include "analysis/TBusText.h"
#include "capture/TQvGpibMon_v001.h"

#include <algorithm>

namespace {
// Record numbers up to a million line up in any view; a larger capture widens the column.
constexpr int kMinRecordWidth = 6;
constexpr QLatin1Char kSeparator(' ');
constexpr QLatin1Char kNoTime('-');
} // namespace

TLogRecordPrefix::TLogRecordPrefix(TLogPrefixSwitches switches, const TQvGpibMon& mon)
    : fSwitches(switches),
      fRecordWidth(std::max<int>(kMinRecordWidth, int(QString::number(std::max<qint64>(mon.GetCountI() - 1, 0)).size())))
{
}

void TLogRecordPrefix::AppendFields(QString& out, const TQvGpibMon& mon, qint64 record) const
{
    // An emptied store leaves a view's lines empty, prefix and all.
    if (record < 0 || record >= mon.GetCountI())
        return;
    if (fSwitches.fRecord) {
        out += QString::number(record).rightJustified(fRecordWidth, kSeparator);
        out += kSeparator;
    }
    // The time base is the store's as it is now: a live log's capture gets its first time after
    // the log has started.
    if (fSwitches.fTime && mon.HasTimes()) {
        const qint64 ns = mon.TimeNs(record);
        if (ns == TQvGpibMon::kNoTime)
            out += kNoTime;
        else
            out += BusText::Clock(ns, mon.TimeBase());
        out += kSeparator;
    }
}
