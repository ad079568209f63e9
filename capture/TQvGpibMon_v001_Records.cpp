#include "capture/TQvGpibMon_v001_Records.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Blocks start small (a short capture stays small) and double up to 1 MiB per side, so a large
// capture wastes at most about one block of slack.
constexpr qint64 kFirstBlockBytes = 4 * 1024;
constexpr qint64 kLargeBlockBytes = 1024 * 1024;
// A record's offset is kept in 32 bits; a block filled beyond that takes no further record.
constexpr qint64 kMaxOffset = std::numeric_limits<quint32>::max();

} // namespace

qint64 TQvGpibRecords::Length(qint64 index) const
{
    const TSlot& slot = fSlots[static_cast<size_t>(index)];
    if (index + 1 < Count()) {
        const TSlot& next = fSlots[static_cast<size_t>(index + 1)];
        if (next.fBlock == slot.fBlock)
            return static_cast<qint64>(next.fOffset) - slot.fOffset;
    }
    return fBlocks[slot.fBlock].fUsed - slot.fOffset;
}

TQvGpibData TQvGpibRecords::At(qint64 index) const
{
    if (index < 0 || index >= Count())
        return {};
    const TSlot& slot = fSlots[static_cast<size_t>(index)];
    const TBlock& block = fBlocks[slot.fBlock];
    const size_t length = static_cast<size_t>(Length(index));
    const quint8* dat = block.fBytes.get() + slot.fOffset;
    return {slot.fMode, slot.fTxEnb, {dat, length}, {dat + block.fCapacity, length}};
}

void TQvGpibRecords::Clear()
{
    fBlocks.clear();
    fBlocks.shrink_to_fit();
    fSlots.clear();
    fSlots.shrink_to_fit();
}

void TQvGpibRecords::AddBlock(qint64 capacity)
{
    TBlock block;
    block.fBytes = std::make_unique_for_overwrite<quint8[]>(static_cast<size_t>(2 * capacity));
    block.fCapacity = capacity;
    fBlocks.push_back(std::move(block));
}

void TQvGpibRecords::Open(quint8 mode)
{
    if (fBlocks.empty())
        AddBlock(kFirstBlockBytes);
    else if (fBlocks.back().fUsed > kMaxOffset)
        AddBlock(kLargeBlockBytes);
    const TBlock& block = fBlocks.back();
    fSlots.push_back({static_cast<quint32>(fBlocks.size() - 1), static_cast<quint32>(block.fUsed), mode, false});
}

void TQvGpibRecords::Append(const quint8* dat, const quint8* cnt, qint64 count)
{
    if (count == 0)
        return;
    if (fBlocks.back().fCapacity - fBlocks.back().fUsed < count)
        MakeRoom(count);
    TBlock& block = fBlocks.back();
    std::memcpy(block.fBytes.get() + block.fUsed, dat, static_cast<size_t>(count));
    std::memcpy(block.fBytes.get() + block.fCapacity + block.fUsed, cnt, static_cast<size_t>(count));
    block.fUsed += count;
}

void TQvGpibRecords::MakeRoom(qint64 extra)
{
    TSlot& slot = fSlots.back();
    TBlock& old = fBlocks.back();
    const qint64 length = old.fUsed - slot.fOffset;
    const qint64 needed = length + extra;
    const qint64 doubled = std::min(2 * old.fCapacity, kLargeBlockBytes);

    if (slot.fOffset == 0) {
        // The record fills its block alone (empty records before it share offset 0): enlarge the
        // block in place, geometrically once it is past the large size.
        const qint64 grown = old.fCapacity < kLargeBlockBytes ? doubled : old.fCapacity + old.fCapacity / 2;
        const qint64 capacity = std::max(grown, needed);
        auto bytes = std::make_unique_for_overwrite<quint8[]>(static_cast<size_t>(2 * capacity));
        std::memcpy(bytes.get(), old.fBytes.get(), static_cast<size_t>(old.fUsed));
        std::memcpy(bytes.get() + capacity, old.fBytes.get() + old.fCapacity, static_cast<size_t>(old.fUsed));
        old.fBytes = std::move(bytes);
        old.fCapacity = capacity;
        return;
    }

    // Move the growing record to a fresh block; the records before it keep the old one.
    AddBlock(std::max(doubled, 2 * needed));
    TBlock& from = fBlocks[fBlocks.size() - 2];
    TBlock& to = fBlocks.back();
    std::memcpy(to.fBytes.get(), from.fBytes.get() + slot.fOffset, static_cast<size_t>(length));
    std::memcpy(to.fBytes.get() + to.fCapacity, from.fBytes.get() + from.fCapacity + slot.fOffset,
                static_cast<size_t>(length));
    to.fUsed = length;
    from.fUsed = slot.fOffset;
    slot.fBlock = static_cast<quint32>(fBlocks.size() - 1);
    slot.fOffset = 0;
}
