// The walk over the received payload: which records it visits, where each kept block starts and ends,
// how long it is and which terminator goes.
#include "capture/TReceivedWalk.h"

#include "support/TCaptureRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A kept block as "first-last -chop bytes:text", the text with CR and LF spelt out.
std::string Describe(const TQvGpibMon& store, const TReceivedWalk& walk)
{
    // The block holds record numbers and a chop count, not text, so the store it was walked in is
    // needed to read it. BlockBytes() still counts the terminator: "AB\r\n" in mode 10 reads "0-0
    // -2 4:AB", four bytes received and two of them chopped.
    const TReceivedBlock& block = walk.Block();
    QString text = block.Text(store);
    text.replace(QLatin1Char('\r'), QLatin1String("<CR>")).replace(QLatin1Char('\n'), QLatin1String("<LF>"));
    return std::to_string(block.fFirst) + "-" + std::to_string(block.fLast) + " -" + std::to_string(block.fChop) + " "
           + std::to_string(walk.BlockBytes()) + ":" + text.toStdString();
}

// fFirst comes last with a default, so a case can leave it out; just the last one sets it, to 2,
// and so never visits the record "old".
struct TWalkCase {
    const char* fName;
    std::vector<TRecordSpec> fRecords;
    std::vector<qint64> fVisited;     // the records Next() moves to
    std::vector<std::string> fBlocks; // the kept blocks, as Describe gives them
    qint64 fFirst = 0;                // where the walk starts
};

TEST(TReceivedWalk, VisitsTheReceivedRecordsAndKeepsTheirBlocks)
{
    // fVisited and fBlocks differ on purpose: a closing record is visited even when it yields no
    // block. In mode 10 a lone "X" is too short and gives none, while "\r\n" gives an empty block
    // of 2 bytes. Collected bytes join up to the closing record, so "a\r" and "\n" make 3 bytes,
    // and the terminator is found across the record boundary.
    const TWalkCase cases[] = {
        {"ended by EOI: nothing goes", {{GpibMode::Closing, "A\r\n"}, {GpibMode::Closing2, "B\n"}}, {0, 1},
         {"0-0 -0 3:A<CR><LF>", "1-1 -0 2:B<LF>"}},
        {"ended by CR LF", {{GpibMode::ClosingCrLf, "AB\r\n"}}, {0}, {"0-0 -2 4:AB"}},
        {"ended by LF, the CR before it stays", {{GpibMode::ClosingLf, "AB\r\n"}}, {0}, {"0-0 -1 4:AB<CR>"}},
        {"mode 10 without CR LF at its end", {{GpibMode::ClosingCrLf, "A\nB\n"}}, {0}, {"0-0 -0 4:A<LF>B<LF>"}},
        {"mode 11 without LF at its end", {{GpibMode::ClosingLf, "AB"}}, {0}, {"0-0 -0 2:AB"}},
        {"CR LF alone is an empty block", {{GpibMode::ClosingCrLf, "\r\n"}}, {0}, {"0-0 -2 2:"}},
        {"terminator split across records", {{3, "a\r"}, {GpibMode::ClosingCrLf, "\n"}}, {0, 1}, {"0-1 -2 3:a"}},
        {"a CR in one record, an empty one, the LF in the next",
         {{3, "ab\r"}, {3, ""}, {GpibMode::ClosingCrLf, "\n"}}, {0, 1, 2}, {"0-2 -2 4:ab"}},
        {"block over continuations of one byte each",
         {{3, "H"}, {3, "I"}, {3, "\r"}, {GpibMode::ClosingCrLf, "\n"}}, {0, 1, 2, 3}, {"0-3 -2 4:HI"}},
        {"too short for mode 10: no block", {{GpibMode::ClosingCrLf, "X"}, {GpibMode::Closing, "Y"}}, {0, 1},
         {"1-1 -0 1:Y"}},
        {"closing records with nothing collected",
         {{GpibMode::ClosingCrLf, ""}, {GpibMode::ClosingLf, ""}, {GpibMode::Closing, ""}, {GpibMode::Closing2, ""}},
         {0, 1, 2, 3}, {}},
        {"the CR of the block before does not pair with this one's LF",
         {{GpibMode::Closing, "a\r"}, {GpibMode::ClosingCrLf, "\n"}, {GpibMode::ClosingLf, "\n"}}, {0, 1, 2},
         {"0-0 -0 2:a<CR>", "2-2 -1 1:"}},
        {"command and sent records are passed over and discard what was collected",
         {{3, "AB"}, {GpibMode::Command, "\x3f"}, {3, "C\r"}, {GpibMode::Sent, "x"}, {GpibMode::ClosingCrLf, "D\r\n"}},
         {0, 2, 4}, {"4-4 -2 3:D"}},
        {"a block no closing record ends", {{GpibMode::Closing, "A"}, {3, "tail"}}, {0, 1}, {"0-0 -0 1:A"}},
        {"only commands", {{GpibMode::Command, "\x3f"}, {GpibMode::Command, "\x5f"}}, {}, {}},
        {"from a record on",
         {{GpibMode::Closing, "old"}, {GpibMode::Command, "\x3f"}, {GpibMode::Closing, "new"}}, {2}, {"2-2 -0 3:new"}, 2},
    };
    for (const TWalkCase& c : cases) {
        SCOPED_TRACE(c.fName);
        TQvGpibMon store;
        AddRecords(store, c.fRecords);
        std::vector<qint64> visited;
        std::vector<std::string> blocks;
        // The walk starts ahead of fFirst: Next() has to return true before Index(), Record() or
        // Block() is asked.
        TReceivedWalk walk(store, c.fFirst);
        while (walk.Next()) {
            visited.push_back(walk.Index());
            // Addresses are compared, not contents, so a walk that deep-copied the bytes would
            // fail here even with equal text.
            EXPECT_EQ(walk.Record().Dat.data(), store.Data(walk.Index()).Dat.data());
            if (walk.BlockEnds())
                blocks.push_back(Describe(store, walk));
        }
        // A walk that has ended stays ended when asked again.
        EXPECT_FALSE(walk.Next());
        EXPECT_EQ(visited, c.fVisited);
        EXPECT_EQ(blocks, c.fBlocks);

        // NextBlock goes from kept block to kept block, with or without collecting the text.
        std::vector<std::string> kept;
        // No step expression is needed, since NextBlock() itself advances past records that end no
        // kept block.
        for (TReceivedWalk blockWalk(store, c.fFirst); blockWalk.NextBlock();)
            kept.push_back(Describe(store, blockWalk));
        EXPECT_EQ(kept, c.fBlocks);
        std::vector<std::string> collected;
        // The text starts out filled to show that NextBlock(text) replaces it; if it appended, the
        // first block would begin with "left over".
        QString text = QStringLiteral("left over");
        for (TReceivedWalk textWalk(store, c.fFirst); textWalk.NextBlock(text);) {
            EXPECT_EQ(text.toStdString(), textWalk.Block().Text(store).toStdString());
            collected.push_back(Describe(store, textWalk));
        }
        EXPECT_EQ(collected, c.fBlocks);
    }
}

TEST(TReceivedWalk, TerminatorOfEachKindAtTheEndOfWhatWasReceived)
{
    // A terminator counts only at the very end, so "\r\nA" gives 0. Mode 10 needs the pair and
    // gives 0 for "A\n"; mode 11 takes just the LF, so "A\r\n" gives 1 and the CR stays. The other
    // modes listed give 0 whatever the bytes.
    const struct {
        quint8 fMode;
        const char* fReceived;
        qsizetype fTerminator;
    } cases[] = {
        {GpibMode::ClosingCrLf, "A\r\n", 2}, {GpibMode::ClosingCrLf, "\r\n", 2}, {GpibMode::ClosingCrLf, "A\n", 0},
        {GpibMode::ClosingCrLf, "\r\nA", 0}, {GpibMode::ClosingCrLf, "", 0},     {GpibMode::ClosingLf, "A\r\n", 1},
        {GpibMode::ClosingLf, "\n", 1},      {GpibMode::ClosingLf, "\nA", 0},    {GpibMode::ClosingLf, "", 0},
        {GpibMode::Closing, "A\r\n", 0},     {GpibMode::Closing2, "A\n", 0},     {3, "A\r\n", 0},
    };
    // The mode is cast because a quint8 would print as a character, and the bytes are shown in hex
    // because CR and LF would break up the message.
    for (const auto& c : cases)
        EXPECT_EQ(TReceivedWalk::Terminator(c.fMode, c.fReceived), c.fTerminator)
            << int(c.fMode) << " '" << QByteArray(c.fReceived).toHex(' ').constData() << "'";
}

} // namespace
