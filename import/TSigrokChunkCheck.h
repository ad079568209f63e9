#pragma once
// The pieces of a recording's sample data ("logic-1-1", "logic-1-2", ...) as the archive's directory
// lists them, held against the bytes that libsigrok actually delivers: every piece must arrive
// whole and with its CRC-32. libsigrok takes a piece that cannot be unpacked for its end and goes on
// with the next, and never checks a piece's CRC, so a damaged file would otherwise read as a
// shorter or different recording without a word.
#include <QString>
#include <QtGlobal>
#include <vector>

class TSigrokChunkCheck {
public:
    struct TChunk {
        QString fName;
        quint64 fSize = 0;
        quint32 fCrc = 0;
    };

    // `chunks` in the order libsigrok reads them.
    explicit TSigrokChunkCheck(std::vector<TChunk> chunks);

    // The next bytes as they arrive.
    void Feed(const quint8* data, size_t bytes);
    // True when every piece arrived whole with its CRC and nothing beyond; otherwise `problem` names
    // the first piece that did not.
    bool Whole(QString* problem) const;

private:
    void CloseChunk();

    std::vector<TChunk> fChunks;
    size_t fCurrent = 0;
    quint64 fBytesInChunk = 0;
    unsigned long fCrc = 0;
    QString fProblem;
};
