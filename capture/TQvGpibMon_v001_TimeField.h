#pragma once
// The time of a record in a line of the system data file: one extra field after the state bytes,
// "$" and the time in nanoseconds as at least three uppercase hexadecimal digits (so that it never
// looks like a byte, which has two). A reader that counts the fields of a line takes 2N + 1 of them
// for a record of N bytes and leaves an even last one over, so the field is invisible to it. The
// first time field of a file whose times count from the start of a recording (not from 1970) is
// written with leading zeros to 17 digits, a length no time needs.
#include "capture/THexDigits.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

namespace SysTimeField {

constexpr int kMinDigits = 3;
constexpr int kRecordingDigits = 17;

// The most characters Put writes.
constexpr int kMaxChars = 2 + kRecordingDigits;

// Writes " $" and the digits of `ns` (0 or more) at `at`, with leading zeros to 3 digits, or to 17
// when `recordingMark`, and returns the position after them (at most kMaxChars on). Written into
// the line's own buffer (QChar or char): a journal writes one for every record of a run.
template <typename TChar>
TChar* Put(TChar* at, qint64 ns, bool recordingMark)
{
    // A hexadecimal digit for every 4 bits up to the highest set one.
    quint64 value = quint64(ns);
    const int count = std::max((67 - std::countl_zero(value | 1)) / 4, recordingMark ? kRecordingDigits : kMinDigits);
    *at++ = TChar(u' ');
    *at++ = TChar(u'$');
#if defined(__SSE2__)
    if constexpr (sizeof(TChar) == 1) {
        // The 16 digits of the whole value at once; the field takes the lowest of them (only the
        // first line of a recording has more, its leading zeros). Sixteen characters are copied
        // whatever the count: the line has room for them and goes on over the rest.
        if (count <= 16) {
            char window[48] = {};
            const __m128i bytes = _mm_cvtsi64_si128(static_cast<long long>(__builtin_bswap64(value)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(window + 16), HexDigits(bytes));
            std::memcpy(at, window + 32 - count, 16);
            return at + count;
        }
    }
#endif
    // The digits from the lowest up, written from the end of the field.
    for (int i = count - 1; i >= 0; --i) {
        at[i] = TChar(u"0123456789ABCDEF"[value & 0x0F]);
        value >>= 4;
    }
    return at + count;
}

struct TTime {
    qint64 fNs = 0;
    bool fRecordingMark = false; // written to 17 digits
};

// The time in `field` when it is "$" and 3 to 17 hexadecimal digits worth at most 2^63 - 1;
// nothing for any other field.
std::optional<TTime> Parse(QByteArrayView field);

} // namespace SysTimeField
