#include "lines/TLogRecordPrefix.h"

#include "analysis/TBusText.h"
#include "capture/TQvGpibMon_v001.h"
#include "capture/TTimeUnits.h"

#include <algorithm>

namespace {
// Record numbers up to a million line up in any view; a larger capture widens the column.
constexpr int kMinRecordWidth = 6;
constexpr int kFractionDigits = 6;
constexpr QLatin1Char kSeparator(' ');
constexpr QLatin1Char kNoTime('-');

int DigitsOf(quint64 value)
{
    int digits = 1;
    for (; value >= 10; value /= 10)
        ++digits;
    return digits;
}

// `value` in decimal, right-aligned with `pad` to at least `width` characters.
void AppendNumber(QString& out, quint64 value, int width, QChar pad)
{
    for (int n = DigitsOf(value); n < width; ++n)
        out += pad;
    char16_t digits[20];
    int count = 0;
    do {
        digits[count++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        out += QChar(digits[--count]);
}
} // namespace

TLogRecordPrefix::TLogRecordPrefix(TLogPrefixSwitches switches, const TQvGpibMon& mon)
    : fSwitches(switches), fRecordWidth(std::max(kMinRecordWidth, DigitsOf(quint64(std::max<qint64>(mon.FirstNumber() + mon.GetCountI() - 1, 0)))))
{
}

void TLogRecordPrefix::AppendFields(QString& out, const TQvGpibMon& mon, qint64 record) const
{
    // An emptied store leaves a view's lines empty, prefix and all.
    if (record < 0 || record >= mon.GetCountI())
        return;
    if (fSwitches.fRecord) {
        // The run's own number: a keep limit's dropped records still count.
        AppendNumber(out, quint64(mon.FirstNumber() + record), fRecordWidth, kSeparator);
        out += kSeparator;
    }
    // The time base is the store's as it is now: a live log's capture gets its first time after
    // the log has started.
    if (fSwitches.fTime && mon.HasTimes()) {
        const qint64 ns = mon.TimeNs(record);
        if (ns == TQvGpibMon::kNoTime)
            out += kNoTime;
        else
            AppendClock(out, ns, mon.TimeBase());
        out += kSeparator;
    }
}

void TLogRecordPrefix::AppendClock(QString& out, qint64 ns, TQvGpibMon::TTimeBase base) const
{
    // The bus table's clock of the whole second, asked once per second the lines pass (a local
    // time of day costs a time-zone look-up), and the microseconds written here.
    const qint64 us = TimeUnits::FloorUs(ns);
    const qint64 second = TimeUnits::FloorDiv(us, TimeUnits::kUsPerSecond);
    if (fClockSecond != second || fClockBase != base || fClock.isEmpty()) {
        fClock = BusText::Clock(second * TimeUnits::kUsPerSecond * 1000, base);
        fClock.chop(kFractionDigits);
        fClockSecond = second;
        fClockBase = base;
    }
    out += fClock;
    AppendNumber(out, quint64(us - second * TimeUnits::kUsPerSecond), kFractionDigits, QLatin1Char('0'));
}
