/*
 * Walks the list of pieces alongside the byte stream, keeping the current piece, its bytes so far
 * and a running CRC. Blocks given to Feed may split a piece or span several; CloseChunk judges
 * each piece as it fills. The first problem found stays and stops further checking. Whole gives
 * the verdict after the last Feed.
 */
#include "import/TSigrokChunkCheck.h"

#include <algorithm>
#include <utility>
#include <zlib.h>

TSigrokChunkCheck::TSigrokChunkCheck(std::vector<TChunk> chunks) : fChunks(std::move(chunks)), fCrc(crc32(0, nullptr, 0)) {}

void TSigrokChunkCheck::Feed(const quint8* data, size_t bytes)
{
    while (bytes > 0 && fProblem.isEmpty()) {
        if (fCurrent >= fChunks.size()) {
            fProblem = QStringLiteral("more sample data than the archive lists");
            return;
        }
        const TChunk& chunk = fChunks[fCurrent];
        if (chunk.fSize == 0) {
            CloseChunk();
            continue;
        }
        // zlib counts in unsigned int: at most 1 GiB at a time.
        const quint64 room = chunk.fSize - fBytesInChunk;
        // With 100 bytes missing from the piece and 250 in the block, 100 are taken here and the
        // next round starts the following piece with 150.
        const auto take = static_cast<uInt>(std::min<quint64>({room, bytes, quint64(1) << 30}));
        fCrc = crc32(fCrc, data, take);
        fBytesInChunk += take;
        data += take;
        bytes -= take;
        if (fBytesInChunk == chunk.fSize)
            CloseChunk();
    }
}

void TSigrokChunkCheck::CloseChunk()
{
    const TChunk& chunk = fChunks[fCurrent];
    if (static_cast<quint32>(fCrc) != chunk.fCrc)
        fProblem = QStringLiteral("%1 does not match its CRC").arg(chunk.fName);
    ++fCurrent;
    fBytesInChunk = 0;
    fCrc = crc32(0, nullptr, 0);
}

bool TSigrokChunkCheck::Whole(QString* problem) const
{
    QString found = fProblem;
    // Empty pieces are whole without a byte arriving.
    for (size_t next = fCurrent; found.isEmpty() && next < fChunks.size(); ++next) {
        if (fChunks[next].fSize != 0)
            found = QStringLiteral("%1 ends early").arg(fChunks[next].fName);
    }
    if (problem)
        *problem = found;
    return found.isEmpty();
}
