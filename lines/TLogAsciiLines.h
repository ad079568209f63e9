#pragma once
// The received text (ExeFormAsc): one line per completed block, terminators removed, as the text
// box showed it. The raw bytes of a block may hold CRs and LFs of their own, at which the box broke
// the block into more lines; so the index holds, per block, its first and last record and how many
// terminator bytes go, and, only when some block breaks, the box line each block starts at.
#include "capture/TReceivedWalk.h"
#include "lines/TLogLines.h"

#include <vector>

class TLogAsciiLines : public TLogLines {
public:
    // Shows the records the store holds now; the store must outlive the view.
    explicit TLogAsciiLines(const TQvGpibMon& mon);

    qint64 Count() const override { return fCount; }
    QString Line(qint64 index) const override;
    void Visit(qint64 first, qint64 end, const TTake& take) const override;
    // A line is made of its block's records.
    TLineRecords RecordsIn(qint64 line) const override;
    qint64 LineWith(qint64 record) const override;

private:
    void AddBlock(const TReceivedBlock& block, qint64 bytes);
    // The text of block `index` as ExeFormAsc gives it.
    QString BlockText(qint64 index) const;
    // The block that box line `line` belongs to.
    qint64 BlockOf(qint64 line) const;
    qint64 BoxStart(qint64 block) const;
    qint64 LinesOf(qint64 block) const;
    static QString OneLine(QString text);

    const TQvGpibMon& fMon;
    std::vector<TReceivedBlock> fBlocks;
    // Box line where each block starts, kept only once some block breaks into more lines.
    bool fBreaks = false;
    std::vector<qint64> fBoxStarts;
    qint64 fCount = 0;
};
