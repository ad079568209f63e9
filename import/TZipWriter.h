#pragma once
// Writes a zip archive front to back into a TOutputFile: each entry whole as it is added (its sizes
// and CRC in its local header), the central directory at the end. Nothing is sought back, so an
// archive of any size costs the memory of one entry's packed bytes, and it can go to a pipe as well
// as to a file. Entries are below 4 GiB each; from 4 GiB of archive or 65,535 entries on, the
// directory takes the zip64 records that libzip and unzip read.
#include "platform/TOutputFile.h"

#include <QByteArray>
#include <QtGlobal>
#include <vector>
#include <zlib.h>

class TZipWriter {
public:
    // Deflates at zlib's `level` (1 fastest, 9 smallest).
    TZipWriter(TOutputFile& out, int level);
    ~TZipWriter();
    TZipWriter(const TZipWriter&) = delete;
    TZipWriter& operator=(const TZipWriter&) = delete;

    // Adds `name` holding `bytes` as they are.
    void AddStored(const QByteArray& name, QByteArrayView bytes);
    // Adds `name` holding `bytes` deflated.
    void AddDeflated(const QByteArray& name, QByteArrayView bytes);
    // Writes the central directory; nothing is added after.
    void Finish();

private:
    struct TEntry {
        QByteArray fName;
        quint16 fMethod = 0;
        quint32 fCrc = 0;
        quint64 fSize = 0;
        quint64 fPacked = 0;
        quint64 fOffset = 0;
    };
    void Add(TEntry entry, QByteArrayView packed);
    quint16 Flags(const TEntry& entry) const;
    void Put(QByteArrayView bytes);

    TOutputFile& fOut;
    std::vector<TEntry> fEntries;
    quint64 fWritten = 0;
    quint16 fDosTime = 0;
    quint16 fDosDate = 0;
    quint16 fDeflateFlags = 0;
    z_stream fDeflate{};
    QByteArray fPackBuffer;
};
