#include "capture/TQvGpibMon_v001_Records.h"

#include "platform/TPrefault.h"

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

size_t TQvGpibRecords::BlockOf(qint64 index) const
{
    const auto after = std::upper_bound(fBlocks.begin(), fBlocks.end(), index,
                                        [](qint64 record, const TBlock& block) { return record < block.fFirstRecord; });
    return static_cast<size_t>(after - fBlocks.begin()) - 1;
}

qint64 TQvGpibRecords::Length(qint64 index, size_t block) const
{
    const qint64 end = NextInBlock(index, block) ? fOffsets[static_cast<size_t>(index + 1)] : fBlocks[block].fUsed;
    return end - fOffsets[static_cast<size_t>(index)];
}

TQvGpibData TQvGpibRecords::At(qint64 index) const
{
    if (index < 0 || index >= Count())
        return {};
    const size_t blockIndex = BlockOf(index);
    const TBlock& block = fBlocks[blockIndex];
    const size_t length = static_cast<size_t>(Length(index, blockIndex));
    const quint8* dat = block.fBytes.get() + fOffsets[static_cast<size_t>(index)];
    return {fModes[static_cast<size_t>(index)], fTxEnb[static_cast<size_t>(index)], {dat, length},
            {dat + block.fCapacity, length}};
}

void TQvGpibRecords::Clear()
{
    fBlocks.clear();
    fBlocks.shrink_to_fit();
    fOffsets.clear();
    fOffsets.shrink_to_fit();
    fModes.clear();
    fModes.shrink_to_fit();
    fTxEnb.clear();
    fTxEnb.shrink_to_fit();
}

void TQvGpibRecords::DropFront(qint64 count)
{
    if (count <= 0)
        return;
    if (count >= Count()) {
        Clear();
        return;
    }
    // The block of the new first record stays, with the dropped records' bytes in it until it goes
    // whole; the blocks before it go now.
    const size_t keptBlock = BlockOf(count);
    fBlocks.erase(fBlocks.begin(), fBlocks.begin() + static_cast<std::ptrdiff_t>(keptBlock));
    for (TBlock& block : fBlocks)
        block.fFirstRecord -= count;
    fBlocks.front().fFirstRecord = 0;
    const auto n = static_cast<std::ptrdiff_t>(count);
    fOffsets.erase(fOffsets.begin(), fOffsets.begin() + n);
    fModes.erase(fModes.begin(), fModes.begin() + n);
    fTxEnb.erase(fTxEnb.begin(), fTxEnb.begin() + n);
}

void TQvGpibRecords::AddBlock(qint64 capacity, qint64 firstRecord)
{
    TBlock block;
    block.fBytes = std::make_unique_for_overwrite<quint8[]>(static_cast<size_t>(2 * capacity));
    // A large block is written whole soon (a run, or loading a file of millions of records).
    if (capacity >= kLargeBlockBytes)
        PrefaultForWriting(block.fBytes.get(), static_cast<size_t>(2 * capacity));
    block.fCapacity = capacity;
    block.fFirstRecord = firstRecord;
    fBlocks.push_back(std::move(block));
}

void TQvGpibRecords::Open(quint8 mode)
{
    if (fBlocks.empty())
        AddBlock(kFirstBlockBytes, Count());
    else if (fBlocks.back().fUsed > kMaxOffset)
        AddBlock(kLargeBlockBytes, Count());
    fOffsets.push_back(static_cast<quint32>(fBlocks.back().fUsed));
    fModes.push_back(mode);
    fTxEnb.push_back(false);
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
    quint32& offset = fOffsets.back();
    TBlock& old = fBlocks.back();
    const qint64 length = old.fUsed - offset;
    const qint64 needed = length + extra;
    const qint64 doubled = std::min(2 * old.fCapacity, kLargeBlockBytes);

    if (offset == 0) {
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
    AddBlock(std::max(doubled, 2 * needed), Count() - 1);
    TBlock& from = fBlocks[fBlocks.size() - 2];
    TBlock& to = fBlocks.back();
    std::memcpy(to.fBytes.get(), from.fBytes.get() + offset, static_cast<size_t>(length));
    std::memcpy(to.fBytes.get() + to.fCapacity, from.fBytes.get() + from.fCapacity + offset,
                static_cast<size_t>(length));
    to.fUsed = length;
    from.fUsed = offset;
    offset = 0;
}
