// Payload extraction (received text, received bytes, last block) and the files written from it.
#include "capture/TQvGpibMon_v001.h"

#include "platform/TAnsiText.h"

#include <algorithm>

namespace {

constexpr QChar kCr(13);
constexpr QChar kLf(10);
constexpr char kLfByte = 10;
// The byte export is handed to the writer in pieces, so it never holds a second full copy.
constexpr qsizetype kBytePiece = 1 << 20;

bool IsPayload(quint8 mode)
{
    return mode != GpibMode::Command && mode != GpibMode::Sent;
}

// Text exports carry one byte per character, so received bytes 0x80-0xFF come back unchanged.
void WriteLines(const QString& fileName, const QStringList& lines)
{
    TAnsiTextWriter writer(fileName, TAnsiTextWriter::TMode::Replace, TTextCoding::Bytes);
    for (const QString& line : lines)
        writer.WriteLine(line);
    writer.Commit();
}

} // namespace

void TQvGpibMon::ExtractText(bool lastBlockOnly)
{
    SL.clear();
    QString pending;
    const qint64 count = GetCountI();
    // Every command or sent record starts the last block afresh, so only what follows the last
    // of them can be in it.
    qint64 first = 0;
    if (lastBlockOnly) {
        first = count;
        while (first > 0 && IsPayload(Data(first - 1).Mode))
            --first;
    }
    for (qint64 i = first; i < count; ++i) {
        const TQvGpibData rec = Data(i);
        if (!IsPayload(rec.Mode)) {
            pending.clear();
            if (lastBlockOnly)
                SL.clear();
            continue;
        }
        pending += QLatin1String(reinterpret_cast<const char*>(rec.Dat.data()), static_cast<qsizetype>(rec.Dat.size()));
        switch (rec.Mode) {
        case GpibMode::ClosingCrLf:
            if (pending.size() < 2) {
                pending.clear();
                continue;
            }
            if (pending.endsWith(kLf) && pending.at(pending.size() - 2) == kCr)
                pending.chop(2);
            break;
        case GpibMode::ClosingLf:
            if (pending.isEmpty())
                continue;
            if (pending.endsWith(kLf))
                pending.chop(1);
            break;
        case GpibMode::Closing:
        case GpibMode::Closing2:
            if (pending.isEmpty())
                continue;
            break;
        default:
            continue; // the block goes on in the next record
        }
        // A block reduced to nothing by its terminator still is a line (an empty one).
        SL.append(pending);
        pending = QString();
    }
}

void TQvGpibMon::ExeFormAsc()
{
    ExtractText(false);
}

void TQvGpibMon::ExeLastBlock()
{
    ExtractText(true);
}

void TQvGpibMon::ExeFormBin()
{
    BinData.clear();
    const qint64 count = GetCountI();
    for (qint64 i = 0; i < count; ++i) {
        const TQvGpibData rec = Data(i);
        if (!IsPayload(rec.Mode))
            continue;
        BinData.append(reinterpret_cast<const char*>(rec.Dat.data()), static_cast<qsizetype>(rec.Dat.size()));
        if (rec.Mode == GpibMode::ClosingCrLf) {
            if (BinData.size() >= 2 && BinData.endsWith(QByteArrayView("\r\n", 2)))
                BinData.chop(2);
        } else if (rec.Mode == GpibMode::ClosingLf) {
            if (BinData.endsWith(kLfByte))
                BinData.chop(1);
        }
    }
}

void TQvGpibMon::SaveFormAsc(const QString& FName)
{
    ExeFormAsc();
    WriteLines(FName, SL);
}

void TQvGpibMon::SaveLastBlock(const QString& FName)
{
    ExeLastBlock();
    WriteLines(FName, SL);
}

void TQvGpibMon::SaveFormBin(const QString& FName)
{
    ExeFormBin();
    // Bytes coding writes each character U+0000-U+00FF as that byte and adds no line end.
    TAnsiTextWriter writer(FName, TAnsiTextWriter::TMode::Replace, TTextCoding::Bytes);
    for (qsizetype at = 0; at < BinData.size(); at += kBytePiece)
        writer.Write(QString::fromLatin1(QByteArrayView(BinData).sliced(at, std::min(kBytePiece, BinData.size() - at))));
    writer.Commit();
}
