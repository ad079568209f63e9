#pragma once
// The received payload of a capture, walked record by record: every record but command and sent
// records, in order, gathered into blocks that closing records end, and the terminator each closing
// record drops. The text extractions, the byte extraction and the received-text view all read the
// capture through this walk, so where a block ends and what it loses is decided in one place.
//
//     for (TReceivedWalk walk(store); walk.NextBlock();)
//         ... walk.Block().Text(store) ...
#include "capture/TQvGpibMon_v001.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <span>

// A block kept as a line of received text: records fFirst to fLast (the closing record), whose last
// fChop bytes are the terminator that goes.
struct TReceivedBlock {
    qint64 fFirst = 0;
    qint64 fLast = 0;
    quint8 fChop = 0; // 0 to 2

    // One character per byte (U+0000 to U+00FF), the terminator removed.
    QString Text(const TQvGpibMon& mon) const;
};

class TReceivedWalk {
public:
    // Starts before record `first` with nothing collected; the store must outlive the walk and stay
    // unchanged while it walks.
    explicit TReceivedWalk(const TQvGpibMon& mon, qint64 first = 0);

    // Moves to the next received record, passing over command and sent records, each of which
    // discards the block being collected; false after the last record.
    bool Next();
    // Moves on to the next record that completes a kept block; false after the last record.
    bool NextBlock();
    // The same, collecting the block's text (Block().Text()) into `text` on the way, so that each
    // record is read once.
    bool NextBlock(QString& text);

    qint64 Index() const { return fIndex; }
    // The record moved to: a view into the store.
    const TQvGpibData& Record() const { return fRecord; }
    // Whether that record completed a block kept as a line (a closing record ending too short a
    // block keeps none), and that block with its length in bytes, terminator included.
    bool BlockEnds() const { return fBlockEnds; }
    const TReceivedBlock& Block() const { return fBlock; }
    qint64 BlockBytes() const { return fBlockBytes; }

    // How many bytes a record of kind `mode` drops from the end of `received`, the bytes received up
    // to and including its own: a final CR LF after mode 10, a final LF after mode 11, else none.
    static qsizetype Terminator(quint8 mode, QByteArrayView received);

private:
    // The last two bytes of the block that the record moved to ends (fewer when it is shorter).
    QByteArrayView BlockEnd();

    const TQvGpibMon& fMon;
    const qint64 fCount;
    qint64 fIndex;
    TQvGpibData fRecord;
    // The block being collected: its first record and its length.
    qint64 fFirst;
    qint64 fBytes = 0;
    bool fStartsBlock = false; // the record moved to is the first of its block
    char fTail[2] = {};        // BlockEnd's bytes when they lie in more than one record
    bool fBlockEnds = false;
    TReceivedBlock fBlock;
    qint64 fBlockBytes = 0;
};

// The walk runs once per record over captures of millions, so its steps are inline.

inline qsizetype TReceivedWalk::Terminator(quint8 mode, QByteArrayView received)
{
    constexpr char kCr = 13;
    constexpr char kLf = 10;
    const qsizetype n = received.size();
    if (mode == GpibMode::ClosingCrLf)
        return n >= 2 && received[n - 2] == kCr && received[n - 1] == kLf ? 2 : 0;
    if (mode == GpibMode::ClosingLf)
        return n >= 1 && received[n - 1] == kLf ? 1 : 0;
    return 0;
}

inline bool TReceivedWalk::Next()
{
    fBlockEnds = false;
    for (;;) {
        if (fIndex + 1 >= fCount) {
            fIndex = fCount;
            return false;
        }
        fRecord = fMon.Data(++fIndex);
        if (GpibMode::IsPayload(fRecord.Mode))
            break;
        fFirst = fIndex + 1;
        fBytes = 0;
    }
    fStartsBlock = fIndex == fFirst;
    fBytes += static_cast<qint64>(fRecord.Dat.size());
    if (!GpibMode::IsClosing(fRecord.Mode))
        return true; // the block goes on in the next record
    if (fBytes >= GpibMode::ShortestClosed(fRecord.Mode)) {
        fBlock = {fFirst, fIndex, static_cast<quint8>(Terminator(fRecord.Mode, BlockEnd()))};
        fBlockBytes = fBytes;
        fBlockEnds = true;
    }
    fFirst = fIndex + 1;
    fBytes = 0;
    return true;
}

inline bool TReceivedWalk::NextBlock()
{
    while (Next()) {
        if (fBlockEnds)
            return true;
    }
    return false;
}

inline bool TReceivedWalk::NextBlock(QString& text)
{
    while (Next()) {
        if (fStartsBlock)
            text.truncate(0);
        text += QLatin1StringView(reinterpret_cast<const char*>(fRecord.Dat.data()),
                                  static_cast<qsizetype>(fRecord.Dat.size()));
        if (fBlockEnds) {
            text.chop(fBlock.fChop);
            return true;
        }
    }
    return false;
}
