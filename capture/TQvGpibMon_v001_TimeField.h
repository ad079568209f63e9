#pragma once
// The time of a record in a line of the system data file: one extra field after the state bytes,
// "$" and the time in nanoseconds as at least three uppercase hexadecimal digits (so that it never
// looks like a byte, which has two). A reader that counts the fields of a line takes 2N + 1 of them
// for a record of N bytes and leaves an even last one over, so the field is invisible to it. The
// first time field of a file whose times count from the start of a recording (not from 1970) is
// written with leading zeros to 17 digits, a length no time needs.
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>

namespace SysTimeField {

constexpr int kMinDigits = 3;
constexpr int kRecordingDigits = 17;

// The most characters Put writes.
constexpr int kMaxChars = 2 + kRecordingDigits;

// The two digits of every byte.
inline constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
    std::array<std::array<char, 2>, 256> pairs{};
    for (int b = 0; b < 256; ++b)
        pairs[b] = {"0123456789ABCDEF"[b >> 4], "0123456789ABCDEF"[b & 0x0F]};
    return pairs;
}();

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
    if constexpr (sizeof(TChar) == 1) {
        // The 16 digits of the whole value two at a time, then as many of the lowest as the field
        // has (only the first line of a recording has more, its leading zeros).
        if (count <= 16) {
            char digits[16];
            for (int pair = 0; pair < 8; ++pair)
                std::memcpy(digits + 2 * pair, kHexPairs[(value >> (56 - 8 * pair)) & 0xFF].data(), 2);
            std::memcpy(at, digits + 16 - count, static_cast<size_t>(count));
            return at + count;
        }
    }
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
