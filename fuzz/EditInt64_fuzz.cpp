// The integer edit box's number rules: byte 0 picks type, sign and digit count, bytes 1-8 a value,
// the rest is text typed into the box. Any value inside the box's range must come back unchanged
// from its own text.
#include "TFuzzSupport.h"
#include "controls/QvEditInt64_v002_Number.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 9)
        return 0;
    const TQvType type = static_cast<TQvType>(data[0] % 3);
    const bool minus = data[0] & 0x04;
    const int digit = static_cast<qint8>(data[0]) >> 3; // -16 ... 15, past the limits on both sides
    qint64 value;
    std::memcpy(&value, data + 1, sizeof value);
    const QString typed = QString::fromUtf8(reinterpret_cast<const char*>(data + 9), qsizetype(size - 9));

    qint32 flg = 0;
    QvNumber::Parse(type, typed, minus, digit, flg);
    if (flg < 0 || flg > typed.size() + 2)
        __builtin_trap();
    QvNumber::ReadInt64(typed, flg);
    QvNumber::TrimControl(typed);

    const QvNumber::TRange range = QvNumber::Range(type, minus, digit);
    for (const int d : {digit, QvNumber::DigitLimit(type)}) {
        const QString text = QvNumber::Format(type, value, minus, d, flg);
        if (value < range.Min || value > range.Max || d != digit)
            continue;
        qint32 parsed = 0;
        if (flg != 0 || QvNumber::Parse(type, text, minus, digit, parsed) != value || parsed != 0)
            __builtin_trap();
    }
    // The range's own ends take the same road.
    for (const qint64 end : {range.Min, range.Max}) {
        const QString text = QvNumber::Format(type, end, minus, digit, flg);
        qint32 parsed = 0;
        if (flg != 0 || QvNumber::Parse(type, text, minus, digit, parsed) != end || parsed != 0)
            __builtin_trap();
    }
    return 0;
}
