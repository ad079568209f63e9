/*
 * Writes a zip archive front to back, without going back to fill in a header. Each entry is packed
 * in memory first, so its sizes and CRC are known when its local header is written. Add remembers
 * the entry, and Finish, called once after the last one, repeats them all as the central directory
 * and closes with the end records. Offsets come from fWritten, so every byte must go out through
 * Put.
 */
#include "import/TZipWriter.h"

#include <QDateTime>
#include <QtEndian>
#include <algorithm>
#include <stdexcept>

namespace {

// The signatures are written low byte first, so this one comes out as the bytes 50 4B 03 04, "PK"
// and two more.
constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kEndOfDirectory = 0x06054b50;
constexpr quint32 kZip64EndOfDirectory = 0x06064b50;
constexpr quint32 kZip64Locator = 0x07064b50;
constexpr quint16 kZip64Extra = 0x0001;

constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;
// The version of the format an entry needs: 2.0 for deflate, 4.5 for zip64 fields.
constexpr quint16 kNeeds20 = 20;
constexpr quint16 kNeeds45 = 45;
// Made on Unix (3), as a regular file readable by all (-rw-r--r--).
constexpr quint16 kMadeOnUnix = 3 << 8;
constexpr quint32 kUnixRegularFile = 0100644u << 16;

// The highest value of a field marks that the real one is in a zip64 field, so a value equal to it
// needs zip64 too; hence the >= in the comparisons.
constexpr quint64 kMost32 = 0xFFFFFFFFu;
constexpr quint64 kMostEntries16 = 0xFFFFu;
// A raw deflate stream (no zlib header), as zip entries hold it, with zlib's default memory.
constexpr int kRawWindowBits = -15;
constexpr int kMemLevel = 8;

// Callers name T because it fixes the width of the field: as a quint16, 20 is appended as the
// bytes 14 00, whatever the argument's own type.
template <typename T>
void Le(QByteArray& to, T value)
{
    const T le = qToLittleEndian(value);
    to.append(reinterpret_cast<const char*>(&le), sizeof le);
}

quint32 Clamp32(quint64 value)
{
    return value >= kMost32 ? quint32(kMost32) : quint32(value);
}

} // namespace

TZipWriter::TZipWriter(TOutputFile& out, int level) : fOut(out)
{
    // The deflate option bits of the flags, as libzip sets them: 2 fast, 1 maximum.
    fDeflateFlags = level < 3 ? quint16(2 << 1) : level > 7 ? quint16(1 << 1) : quint16(0);
    if (deflateInit2(&fDeflate, level, Z_DEFLATED, kRawWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    // Every entry carries the time the archive was written, in the local time of MS-DOS fields.
    const QDateTime now = QDateTime::currentDateTime();
    // Date and time come from one reading of the clock, so midnight cannot fall between them.
    const QDate date = now.date();
    const QTime time = now.time();
    // Hours start at bit 11, minutes at bit 5, and seconds count in steps of two: 13:45:30 gives
    // 26624 + 1440 + 15 = 28079.
    fDosTime = quint16(time.hour() << 11 | time.minute() << 5 | time.second() / 2);
    // The year counts from 1980, so a clock set earlier is held at 0 instead of going negative.
    fDosDate = quint16(std::max(date.year() - 1980, 0) << 9 | date.month() << 5 | date.day());
}

TZipWriter::~TZipWriter()
{
    deflateEnd(&fDeflate);
}

void TZipWriter::AddStored(const QByteArray& name, QByteArrayView bytes)
{
    TEntry entry;
    entry.fName = name;
    entry.fMethod = kStored;
    entry.fSize = quint64(bytes.size());
    entry.fCrc = quint32(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), size_t(bytes.size())));
    Add(std::move(entry), bytes);
}

void TZipWriter::AddDeflated(const QByteArray& name, QByteArrayView bytes)
{
    // The sizes go into 32-bit header fields. Thrown before anything is written, so the entries
    // added so far stay intact.
    if (quint64(bytes.size()) >= kMost32)
        throw std::length_error("zip entry of 4 GiB or more");
    // Starts a new stream with the memory and level set up in the constructor, and puts total_out
    // back to 0, which gives the packed size below.
    deflateReset(&fDeflate);
    const uLong bound = deflateBound(&fDeflate, uLong(bytes.size()));
    // The buffer only grows and is kept between entries, so it may hold older bytes behind the
    // packed data.
    if (fPackBuffer.size() < qsizetype(bound))
        fPackBuffer.resize(qsizetype(bound));
    fDeflate.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    fDeflate.avail_in = uInt(bytes.size());
    fDeflate.next_out = reinterpret_cast<Bytef*>(fPackBuffer.data());
    fDeflate.avail_out = uInt(bound);
    // The bound leaves room for all of it, so one call ends the stream.
    if (deflate(&fDeflate, Z_FINISH) != Z_STREAM_END)
        throw std::runtime_error("zlib did not finish a deflate stream within its bound");

    TEntry entry;
    entry.fName = name;
    entry.fMethod = kDeflated;
    entry.fSize = quint64(bytes.size());
    entry.fCrc = quint32(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), size_t(bytes.size())));
    Add(std::move(entry), QByteArrayView(fPackBuffer.constData(), qsizetype(fDeflate.total_out)));
}

void TZipWriter::Add(TEntry entry, QByteArrayView packed)
{
    entry.fPacked = quint64(packed.size());
    // Taken before Put moves fWritten on, because the directory must point at the start of the
    // local header.
    entry.fOffset = fWritten;
    QByteArray header;
    Le<quint32>(header, kLocalHeader);
    Le<quint16>(header, entry.fOffset >= kMost32 ? kNeeds45 : kNeeds20);
    Le<quint16>(header, Flags(entry)); // sizes in this header, no data descriptor
    Le<quint16>(header, entry.fMethod);
    Le<quint16>(header, fDosTime);
    Le<quint16>(header, fDosDate);
    Le<quint32>(header, entry.fCrc);
    Le<quint32>(header, quint32(entry.fPacked));
    Le<quint32>(header, quint32(entry.fSize));
    Le<quint16>(header, quint16(entry.fName.size()));
    Le<quint16>(header, 0); // no extra field
    header += entry.fName;
    Put(header);
    Put(packed);
    // Listed only once header and data are out, so a write that throws leaves no entry for the
    // directory.
    fEntries.push_back(std::move(entry));
}

void TZipWriter::Finish()
{
    const quint64 directoryStart = fWritten;
    for (const TEntry& entry : fEntries) {
        const bool far = entry.fOffset >= kMost32;
        const quint16 needs = far ? kNeeds45 : kNeeds20;
        QByteArray header;
        Le<quint32>(header, kCentralHeader);
        Le<quint16>(header, kMadeOnUnix | needs);
        Le<quint16>(header, needs);
        Le<quint16>(header, Flags(entry));
        Le<quint16>(header, entry.fMethod);
        Le<quint16>(header, fDosTime);
        Le<quint16>(header, fDosDate);
        Le<quint32>(header, entry.fCrc);
        Le<quint32>(header, quint32(entry.fPacked));
        Le<quint32>(header, quint32(entry.fSize));
        Le<quint16>(header, quint16(entry.fName.size()));
        // 12 is 2 bytes of id, 2 of length and 8 of offset; the length written after the name
        // counts only the last 8.
        Le<quint16>(header, far ? 12 : 0); // the zip64 field of the offset
        Le<quint16>(header, 0);            // no comment
        Le<quint16>(header, 0);            // disk 0
        Le<quint16>(header, 0);            // no internal attributes
        Le<quint32>(header, kUnixRegularFile);
        Le<quint32>(header, Clamp32(entry.fOffset));
        header += entry.fName;
        if (far) {
            Le<quint16>(header, kZip64Extra);
            Le<quint16>(header, 8);
            Le<quint64>(header, entry.fOffset);
        }
        Put(header);
    }
    const quint64 directorySize = fWritten - directoryStart;
    const quint64 count = fEntries.size();
    QByteArray end;
    if (count >= kMostEntries16 || directoryStart >= kMost32 || directorySize >= kMost32) {
        // Nothing in `end` has been put out yet, so the zip64 record will start here; the locator
        // after it carries this position.
        const quint64 zip64End = fWritten;
        Le<quint32>(end, kZip64EndOfDirectory);
        // Two versions of 2 bytes, two disk numbers of 4 and four values of 8 make 44; the
        // signature and this size field are not counted.
        Le<quint64>(end, 44); // the size of the rest of this record
        Le<quint16>(end, kMadeOnUnix | kNeeds45);
        Le<quint16>(end, kNeeds45);
        Le<quint32>(end, 0);
        Le<quint32>(end, 0);
        Le<quint64>(end, count);
        Le<quint64>(end, count);
        Le<quint64>(end, directorySize);
        Le<quint64>(end, directoryStart);
        Le<quint32>(end, kZip64Locator);
        Le<quint32>(end, 0);
        Le<quint64>(end, zip64End);
        Le<quint32>(end, 1); // disks in all
    }
    // 70000 entries are written here as 65535, and the zip64 record above holds the 70000.
    const quint16 count16 = count >= kMostEntries16 ? quint16(kMostEntries16) : quint16(count);
    Le<quint32>(end, kEndOfDirectory);
    Le<quint16>(end, 0);
    Le<quint16>(end, 0);
    Le<quint16>(end, count16);
    Le<quint16>(end, count16);
    Le<quint32>(end, Clamp32(directorySize));
    Le<quint32>(end, Clamp32(directoryStart));
    Le<quint16>(end, 0); // no comment
    Put(end);
}

quint16 TZipWriter::Flags(const TEntry& entry) const
{
    return entry.fMethod == kDeflated ? fDeflateFlags : 0;
}

void TZipWriter::Put(QByteArrayView bytes)
{
    fOut.Write(bytes);
    fWritten += quint64(bytes.size());
}
