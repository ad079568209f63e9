// Our sigrok session writer against libsigrok's own session output (srzip): the same samples make
// an archive of the same entries in the same order holding the same bytes, the metadata and its
// sample rate wording included, the samples cut into pieces of 4 MiB however they are handed over
// (libsigrok 0.5 makes a piece of each packet it is given, later ones cut 4 MiB pieces, so it is
// given packets of 4 MiB here). libzip reads our archive with its consistency checks on.
#include "import/TGpibBusDrawer.h"
#include "import/TSigrokSessionWriter.h"
#include "platform/TOutputFile.h"
#include "support/TTempDir.h"
#include "support/sigrok/TSigrokWriter.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>
#include <zip.h>
#include <zlib.h>

namespace {

struct TEntry {
    std::string fName;
    QByteArray fBytes;
    bool operator==(const TEntry&) const = default;
};

void PrintTo(const TEntry& entry, std::ostream* out)
{
    *out << entry.fName << " (" << entry.fBytes.size() << " bytes, CRC " << std::hex
         << crc32(0, reinterpret_cast<const Bytef*>(entry.fBytes.constData()), uInt(entry.fBytes.size())) << std::dec
         << ")";
}

// The entries of the archive at `path` in the order of its directory; empty when libzip refuses it.
std::vector<TEntry> Entries(const QString& path, int flags = ZIP_RDONLY)
{
    std::vector<TEntry> entries;
    int error = 0;
    zip_t* archive = zip_open(path.toLocal8Bit().constData(), flags, &error);
    if (!archive) {
        ADD_FAILURE() << "libzip refuses " << path.toStdString() << ": error " << error;
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        EXPECT_NE(file, nullptr) << stat.name;
        if (!file)
            continue;
        // libzip checks the CRC once the entry is read to its end.
        EXPECT_EQ(zip_fread(file, bytes.data(), stat.size), zip_int64_t(stat.size)) << stat.name;
        char more;
        EXPECT_EQ(zip_fread(file, &more, 1), 0) << stat.name << ": " << zip_file_strerror(file);
        zip_fclose(file);
        entries.push_back({stat.name, bytes});
    }
    zip_discard(archive);
    return entries;
}

// Samples that change from one to the next, so a piece cut or joined at the wrong byte shows.
std::vector<quint8> Samples(size_t count)
{
    std::vector<quint8> bytes(count * 2);
    for (size_t i = 0; i < count; ++i) {
        const quint16 sample = quint16(i * 7 ^ i >> 9);
        bytes[2 * i] = quint8(sample);
        bytes[2 * i + 1] = quint8(sample >> 8);
    }
    return bytes;
}

class TSigrokSessionWriterTest : public TTempDirTest {
protected:
    // Writes `samples` at `rate` with ours, handed over in pieces of `piece` bytes, and with
    // libsigrok's, and gives both archives' entries.
    std::pair<std::vector<TEntry>, std::vector<TEntry>> WriteBoth(const std::vector<quint8>& samples, quint64 rate,
                                                                  size_t piece)
    {
        const QString ours = Path(QStringLiteral("ours.sr"));
        const QString theirs = Path(QStringLiteral("theirs.sr"));
        {
            TOutputFile out(ours, TOutputFile::TMode::Replace);
            TSigrokSessionWriter writer(out, TGpibBusDrawer::ChannelNames(), rate);
            for (size_t at = 0; at < samples.size(); at += piece)
                writer.Append(samples.data() + at, std::min(piece, samples.size() - at));
            writer.Finish();
            out.Commit();
        }
        TSigrokWriter writer(theirs, TGpibBusDrawer::ChannelNames(), rate);
        const size_t packet = TSigrokSessionWriter::kChunkBytes;
        for (size_t at = 0; at < samples.size(); at += packet)
            writer.Append(samples.data() + at, std::min(packet, samples.size() - at));
        QString error;
        EXPECT_TRUE(writer.Finish(&error)) << error.toStdString();
        return {Entries(ours, ZIP_RDONLY | ZIP_CHECKCONS), Entries(theirs)};
    }
};

TEST_F(TSigrokSessionWriterTest, SamplesOfSeveralPiecesAreCutAsLibsigrokCutsThem)
{
    // Two and a half pieces, handed over all at once, a piece at a time, and in odd pieces across
    // the cuts.
    const std::vector<quint8> samples = Samples(TSigrokSessionWriter::kChunkBytes * 5 / 4);
    for (const size_t piece :
         {samples.size(), TSigrokSessionWriter::kChunkBytes, size_t(3'000'006), size_t(2 * 1024 * 1024 + 2)}) {
        SCOPED_TRACE(piece);
        const auto [ours, theirs] = WriteBoth(samples, 200'000, piece);
        ASSERT_EQ(ours.size(), 5u);
        EXPECT_EQ(ours[4].fName, "logic-1-3");
        EXPECT_EQ(ours, theirs);
    }
}

TEST_F(TSigrokSessionWriterTest, TheMetadataNamesTheRateAsLibsigrokDoes)
{
    const std::vector<quint8> samples = Samples(100);
    for (const quint64 rate : {1ULL, 999ULL, 1000ULL, 31'500ULL, 200'000ULL, 1'000'000ULL, 1'234'567ULL,
                               2'500'000ULL, 1'000'000'000ULL}) {
        SCOPED_TRACE(rate);
        const auto [ours, theirs] = WriteBoth(samples, rate, 2);
        ASSERT_EQ(ours.size(), 3u);
        EXPECT_EQ(ours, theirs);
    }
    EXPECT_EQ(TSigrokSessionWriter::RateText(31'500), "31.5 kHz");
    EXPECT_EQ(TSigrokSessionWriter::RateText(1'234'567), "1.234567 MHz");
}

} // namespace
