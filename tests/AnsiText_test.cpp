/*
 * Checks CP932 text handling at two levels: AnsiText::Encode and Decode on strings in memory, then
 * TAnsiTextReader and TAnsiTextWriter on real files in a temporary directory. The reader is driven
 * by two routes, ReadLine and ReadLineBlock, which must arrive at the same lines, and FirstByte is
 * checked as a look ahead that changes neither. The writer tests compare the raw bytes on disk,
 * because a Replace writer touches its target only when Commit runs. File failures are expected as
 * TFileError with the path and the system's message.
 */
#include "platform/TAnsiText.h"
#include "platform/TFileError.h"
#include "support/TFileSizeLimit.h"
#include "support/TTempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(AnsiTextEncoding, MapsCharactersToCp932)
{
    // U+00A5 and U+203E are written as the single bytes 5C and 7E, while a character without a
    // CP932 code becomes one '?'. The emoji takes two UTF-16 units and must still give one '?',
    // not two.
    struct Case {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("abc 123"), QByteArray("abc 123")},
        {QString::fromUtf8("日本"), QByteArray("\x93\xfa\x96\x7b")},
        {QString::fromUtf8("半角ｱ"), QByteArray("\x94\xbc\x8a\x70\xb1")},
        {QString(QChar(0x00A5)) + QChar(0x203E), QByteArray("\x5c\x7e")},
        {QString::fromUtf8("é€x"), QByteArray("??x")},
        {QString::fromUtf8("😀"), QByteArray("?")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AnsiText::Encode(c.text), c.bytes) << c.text.toStdString();
        // The way back is tested only where nothing was lost: a '?' no longer tells which
        // character it replaced, and the yen sign shares 0x5C with the backslash.
        if (!c.bytes.contains('?') && !c.bytes.contains('\x5c')) {
            EXPECT_EQ(AnsiText::Decode(c.bytes), c.text) << c.text.toStdString();
        }
    }
}

// The converter stands U+001A in for what it cannot decode, and the settings file ends at 0x1A:
// one stray byte in a macro line used to cut the settings file at the next start.
TEST(AnsiTextEncoding, UndecodableBytesBecomeReplacementCharactersWrittenAsQuestionMarks)
{
    const QChar r = QChar::ReplacementCharacter;
    // A bad lead byte must not swallow its neighbour: 81 20 78 gives one replacement character and
    // then " x". Decoding also has to find its place again, so FF between two good pairs costs one
    // character and leaves both kanji intact.
    struct Case {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"\x81", QString(r)},                               // a lead byte at the end
        {"a\x81", QStringLiteral("a") + r},
        {"\xff\xfe", QString(r) + r},                       // bytes that are no character
        {"\x80\xa0\xfd", QString(3, r)},
        {"\x85\x40", QString(r)},                           // a pair that is no character
        {"\x81\x20x", QString(r) + QStringLiteral(" x")},  // a lead byte without its second byte
        {"\x93\xfa\xff\x96\x7b", QString::fromUtf8("日") + r + QString::fromUtf8("本")},
        {"\x1a\xff", QString(QChar(0x1a)) + r},             // a real 0x1A stays what it is
        {"\x81\x7f", QString(r) + QChar(0x7f)},              // so does every ASCII byte
    };
    for (const Case& c : cases) {
        const QString text = AnsiText::Decode(c.bytes);
        EXPECT_EQ(text, c.text) << c.bytes.toHex().toStdString();
        // Counting 0x1A before and after the round trip shows that decoding neither brings one in
        // nor drops a real one: 1A FF holds one and must come out with one.
        EXPECT_EQ(AnsiText::Encode(text).count('\x1a'), c.bytes.count('\x1a')) << c.bytes.toHex().toStdString();
    }
    // U+FFFD has no CP932 code, so a bad byte that was read and saved again ends as '?'; its
    // original value is not restored.
    EXPECT_EQ(AnsiText::Encode(QString(r)), QByteArray("?"));
}

class AnsiTextFiles : public TTempDirTest {
protected:
    // With substituteEndsFile the reader treats 0x1A as the end of the file; without it the byte
    // is ordinary text.
    QStringList ReadAll(const QString& name, bool substituteEndsFile)
    {
        TAnsiTextReader reader(Path(name), substituteEndsFile);
        QStringList lines;
        QString line;
        while (reader.ReadLine(line))
            lines << line;
        return lines;
    }

    // The same lines through ReadLineBlock, cut by the rule of the line readers.
    QStringList ReadAllByBlocks(const QString& name, bool substituteEndsFile)
    {
        TAnsiTextReader reader(Path(name), substituteEndsFile);
        QByteArray text;
        QByteArrayView block;
        while (reader.ReadLineBlock(block)) {
            // EXPECT, not ASSERT: the fatal form returns without a value and does not compile in a
            // function that returns a list.
            EXPECT_TRUE(block.endsWith('\n')) << "a block ends inside a line";
            text += block;
        }
        // Cutting the raw bytes at LF is sound before decoding because the second byte of a CP932
        // pair is 0x40 or higher. Split yields one more piece than there are LFs, so the last one
        // is dropped; for an empty file that leaves no lines at all.
        QList<QByteArray> pieces = text.split('\n');
        pieces.removeLast(); // after the last LF
        QStringList lines;
        for (QByteArray& piece : pieces)
            lines << AnsiText::Decode(piece.replace("\r", ""));
        return lines;
    }
};

TEST_F(AnsiTextFiles, SplitsLinesAtLfAndDropsLoneCr)
{
    // An empty file has no lines, but a single CR makes one empty line. Text before 0x1A counts as
    // a line even without its LF, whereas 0x1A right after an LF adds none. The literals are
    // broken after \x1a because a following 'b' or 'c' would be read as another hex digit.
    struct Case {
        QByteArray bytes;
        bool substituteEndsFile;
        QStringList lines;
    } cases[] = {
        {"", false, {}},
        {"a\r\nb\r\n", false, {"a", "b"}},
        {"a\nb", false, {"a", "b"}},
        {"a\rb\r\n\r\n", false, {"ab", ""}},
        {"\r", false, {""}},
        {"a\r\nb\x1a" "c\r\nd\r\n", true, {"a", "b"}},
        {"a\r\n\x1a" "c\r\n", true, {"a"}},
        {"a\x1a" "b\r\n", false, {QString("a") + QChar(0x1a) + "b"}},
        {"\x93\xfa\r\n", false, {QString::fromUtf8("日")}},
    };
    for (const Case& c : cases) {
        WriteBytes("in.txt", c.bytes);
        EXPECT_EQ(ReadAll("in.txt", c.substituteEndsFile), c.lines) << c.bytes.toHex().toStdString();
        EXPECT_EQ(ReadAllByBlocks("in.txt", c.substituteEndsFile), c.lines) << c.bytes.toHex().toStdString();
    }
}

TEST_F(AnsiTextFiles, FirstByteSkipsCrsAndLeavesTheLinesAsTheyAre)
{
    // Only CRs are skipped, so an LF is itself an answer, and -1 means that nothing is left before
    // the end or an effective 0x1A. The byte comes back unsigned: 0x93 is 147, which cannot be
    // confused with -1.
    struct Case {
        QByteArray bytes;
        bool substituteEndsFile;
        int first;
    } cases[] = {
        {"", false, -1},
        {"$01\r\n", false, '$'},
        {"\r\r$01\r\n", false, '$'},
        {"\r\n$01\r\n", false, '\n'},
        {"\r", false, -1},
        {"\x93\xfa", false, 0x93},
        {"\x1a$", true, -1},
        {"\r\x1a$", true, -1},
        {"\x1a$", false, 0x1a},
        {QByteArray(600 * 1024, '\r') + "$", false, '$'},
        {QByteArray(600 * 1024, '\r') + "\n", false, '\n'},
    };
    for (const Case& c : cases) {
        WriteBytes("in.txt", c.bytes);
        // A separate reader that never calls FirstByte supplies the lines that must still come out
        // after the look ahead.
        const QStringList lines = ReadAll("in.txt", c.substituteEndsFile);
        TAnsiTextReader reader(Path("in.txt"), c.substituteEndsFile);
        EXPECT_EQ(reader.FirstByte(), c.first) << c.bytes.left(20).toHex().toStdString();
        QStringList after;
        QString line;
        while (reader.ReadLine(line))
            after << line;
        EXPECT_EQ(after, lines) << c.bytes.left(20).toHex().toStdString();
    }
}

// Lines of every length, many of them across the pieces the reader reads the file in.
TEST_F(AnsiTextFiles, LinesAcrossReadPiecesComeWhole)
{
    QByteArray bytes;
    QStringList expected;
    // The lengths jump about below 70000: 0, 7919, 15838, and at i = 9 the product 71271 wraps to
    // 1271. The letter changes from line to line, so a piece joined to the wrong line shows up,
    // and every third line ends in a bare LF.
    for (int i = 0; bytes.size() < 3 * 1024 * 1024; ++i) {
        const QByteArray line(i * 7919 % 70000, char('a' + i % 26));
        expected << QString::fromLatin1(line);
        bytes += line + (i % 3 == 0 ? "\n" : "\r\n");
    }
    // The final line has no LF; both routes must still deliver it.
    bytes += "last";
    expected << "last";
    WriteBytes("pieces.txt", bytes);
    EXPECT_EQ(ReadAll("pieces.txt", false), expected);
    EXPECT_EQ(ReadAllByBlocks("pieces.txt", false), expected);
}

TEST_F(AnsiTextFiles, ReadsLinesOfMegabytes)
{
    const QByteArray longLine(3 * 1024 * 1024, 'x');
    WriteBytes("long.txt", longLine + "\r\nend");
    const QStringList lines = ReadAll("long.txt", false);
    // ASSERT stops here on a wrong count, since the next lines index into the list.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), longLine.size());
    EXPECT_EQ(lines[1], "end");
}

TEST_F(AnsiTextFiles, InvalidSequencesDoNotStopReading)
{
    // The lead byte 81 stands directly before CR LF and must not take the CR as its second byte
    // and so upset the line end. Three lines have to arrive, the last one undamaged.
    WriteBytes("bad.txt", QByteArray("\x81\r\n\xff\xfe\r\nok\r\n"));
    const QStringList lines = ReadAll("bad.txt", false);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2], "ok");
}

TEST_F(AnsiTextFiles, WritesCrLfAndReplacesOnlyOnCommit)
{
    {
        TAnsiTextWriter writer(Path("out.txt"), TAnsiTextWriter::TMode::Replace);
        writer.WriteLine(QString::fromUtf8("日本"));
        writer.WriteLine(u"");
        writer.Commit();
    }
    EXPECT_EQ(ReadBytes("out.txt"), QByteArray("\x93\xfa\x96\x7b\r\n\r\n"));
    {
        // This writer is destroyed without Commit, so "half" must vanish and the earlier content
        // stay.
        TAnsiTextWriter writer(Path("out.txt"), TAnsiTextWriter::TMode::Replace);
        writer.WriteLine(u"half");
    }
    EXPECT_EQ(ReadBytes("out.txt"), QByteArray("\x93\xfa\x96\x7b\r\n\r\n"));
    {
        TAnsiTextWriter writer(Path("out.txt"), TAnsiTextWriter::TMode::Append);
        writer.WriteLine(u"more");
        writer.Commit();
    }
    EXPECT_EQ(ReadBytes("out.txt"), QByteArray("\x93\xfa\x96\x7b\r\n\r\nmore\r\n"));
}

TEST_F(AnsiTextFiles, ByteCodingKeepsEveryByteValue)
{
    QString text;
    for (int c = 1; c < 256; ++c)
        text += QChar(c);
    {
        // With TTextCoding::Bytes each character from 1 to 255 goes out as the byte of the same
        // value, past the CP932 conversion. Write adds no line end, so the file is exactly these
        // 255 bytes.
        TAnsiTextWriter writer(Path("bytes.txt"), TAnsiTextWriter::TMode::Replace, TTextCoding::Bytes);
        writer.Write(text);
        writer.Commit();
    }
    EXPECT_EQ(ReadBytes("bytes.txt"), text.toLatin1());
}

// A replaced file whose text sits whole in the write buffer meets the full disk only when the buffer
// goes out at commit. That failure must reach the caller, and the previous file must stay as it was
// (not be replaced by a cut one).
TEST_F(AnsiTextFiles, ReplaceThatFailsOnlyAtTheFinalFlushKeepsThePreviousFile)
{
    const QByteArray previous("previous\r\n");
    WriteBytes("out.txt", previous);
    // The limit comes after the previous file is written, as it would stop that write too. It is
    // declared outside the try block and therefore still holds while the writer is destroyed.
    TFileSizeLimit limit(0);
    ASSERT_TRUE(limit.Active()) << limit.Error().toStdString();
    try {
        TAnsiTextWriter writer(Path("out.txt"), TAnsiTextWriter::TMode::Replace);
        // Twenty lines come to roughly a thousand bytes, so no WriteLine has to flush and the
        // error is left for Commit.
        for (int i = 0; i < 20; ++i)
            writer.WriteLine(QStringLiteral("line %1 of a text far shorter than the write buffer").arg(i));
        writer.Commit();
        ADD_FAILURE() << "a file that could not be written was reported as written";
    } catch (const TFileError& error) {
        EXPECT_TRUE(error.Text().contains("File too large")) << error.Text().toStdString();
        EXPECT_TRUE(error.Text().contains(Path("out.txt"))) << error.Text().toStdString();
    }
    limit.Lift();
    EXPECT_EQ(ReadBytes("out.txt"), previous);
    // Hidden files are listed as well, so a temporary file left behind by the failed replacement
    // would be noticed.
    EXPECT_EQ(QDir(fDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.txt"});
}

TEST_F(AnsiTextFiles, FailuresThrowWithTheSystemText)
{
    EXPECT_THROW(TAnsiTextReader(Path("missing.txt")), TFileError);
    EXPECT_THROW(TAnsiTextWriter(Path("no/such/dir/x.txt"), TAnsiTextWriter::TMode::Replace), TFileError);
    // Append needs an existing file: it throws instead of creating one.
    EXPECT_THROW(TAnsiTextWriter(Path("missing.txt"), TAnsiTextWriter::TMode::Append), TFileError);
    try {
        // /dev/full opens normally and refuses writes for lack of space. Whether WriteLine or
        // Commit raises the error does not matter here, only that it names the path.
        TAnsiTextWriter writer("/dev/full", TAnsiTextWriter::TMode::Append);
        writer.WriteLine(QString(70000, QChar('x')));
        writer.Commit();
        FAIL() << "writing to a full device succeeded";
    } catch (const TFileError& error) {
        EXPECT_TRUE(error.Text().contains("/dev/full")) << error.Text().toStdString();
    }
}

} // namespace
