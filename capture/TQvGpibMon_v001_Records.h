#pragma once
// Compact storage of capture records. A long run holds millions of records, so nothing is allocated
// per record: the data bytes and state bytes of all records sit in large blocks (data and state side
// by side in one allocation), and each record is a 12-byte slot (block, offset, mode, flag). Its
// length follows from where the next record of the same block starts, or from the block's fill.
// Only the last record grows; when its block is full it moves to a fresh block (or, alone in its
// block, the block is enlarged), so every record's bytes stay contiguous and growth never copies
// the whole capture.
#include <QtGlobal>
#include <deque>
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
    qint64 Count() const { return static_cast<qint64>(fSlots.size()); }
    // Length of record `index`; the caller guarantees 0 <= index < Count().
    qint64 Length(qint64 index) const;
    // View of record `index`; an empty view of mode 0 outside the records.
    TQvGpibData At(qint64 index) const;

    // Drops every record and gives the memory back.
    void Clear();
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
    quint8 LastMode() const { return fSlots.back().fMode; }
    void SetLastTxEnb() { fSlots.back().fTxEnb = true; }

private:
    struct TBlock {
        std::unique_ptr<quint8[]> fBytes; // data bytes [0, capacity), state bytes [capacity, 2*capacity)
        qint64 fCapacity = 0;
        qint64 fUsed = 0;
    };
    struct TSlot {
        quint32 fBlock;
        quint32 fOffset;
        quint8 fMode;
        bool fTxEnb;
    };

    void AddBlock(qint64 capacity);
    // Gives the last record room for at least `extra` more bytes.
    void MakeRoom(qint64 extra);

    std::vector<TBlock> fBlocks;
    // A deque grows in small pieces: no doubling reserve and no copy of millions of slots.
    std::deque<TSlot> fSlots;
};
