/*
 * Collects or searches the data bytes in a run of records, both ends included, stepping over
 * command records. A run whose last is below its first gives no bytes, or -1.
 */
#include "analysis/TBusMessage.h"

QByteArray BusMessage::Bytes(const TQvGpibMon& store, qint64 first, qint64 last, qsizetype limit)
{
    QByteArray bytes;
    for (qint64 r = first; r <= last && bytes.size() < limit; ++r) {
        const TQvGpibData rec = store.Data(r);
        if (rec.Mode == GpibMode::Command)
            continue;
        // The final record may be cut so that the total stops exactly at `limit`.
        const qsizetype take = std::min<qsizetype>(static_cast<qsizetype>(rec.Dat.size()), limit - bytes.size());
        bytes.append(reinterpret_cast<const char*>(rec.Dat.data()), take);
    }
    return bytes;
}

qint64 BusMessage::FirstDataRecord(const TQvGpibMon& store, qint64 first, qint64 last)
{
    for (qint64 r = first; r <= last; ++r) {
        if (store.Data(r).Mode != GpibMode::Command)
            return r;
    }
    return -1;
}

int BusMessage::LastSignificantByte(const TQvGpibMon& store, qint64 first, qint64 last)
{
    // Moves to the record before when one holds only blanks and line ends. A found byte is 0 to
    // 255, so -1 cannot be mistaken for one.
    for (qint64 r = last; r >= first; --r) {
        const TQvGpibData rec = store.Data(r);
        if (rec.Mode == GpibMode::Command)
            continue;
        for (size_t j = rec.Dat.size(); j-- > 0;) {
            const quint8 b = rec.Dat[j];
            if (b != ' ' && b != '\r' && b != '\n')
                return b;
        }
    }
    return -1;
}
