// Arbitrary captures through the bus decoder: each record is a mode selector, a byte count and that
// many data and state bytes. Checked: every record belongs to exactly one transaction, every warning
// points into its own transaction, and every text of every row can be made.
#include "analysis/TBusAnalysis.h"
#include "analysis/TBusTable.h"
#include "analysis/TBusText.h"
#include "capture/TQvGpibMon_v001.h"

#include <cstddef>
#include <cstdint>

namespace {

// Command records most often, then every kind the decoder tells apart.
constexpr quint8 kModes[8] = {GpibMode::Command, GpibMode::Command, 3, GpibMode::Sent,
                              GpibMode::ClosingCrLf, GpibMode::ClosingLf, GpibMode::Closing, GpibMode::Closing2};

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built once: the name tables of a store cost more than an input.
    static TQvGpibMon store;
    store.Reset();
    size_t at = 0;
    while (at + 2 <= size) {
        const quint8 selector = data[at++];
        const size_t count = std::min<size_t>(data[at++] & 0x1F, (size - at) / 2);
        // A selector with bit 7 set is taken as the mode itself.
        const quint8 mode = selector & 0x80 ? selector & 0x7F : kModes[selector & 7];
        store.AddI(mode);
        for (size_t j = 0; j < count; ++j)
            store.AddJ(data[at + j], mode == GpibMode::Sent ? 0 : data[at + count + j]);
        at += 2 * count;
    }

    const TBusAnalysis bus = TBusAnalysis::Decode(store);
    const qint64 records = store.GetCountI();
    Check(bus.RecordCount() == records);
    Check((records == 0) == (bus.Count() == 0));
    qint64 next = 0;
    for (qint64 t = 0; t < bus.Count(); ++t) {
        // Transactions follow each other without a gap, each with at least one record.
        Check(bus.FirstRecord(t) == next);
        Check(bus.LastRecord(t) >= bus.FirstRecord(t));
        next = bus.LastRecord(t) + 1;
        Check(bus.TransactionOf(bus.FirstRecord(t)) == t && bus.TransactionOf(bus.LastRecord(t)) == t);
        for (const TBusNote& note : bus.Notes(t))
            Check(bus.TransactionOf(note.fRecord) == t && (bus.At(t).fWarnings & (1u << int(note.fKind))));
        const TBusTable table(store, bus);
        for (int column = 0; column < kBusColumns; ++column)
            table.Text(t, TBusColumn(column));
        BusText::Text(store, bus, t);
    }
    Check(next == records);
    const TBusTable table(store, bus);
    for (qint64 d = 0; d < table.DeviceRowCount(); ++d) {
        for (int column = 0; column < kBusDeviceColumns; ++column)
            table.DeviceText(d, TBusDeviceColumn(column));
    }
    return 0;
}
