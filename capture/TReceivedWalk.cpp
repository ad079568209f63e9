/*
 * Turns the blocks found by the walk's inline steps into text, and fetches the last bytes of a
 * block for Next to match against its terminator.
 */
#include "capture/TReceivedWalk.h"

#include "capture/TQvGpibMon_v001.h"

#include <algorithm>

namespace {

QLatin1StringView Latin1(std::span<const quint8> bytes)
{
    return QLatin1StringView(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

} // namespace

QString TReceivedBlock::Text(const TQvGpibMon& mon) const
{
    QString text;
    for (qint64 i = fFirst; i <= fLast; ++i)
        text += Latin1(mon.Data(i).Dat);
    text.chop(fChop);
    return text;
}

TReceivedWalk::TReceivedWalk(const TQvGpibMon& mon, qint64 first)
    : fMon(mon), fCount(mon.GetCountI()), fIndex(first - 1), fFirst(first)
{
}

QByteArrayView TReceivedWalk::BlockEnd()
{
    const std::span<const quint8> dat = fRecord.Dat;
    const qsizetype wanted = std::min<qint64>(fBytes, 2);
    if (static_cast<qsizetype>(dat.size()) >= wanted)
        return QByteArrayView(dat.data() + dat.size() - wanted, wanted);
    // A terminator split over records: its first byte is in a record before this one.
    qsizetype found = 0;
    // Needs no lower bound on i: fBytes counts the block's bytes up to fIndex, so `wanted` of them
    // turn up before its first record is passed. Filled from the back: LF goes to fTail[1], then
    // CR from an earlier record to fTail[0].
    for (qint64 i = fIndex; found < wanted; --i) {
        const std::span<const quint8> bytes = fMon.Data(i).Dat;
        for (size_t j = bytes.size(); j-- > 0 && found < wanted;)
            fTail[1 - found++] = static_cast<char>(bytes[j]);
    }
    return QByteArrayView(fTail + 2 - wanted, wanted);
}
