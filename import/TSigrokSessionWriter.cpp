#include "import/TSigrokSessionWriter.h"

#include <algorithm>

namespace {

// zlib's fastest level: the samples are long runs and short repeats that every level packs well.
constexpr int kDeflateLevel = 1;
// The format of the session: 2 is the one with the samples in pieces.
constexpr char kSessionVersion[] = "2";

QByteArray Metadata(const QStringList& channels, quint64 sampleRate, unsigned unitSize)
{
    // As GLib's key file writes it for libsigrok, in the order libsigrok sets the keys.
    QByteArray text = "[global]\nsigrok version=" PELORIX8_SIGROK_VERSION "\n\n[device 1]\n"
                      "capturefile=logic-1\n";
    text += "total probes=" + QByteArray::number(channels.size()) + '\n';
    text += "samplerate=" + TSigrokSessionWriter::RateText(sampleRate) + '\n';
    text += "total analog=0\n";
    for (qsizetype i = 0; i < channels.size(); ++i)
        text += "probe" + QByteArray::number(i + 1) + '=' + channels[i].toUtf8() + '\n';
    text += "unitsize=" + QByteArray::number(unitSize) + '\n';
    return text;
}

} // namespace

TSigrokSessionWriter::TSigrokSessionWriter(TOutputFile& out, const QStringList& channels, quint64 sampleRate)
    : fZip(out, kDeflateLevel)
{
    const auto unitSize = static_cast<unsigned>((channels.size() + 7) / 8);
    fZip.AddStored("version", kSessionVersion);
    fZip.AddDeflated("metadata", Metadata(channels, sampleRate, unitSize));
    fChunk.reserve(kChunkBytes);
}

QByteArray TSigrokSessionWriter::RateText(quint64 sampleRate)
{
    // The whole part in the largest unit that leaves it below 1000, then the remainder as a
    // fraction without its trailing zeros.
    static const char* const kPrefixes[] = {"", "k", "M", "G", "T", "P", "E"};
    quint64 divisor = 1;
    int prefix = 0;
    int digits = 0;
    while (sampleRate / divisor >= 1000) {
        divisor *= 1000;
        digits += 3;
        ++prefix;
    }
    QByteArray text = QByteArray::number(sampleRate / divisor);
    if (prefix > 0) {
        QByteArray fraction = QByteArray::number(sampleRate % divisor).rightJustified(digits, '0');
        while (fraction.endsWith('0'))
            fraction.chop(1);
        if (!fraction.isEmpty())
            text += '.' + fraction;
    }
    return text + ' ' + kPrefixes[prefix] + "Hz";
}

void TSigrokSessionWriter::Append(const quint8* data, size_t bytes)
{
    while (bytes > 0) {
        // Whole pieces go straight from the caller's memory.
        if (fChunk.empty() && bytes >= kChunkBytes) {
            WriteChunk(data, kChunkBytes);
            data += kChunkBytes;
            bytes -= kChunkBytes;
            continue;
        }
        const size_t take = std::min(bytes, kChunkBytes - fChunk.size());
        fChunk.insert(fChunk.end(), data, data + take);
        data += take;
        bytes -= take;
        if (fChunk.size() == kChunkBytes) {
            WriteChunk(fChunk.data(), fChunk.size());
            fChunk.clear();
        }
    }
}

void TSigrokSessionWriter::Finish()
{
    if (!fChunk.empty())
        WriteChunk(fChunk.data(), fChunk.size());
    fChunk.clear();
    fZip.Finish();
}

void TSigrokSessionWriter::WriteChunk(const quint8* data, size_t bytes)
{
    ++fChunks;
    fZip.AddDeflated("logic-1-" + QByteArray::number(fChunks),
                     QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(bytes)));
}
