#pragma once
// Writes a sigrok session file (.sr) of logic channels, laid out entry for entry as libsigrok's own
// session output ("srzip") lays it out, so PulseView, sigrok-cli and our import read it as one of
// theirs: a "version" entry ("2"), a "metadata" entry (an ini file of the device: sample rate,
// channel names, bytes per sample) and the samples in pieces of kChunkBytes, "logic-1-1",
// "logic-1-2", ... The pieces are deflated at zlib's fastest level and written as they fill, so
// memory stays at one piece whatever the length of the recording.
#include "import/TZipWriter.h"
#include "platform/TOutputFile.h"

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>
#include <vector>

class TSigrokSessionWriter {
public:
    // The bytes of samples in one piece of the archive, as libsigrok cuts them.
    static constexpr size_t kChunkBytes = 4 * 1024 * 1024;

    // A session into `out` of the logic channels `channels` (channel i is bit i of a sample),
    // `sampleRate` samples per second. A write failure throws TFileError (from `out`).
    TSigrokSessionWriter(TOutputFile& out, const QStringList& channels, quint64 sampleRate);

    // Appends whole samples (`bytes` a multiple of the bytes of a sample, one per eight channels).
    void Append(const quint8* data, size_t bytes);
    // Writes the last piece and the archive's directory; `out` still needs its Commit.
    void Finish();

    // A sample rate as libsigrok writes it into the metadata: "200 kHz", "31.5 kHz", "1 MHz".
    static QByteArray RateText(quint64 sampleRate);

private:
    void WriteChunk(const quint8* data, size_t bytes);

    TZipWriter fZip;
    std::vector<quint8> fChunk;
    unsigned fChunks = 0;
};
