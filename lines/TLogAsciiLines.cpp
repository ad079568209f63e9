/*
 * Shows received blocks as lines of text, indexed once and rendered from the store when asked for.
 * The constructor walks the blocks, and AddBlock counts the lines each one gives without building
 * its text. Line and Visit find the block of a line through BlockOf, make its text and split it
 * only if it has more than one line. The count and the split by LogText::BoxLines must agree on
 * where lines break, or lines would read empty or be left out.
 */
#include "lines/TLogAsciiLines.h"

#include "capture/TQvGpibMon_v001.h"
#include "lines/TLogText.h"

#include <algorithm>

namespace {

constexpr quint8 kCr = 13;
// The text box gave a no-break space out as a plain one; the view shows what it gave.
constexpr char16_t kNoBreakSpace = 0xA0;

} // namespace

TLogAsciiLines::TLogAsciiLines(const TQvGpibMon& mon) : fMon(mon)
{
    for (TReceivedWalk walk(mon); walk.NextBlock();)
        AddBlock(walk.Block(), walk.BlockBytes());
    fBlocks.shrink_to_fit();
    fBoxStarts.shrink_to_fit();
}

void TLogAsciiLines::AddBlock(const TReceivedBlock& block, qint64 bytes)
{
    // One state serves the whole block, so a CR ending one record and an LF opening the next pass
    // through the same counter.
    TBoxBreaks breaks;
    qint64 lines = 0;
    // The terminator may be spread over several records. With records of 6 and 1 bytes and fChop
    // 2, `left` is 5, so the last byte of the first record and all of the second are skipped.
    qint64 left = bytes - block.fChop;
    for (qint64 i = block.fFirst; i <= block.fLast && left > 0; ++i) {
        const TQvGpibData rec = fMon.Data(i);
        const size_t n = std::min(rec.Dat.size(), static_cast<size_t>(left));
        for (size_t j = 0; j < n; ++j) {
            if (breaks.Take(rec.Dat[j]) == TBoxBreaks::TStep::Break)
                ++lines;
        }
        left -= static_cast<qint64>(n);
    }
    if (breaks.EndAddsLine())
        ++lines;
    // This must come before the block is added, as fBlocks.size() has to be the number of earlier
    // blocks. With blocks of 1, 1 and 3 lines, the third fills in the starts 0 and 1, then adds
    // its own start 2, and fCount becomes 5.
    if (lines != 1 && !fBreaks) {
        // The first block that breaks: every block before it was one line.
        fBreaks = true;
        fBoxStarts.reserve(fBlocks.size() + 1);
        for (qint64 k = 0; k < static_cast<qint64>(fBlocks.size()); ++k)
            fBoxStarts.push_back(k);
    }
    if (fBreaks)
        fBoxStarts.push_back(fCount);
    fBlocks.push_back(block);
    fCount += lines;
}

qint64 TLogAsciiLines::BoxStart(qint64 block) const
{
    return fBreaks ? fBoxStarts[static_cast<size_t>(block)] : block;
}

qint64 TLogAsciiLines::LinesOf(qint64 block) const
{
    const qint64 next = block + 1 < static_cast<qint64>(fBlocks.size()) ? BoxStart(block + 1) : fCount;
    return next - BoxStart(block);
}

qint64 TLogAsciiLines::BlockOf(qint64 line) const
{
    if (!fBreaks)
        return line;
    return std::upper_bound(fBoxStarts.begin(), fBoxStarts.end(), line) - fBoxStarts.begin() - 1;
}

QString TLogAsciiLines::BlockText(qint64 index) const
{
    QString text = fBlocks[static_cast<size_t>(index)].Text(fMon);
    // One character replaces one, so the line breaks counted by AddBlock stay where they were.
    text.replace(QChar(kNoBreakSpace), QLatin1Char(' '));
    return text;
}

QString TLogAsciiLines::OneLine(QString text)
{
    // A block of one line holds no line break, but for a CR at its very end, which pairs with the
    // line end after it.
    if (text.endsWith(QChar(kCr)))
        text.chop(1);
    return text;
}

QString TLogAsciiLines::Line(qint64 index) const
{
    if (index < 0 || index >= fCount)
        return {};
    const qint64 block = BlockOf(index);
    const QString text = BlockText(block);
    if (LinesOf(block) == 1)
        return OneLine(text);
    const QStringList lines = LogText::BoxLines(text);
    const qint64 sub = index - BoxStart(block);
    // An emptied store leaves fewer lines than the index counted.
    return sub < lines.size() ? lines[sub] : QString();
}

void TLogAsciiLines::Visit(qint64 first, qint64 end, const TTake& take) const
{
    if (!ClampRange(first, end))
        return;
    qint64 index = first;
    // Each block's text is made once for all its visited lines. The range may begin in the middle
    // of a block, which is why `sub` is taken from the block's start and not from `first`.
    for (qint64 block = BlockOf(first); index < end; ++block) {
        const QString text = BlockText(block);
        const qint64 start = BoxStart(block);
        const qint64 next = start + LinesOf(block);
        if (next - start == 1) {
            // `take` gets a view into a temporary string, so it must copy any text it wants to
            // keep.
            if (!take(index++, OneLine(text)))
                return;
            continue;
        }
        const QStringList lines = LogText::BoxLines(text);
        for (; index < std::min(next, end); ++index) {
            const qint64 sub = index - start;
            if (!take(index, sub < lines.size() ? QStringView(lines[sub]) : QStringView()))
                return;
        }
    }
}

TLineRecords TLogAsciiLines::RecordsIn(qint64 line) const
{
    if (line < 0 || line >= fCount)
        return {};
    const TReceivedBlock& block = fBlocks[static_cast<size_t>(BlockOf(line))];
    return {block.fFirst, block.fLast};
}

qint64 TLogAsciiLines::LineWith(qint64 record) const
{
    // Blocks follow one another in record order.
    const auto at = std::lower_bound(fBlocks.begin(), fBlocks.end(), record,
                                     [](const TReceivedBlock& block, qint64 value) { return block.fLast < value; });
    // A record between two blocks gets the first line of the later one: with blocks of records 0
    // to 3 and 6 to 8, record 5 leads to the second block. Past the last block there is no line.
    const qint64 line = at == fBlocks.end() ? -1 : BoxStart(at - fBlocks.begin());
    return line < fCount ? line : -1;
}
