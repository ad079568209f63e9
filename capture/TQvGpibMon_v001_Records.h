#pragma once
// Compact storage of capture records. A long run holds millions of records, so nothing is allocated
// per record: the data bytes and state bytes of all records sit in large blocks (data and state side
// by side in one allocation), and a record costs about five bytes more: its offset in its block, its
// mode and its flag, each in an array of its own. Each block knows its first record, so a record's
// block is found by a binary search over the few blocks, and its length follows from where the next
// record of the same block starts, or from the block's fill. Only the last record grows; when its
// block is full it moves to a fresh block (or, alone in its block, the block is enlarged), so every
// record's bytes stay contiguous and growth never copies the whole capture.
#include <QtGlobal>
#include <algorithm>
#include <deque>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

// One capture record as its readers see it: a light view into the store.
struct TQvGpibData {
    quint8 Mode = 0;                 // record kind, see GpibMode
    bool TxEnb = false;              // a command record that holds the own talk address
    std::span<const quint8> Dat;     // the bus bytes, in order
    std::span<const quint8> Cnt;     // the bus-line state byte of each, same length as Dat
};

class TQvGpibRecords {
public:
    qint64 Count() const { return static_cast<qint64>(fModes.size()); }
    // Length of record `index`; the caller guarantees 0 <= index < Count().
    qint64 Length(qint64 index) const { return Length(index, BlockOf(index)); }
    // View of record `index`; an empty view of mode 0 outside the records.
    TQvGpibData At(qint64 index) const;
    // Calls `visit(data)` with the view of each record from `from` up to `to` (bounded by the
    // records), in order: what At gives, without finding each record's block again.
    template <typename TVisit>
    void ForEach(qint64 from, qint64 to, TVisit&& visit) const;

    // Drops every record and gives the memory back.
    void Clear();
    // Drops the first `count` records (0 <= count <= Count()): blocks left without a record are
    // freed, and the records after them are numbered from 0 again.
    void DropFront(qint64 count);
    // Opens a new empty record, which becomes the last.
    void Open(quint8 mode);
    // Appends one byte pair to the last record; the caller guarantees Count() > 0.
    void Append(quint8 dat, quint8 cnt)
    {
        if (fBlocks.back().fUsed == fBlocks.back().fCapacity)
            MakeRoom(1);
        TBlock& block = fBlocks.back();
        block.fBytes[block.fUsed] = dat;
        block.fBytes[block.fCapacity + block.fUsed] = cnt;
        ++block.fUsed;
    }
    // Appends `count` byte pairs at once; the caller guarantees Count() > 0.
    void Append(const quint8* dat, const quint8* cnt, qint64 count);
    quint8 LastMode() const { return fModes.back(); }
    void SetLastTxEnb() { fTxEnb.back() = true; }

private:
    struct TBlock {
        std::unique_ptr<quint8[]> fBytes; // data bytes [0, capacity), state bytes [capacity, 2*capacity)
        qint64 fCapacity = 0;
        qint64 fUsed = 0;
        qint64 fFirstRecord = 0; // the records of a block are this one and those after it up to the next block's first
    };

    size_t BlockOf(qint64 index) const;
    // Whether the record after `index` (in `block`) starts in the same block: then its offset ends
    // this one, else the block's fill does.
    bool NextInBlock(qint64 index, size_t block) const
    {
        const qint64 next = index + 1;
        return next < Count() && (block + 1 == fBlocks.size() || next < fBlocks[block + 1].fFirstRecord);
    }
    qint64 Length(qint64 index, size_t block) const;
    void AddBlock(qint64 capacity, qint64 firstRecord);
    // Gives the last record room for at least `extra` more bytes.
    void MakeRoom(qint64 extra);

    std::vector<TBlock> fBlocks;
    // Deques grow in small pieces: no doubling reserve and no copy of millions of entries.
    std::deque<quint32> fOffsets;
    std::deque<quint8> fModes;
    std::vector<bool> fTxEnb;
};

template <typename TVisit>
void TQvGpibRecords::ForEach(qint64 from, qint64 to, TVisit&& visit) const
{
    from = std::max<qint64>(from, 0);
    to = std::min(to, Count());
    if (from >= to)
        return;
    size_t block = BlockOf(from);
    auto offset = fOffsets.begin() + static_cast<std::ptrdiff_t>(from);
    auto mode = fModes.begin() + static_cast<std::ptrdiff_t>(from);
    for (qint64 index = from; index < to; ++index, ++offset, ++mode) {
        while (block + 1 < fBlocks.size() && index >= fBlocks[block + 1].fFirstRecord)
            ++block;
        const TBlock& in = fBlocks[block];
        const qint64 end = NextInBlock(index, block) ? qint64(*std::next(offset)) : in.fUsed;
        const size_t length = static_cast<size_t>(end - *offset);
        const quint8* dat = in.fBytes.get() + *offset;
        visit(TQvGpibData{*mode, fTxEnb[static_cast<size_t>(index)], {dat, length}, {dat + in.fCapacity, length}});
    }
}
