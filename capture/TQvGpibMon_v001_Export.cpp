// Payload extraction (received text, received bytes, last block) and the files written from it.
#include "capture/TQvGpibMon_v001.h"

#include "capture/TReceivedWalk.h"
#include "platform/TAnsiText.h"

#include <algorithm>
#include <utility>

namespace {

// The byte export is handed to the writer in pieces, so it never holds a second full copy.
constexpr qsizetype kBytePiece = 1 << 20;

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
    // Every command or sent record starts the last block afresh, so only what follows the last
    // of them can be in it.
    qint64 first = 0;
    if (lastBlockOnly) {
        first = GetCountI();
        while (first > 0 && GpibMode::IsPayload(Data(first - 1).Mode))
            --first;
    }
    // A block reduced to nothing by its terminator still is a line (an empty one).
    QString text;
    for (TReceivedWalk walk(*this, first); walk.NextBlock(text);)
        SL.append(std::exchange(text, QString()));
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
    for (TReceivedWalk walk(*this); walk.Next();) {
        const TQvGpibData& rec = walk.Record();
        BinData.append(reinterpret_cast<const char*>(rec.Dat.data()), static_cast<qsizetype>(rec.Dat.size()));
        // No block of its own here: the terminator goes from the end of all bytes so far, even when
        // the text would have dropped its block as too short or discarded it at a command record.
        BinData.chop(TReceivedWalk::Terminator(rec.Mode, BinData));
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
