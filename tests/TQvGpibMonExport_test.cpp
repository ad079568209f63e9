// Payload extraction (received text, received bytes, last block) and the export files.
#include "capture/TQvGpibMon_v001.h"
#include "platform/TFileError.h"
#include "support/TCaptureRecords.h"
#include "support/TTempDir.h"

#include <gtest/gtest.h>

namespace {

// Feeds hand-built records to a TQvGpibMon store and checks what comes out, first in memory and
// then in exported files. ExeFormAsc and ExeLastBlock both leave their lines in SL and ExeFormBin
// leaves its bytes in BinData, so a result must be checked before the next extraction overwrites
// it. The Save methods put the same results into a temporary folder, where they are read back and
// compared byte for byte.
struct TExtractCase {
    const char* fName;
    std::vector<TRecordSpec> fRecords;
    QStringList fAsc;
    QStringList fLastBlock;
    QByteArray fBin;
};

TEST(TQvGpibMonExtract, TextBytesAndLastBlock)
{
    // Text is gathered until a closing record ends the line, while bytes run on through every
    // received record. That is why {12, "x\r"}, {10, "\n"} differ: the text line "x\r" is already
    // closed and the lone "\n" is too short for a mode 10 line, yet the collected bytes end in CR
    // LF, so both go and "x" is left. Mode 10 removes only a full CR LF, mode 11 only an LF.
    // Command and sent records discard pending text but not bytes, and their own bytes appear in
    // no result.
    const TExtractCase cases[] = {
        {"example",
         {{3, "AB"}, {1, "\x3f"}, {10, "X"}, {11, "Q\n"}, {2, ""}, {12, "Z"}, {3, "tail"}},
         {"Q", "Z"},
         {"Q", "Z"},
         "ABXQZtail"},
        {"CR LF alone is an empty line", {{10, "\r\n"}}, {""}, {""}, ""},
        {"LF alone is an empty line", {{11, "\n"}}, {""}, {""}, ""},
        {"empty mode 12 and 2 give no line", {{12, ""}, {2, ""}}, {}, {}, ""},
        {"mode 10 of one byte: no line, byte kept", {{10, "X"}}, {}, {}, "X"},
        {"mode 10 ending in LF alone keeps it", {{10, "AB\n"}}, {"AB\n"}, {"AB\n"}, "AB\n"},
        {"mode 11 ending in CR LF keeps the CR", {{11, "AB\r\n"}}, {"AB\r"}, {"AB\r"}, "AB\r"},
        {"mode 11 without a final LF keeps its last byte", {{11, "AB"}}, {"AB"}, {"AB"}, "AB"},
        {"mode 11 of one byte other than LF", {{3, "AB"}, {11, "C"}}, {"ABC"}, {"ABC"}, "ABC"},
        {"block over continuation records", {{3, "HEL"}, {10, "LO\r\n"}}, {"HELLO"}, {"HELLO"}, "HELLO"},
        {"data before a command is dropped from text", {{3, "AB"}, {1, "\x3f"}, {12, "C"}}, {"C"}, {"C"}, "ABC"},
        {"data before a sent record too", {{3, "AB"}, {5, "*IDN?"}, {12, "C"}}, {"C"}, {"C"}, "ABC"},
        {"empty closing records with nothing pending",
         {{10, ""}, {11, ""}, {12, "A"}},
         {"A"},
         {"A"},
         "A"},
        {"terminators inside a block stay", {{10, "a\r\nb\r\n"}}, {"a\r\nb"}, {"a\r\nb"}, "a\r\nb"},
        {"terminator split over two records", {{3, "a\r"}, {10, "\n"}}, {"a"}, {"a"}, "a"},
        {"mode 10 terminator of bytes only in BinData",
         {{12, "x\r"}, {10, "\n"}},
         {"x\r"},
         {"x\r"},
         "x"},
        {"last block after the last command",
         {{12, "old"}, {1, "\x3f"}, {12, "new1"}, {10, "new2\r\n"}},
         {"old", "new1", "new2"},
         {"new1", "new2"},
         "oldnew1new2"},
        {"a final command empties the last block", {{12, "A"}, {1, "\x5f"}}, {"A"}, {}, "A"},
        {"a final sent record too", {{12, "A"}, {5, "x"}}, {"A"}, {}, "A"},
        {"high bytes are characters of the same code",
         {{12, QByteArray("\x00\x80\xff", 3)}},
         {QString(QChar(0)) + QChar(0x80) + QChar(0xFF)},
         {QString(QChar(0)) + QChar(0x80) + QChar(0xFF)},
         QByteArray("\x00\x80\xff", 3)},
    };
    for (const TExtractCase& c : cases) {
        TQvGpibMon store;
        AddRecords(store, c.fRecords);
        // The stale entry proves that the extraction replaces SL instead of appending to it. It is
        // put back before ExeLastBlock, which would otherwise start from the lines ExeFormAsc
        // left.
        store.SL = QStringList{"old"};
        store.ExeFormAsc();
        EXPECT_EQ(store.SL, c.fAsc) << c.fName;
        store.SL = QStringList{"old"};
        store.ExeLastBlock();
        EXPECT_EQ(store.SL, c.fLastBlock) << c.fName;
        store.BinData = "old";
        store.ExeFormBin();
        EXPECT_EQ(store.BinData, c.fBin) << c.fName;
    }
}

class TQvGpibMonExport : public TTempDirTest {
};

TEST_F(TQvGpibMonExport, TextFilesCarryOneBytePerCharacterAndCrLf)
{
    TQvGpibMon store;
    // The length is given because the second byte is NUL, where a plain C string would end.
    const QByteArray raw("A\x00\x7f\x80\xe9\xff", 6);
    AddRecords(store, {{12, raw}, {10, "Line 2\r\n"}, {1, "\x3f"}, {11, "last\n"}});
    store.SaveFormAsc(Path("out.asc"));
    EXPECT_EQ(ReadBytes("out.asc"), raw + "\r\nLine 2\r\nlast\r\n");
    store.SaveLastBlock(Path("out.blk"));
    // The command record before "last" starts a new block, so the two earlier lines are left out
    // here.
    EXPECT_EQ(ReadBytes("out.blk"), QByteArray("last\r\n"));
    store.SaveFormBin(Path("out.bin"));
    EXPECT_EQ(ReadBytes("out.bin"), raw + "Line 2last");
}

TEST_F(TQvGpibMonExport, ExportsReplaceExistingFilesAndWriteEmptyOnes)
{
    WriteBytes("out.blk", "previous content");
    WriteBytes("out.bin", "previous content");
    TQvGpibMon store;
    AddRecords(store, {{12, "A"}, {1, "\x3f"}});
    // The command is the final record, so the last block has no lines, and the save must still cut
    // the old file down to nothing.
    store.SaveLastBlock(Path("out.blk"));
    EXPECT_EQ(ReadBytes("out.blk"), QByteArray());
    // Tells an empty file from one that was removed.
    EXPECT_TRUE(QFile::exists(Path("out.blk")));

    TQvGpibMon onlyBytes;
    // The closing 0x0D stays: mode 12 ends a block without taking a terminator off.
    AddRecords(onlyBytes, {{12, QByteArray("\x00\xff\x0d", 3)}});
    onlyBytes.SaveFormBin(Path("out.bin"));
    EXPECT_EQ(ReadBytes("out.bin"), QByteArray("\x00\xff\x0d", 3));
}

TEST_F(TQvGpibMonExport, LargeByteExportIsWrittenWhole)
{
    TQvGpibMon store;
    QByteArray expected;
    // Past 1 MiB, so the file is written in several pieces.
    for (int i = 0; i < 300000; ++i) {
        // The running number makes every piece of the data different, so a lost, repeated or
        // swapped piece of the file shows up. The extra byte passes through all 256 values, CR and
        // LF included, which mode 3 must leave alone.
        const QByteArray bytes = QByteArray::number(i) + char(i & 0xFF);
        AddRecords(store, {{3, bytes}});
        expected += bytes;
    }
    // Guards the premise of the test: 1688890 digits and 300000 extra bytes make 1988890, well
    // above 1048576.
    ASSERT_GT(expected.size(), 1024 * 1024);
    store.SaveFormBin(Path("big.bin"));
    EXPECT_EQ(ReadBytes("big.bin"), expected);
}

TEST_F(TQvGpibMonExport, FailureThrowsAndKeepsTheExtraction)
{
    TQvGpibMon store;
    AddRecords(store, {{12, "A"}, {12, "B"}});
    // The folder is never created, so opening the file fails whatever rights the user has.
    const QString unwritable = Path("missing-folder/out.asc");
    EXPECT_THROW(store.SaveFormAsc(unwritable), TFileError);
    // The extraction is finished before the file is opened, so its lines remain available after
    // the exception.
    EXPECT_EQ(store.SL, (QStringList{"A", "B"}));
    EXPECT_THROW(store.SaveFormBin(unwritable), TFileError);
    EXPECT_EQ(store.BinData, "AB");
    EXPECT_THROW(store.SaveLastBlock(unwritable), TFileError);
    EXPECT_FALSE(QFile::exists(unwritable));
}

} // namespace
