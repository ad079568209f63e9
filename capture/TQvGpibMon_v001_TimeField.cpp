/*
 * Reads a record's time back from the text that Put writes, checking the length first and then
 * gathering the digits from the highest down.
 */
#include "capture/TQvGpibMon_v001_TimeField.h"

#include <limits>

std::optional<SysTimeField::TTime> SysTimeField::Parse(QByteArrayView field)
{
    const qsizetype digits = field.size() - 1;
    // An empty field counts as -1 digits and fails here, before field[0] is read.
    if (digits < kMinDigits || digits > kRecordingDigits || field[0] != '$')
        return std::nullopt;
    quint64 value = 0;
    for (qsizetype i = 1; i < field.size(); ++i) {
        const char c = field[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        // Past this, one more digit would not fit a signed 64-bit time.
        if (digit < 0 || value > (quint64(std::numeric_limits<qint64>::max()) >> 4))
            return std::nullopt;
        value = value << 4 | quint64(digit);
    }
    return TTime{qint64(value), digits == kRecordingDigits};
}
