/*
 * Presents a growing log as numbered lines, held as pieces: runs of consecutive lines that are
 * either stored text or records of the capture. Appending extends the last piece or opens a new
 * one. Reading finds the piece by binary search, and record lines are turned into text only then.
 */
#include "views/TLiveLogLines.h"

#include "capture/TQvGpibMon_v001.h"
#include "views/TLogText.h"

#include <algorithm>

TLiveLogLines::TLiveLogLines(const TQvGpibMon& mon) : fMon(mon), fNames(mon)
{
}

void TLiveLogLines::AppendText(const QString& text)
{
    const QStringList lines = LogText::BoxLines(text);
    // A negative fFirstRecord marks a text piece. Its start in fTexts is taken before the lines
    // are added, or it would point past them.
    if (fPieces.empty() || fPieces.back().fFirstRecord >= 0)
        fPieces.push_back({fCount, 0, -1, fTexts.size()});
    fTexts += lines;
    fPieces.back().fCount += lines.size();
    fCount += lines.size();
}

// A piece from record 10 with 3 lines takes record 13; record 15 opens a new one.
void TLiveLogLines::AppendRecord(qint64 record)
{
    // Records of a run arrive in order, so a run's records are one piece.
    if (fPieces.empty() || fPieces.back().fFirstRecord < 0
        || fPieces.back().fFirstRecord + fPieces.back().fCount != record)
        fPieces.push_back({fCount, 0, record, 0});
    ++fPieces.back().fCount;
    ++fCount;
}

qint64 TLiveLogLines::PieceOf(qint64 line) const
{
    const auto after = std::upper_bound(fPieces.begin(), fPieces.end(), line,
                                        [](qint64 at, const TPiece& piece) { return at < piece.fFirstLine; });
    return after - fPieces.begin() - 1;
}

void TLiveLogLines::Render(QString& out, const TPiece& piece, qint64 line) const
{
    const qint64 offset = line - piece.fFirstLine;
    if (piece.fFirstRecord < 0)
        out += fTexts[piece.fFirstText + offset];
    else
        GpibLines::AppendQuick(out, fMon.Data(piece.fFirstRecord + offset), fNames.Names());
}

QString TLiveLogLines::Line(qint64 index) const
{
    QString line;
    if (index >= 0 && index < fCount)
        Render(line, fPieces[static_cast<size_t>(PieceOf(index))], index);
    return line;
}

void TLiveLogLines::Visit(qint64 first, qint64 end, const TTake& take) const
{
    if (!ClampRange(first, end))
        return;
    // One buffer serves all lines, so its text lasts only until the next round.
    QString line;
    qint64 index = first;
    for (size_t piece = static_cast<size_t>(PieceOf(first)); index < end; ++piece) {
        const TPiece& p = fPieces[piece];
        for (; index < std::min(end, p.fFirstLine + p.fCount); ++index) {
            line.resize(0);
            Render(line, p, index);
            if (!take(index, line))
                return;
        }
    }
}
