// The pieces of a recording held against what arrives: whole pieces with their CRC pass; a short,
// missing, changed or surplus piece is named.
#include "import/TSigrokChunkCheck.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

TSigrokChunkCheck::TChunk Chunk(const char* name, const QByteArray& bytes)
{
    return {QLatin1String(name), quint64(bytes.size()),
            quint32(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())))};
}

TEST(TSigrokChunkCheckTest, NamesThePieceThatIsNotWhole)
{
    const QByteArray a("first piece of samples");
    const QByteArray b("second");
    const struct {
        const char* fCase;
        std::vector<QByteArray> fArriving; // in the blocks libsigrok hands over
        const char* fProblem;              // empty when whole
    } cases[] = {
        {"whole, in other blocks than the pieces", {a.left(5), a.mid(5) + b.left(2), b.mid(2)}, ""},
        {"the last piece ends early", {a, b.left(3)}, "logic-1-3 ends early"},
        {"the last piece never comes", {a}, "logic-1-3 ends early"},
        {"a changed byte", {a.left(3) + 'X' + a.mid(4), b}, "logic-1-1 does not match its CRC"},
        {"the first piece short, the next taken for its rest", {a.left(10), b + b}, "logic-1-1 does not match its CRC"},
        {"more than listed", {a, b, "!"}, "more sample data than the archive lists"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fCase);
        // An empty piece between the two is whole without a byte.
        TSigrokChunkCheck check({Chunk("logic-1-1", a), Chunk("logic-1-2", {}), Chunk("logic-1-3", b)});
        for (const QByteArray& block : c.fArriving)
            check.Feed(reinterpret_cast<const quint8*>(block.constData()), size_t(block.size()));
        QString problem;
        EXPECT_EQ(check.Whole(&problem), QByteArray(c.fProblem).isEmpty());
        EXPECT_EQ(problem, QString::fromLatin1(c.fProblem));
    }
}

} // namespace
