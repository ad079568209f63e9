#include "lines/TLiveLogLines.h"

#include "lines/TLogText.h"

#include <algorithm>

// The live log shows only what the capture gains from now on.
TLiveLogLines::TLiveLogLines(const TSharedCapture& capture)
    : fCapture(capture), fNames(*capture.Read()), fShown(capture.State())
{
    fShown.fRecords += fShown.fFirstNumber;
}

void TLiveLogLines::SetPrefix(TLogPrefixSwitches switches)
{
    fPrefix = TLogRecordPrefix(switches, *fCapture.Read());
}

qint64 TLiveLogLines::NumberOf(qint64 line) const
{
    if (line < 0 || line >= fCount)
        return -1;
    const TPiece& piece = fPieces[static_cast<size_t>(PieceOf(line))];
    return piece.fFirstRecord < 0 ? -1 : piece.fFirstRecord + line - piece.fFirstLine;
}

qint64 TLiveLogLines::IndexOf(const TQvGpibMon& mon, qint64 number) const
{
    if (number < 0 || mon.Lineage() != fShown.fLineage || number < mon.FirstNumber())
        return -1;
    const qint64 index = number - mon.FirstNumber();
    return index < mon.GetCountI() ? index : -1;
}

void TLiveLogLines::Kinds(qint64 first, qint64 end, std::vector<TLogLineKind>& kinds) const
{
    kinds.clear();
    const TSharedCapture::TRead mon = fCapture.Read();
    for (qint64 i = first; i < end; ++i) {
        TLogLineKind kind = TLogLineKind::Plain;
        if (i >= 0 && i < fCount) {
            const qint64 number = NumberOf(i);
            const qint64 record = IndexOf(*mon, number);
            if (number < 0)
                kind = TLogLineKind::Message;
            else if (record >= 0)
                kind = LogLineKind::OfMode(mon->Data(record).Mode);
        }
        kinds.push_back(kind);
    }
}

void TLiveLogLines::AppendText(const QString& text)
{
    const QStringList lines = LogText::BoxLines(text);
    if (fPieces.empty() || fPieces.back().fFirstRecord >= 0)
        fPieces.push_back({fCount, 0, -1, fTexts.size()});
    fTexts += lines;
    fPieces.back().fCount += lines.size();
    fCount += lines.size();
}

void TLiveLogLines::AppendRecords(const TCaptureChange& change)
{
    if (change.fLineage != fShown.fLineage)
        fShown = {0, 0, 0, change.fLineage};
    // Records are counted by their numbers in the run, so a run that drops its oldest records
    // goes on with the next number.
    const qint64 end = change.fFirstNumber + change.fRecords;
    const qint64 added = end - fShown.fRecords;
    if (added <= 0)
        return;
    // Records of a run arrive in order, so a run's records are one piece.
    if (fPieces.empty() || fPieces.back().fFirstRecord < 0
        || fPieces.back().fFirstRecord + fPieces.back().fCount != fShown.fRecords)
        fPieces.push_back({fCount, 0, fShown.fRecords, 0});
    fPieces.back().fCount += added;
    fCount += added;
    fShown.fRecords = end;
}

qint64 TLiveLogLines::PieceOf(qint64 line) const
{
    const auto after = std::upper_bound(fPieces.begin(), fPieces.end(), line,
                                        [](qint64 at, const TPiece& piece) { return at < piece.fFirstLine; });
    return after - fPieces.begin() - 1;
}

void TLiveLogLines::Render(QString& out, const TQvGpibMon& mon, const TPiece& piece, qint64 line) const
{
    const qint64 offset = line - piece.fFirstLine;
    if (piece.fFirstRecord < 0)
        out += fTexts[piece.fFirstText + offset];
    // Records of an emptied or replaced capture are gone, and so are those a keep limit dropped
    // (they are in the journal): their lines read empty.
    else if (mon.Lineage() == fShown.fLineage) {
        const qint64 index = piece.fFirstRecord + offset - mon.FirstNumber();
        if (index >= 0) {
            fPrefix.Append(out, mon, index);
            GpibLines::AppendQuick(out, mon.Data(index), fNames.Names());
        }
    }
}

QString TLiveLogLines::Line(qint64 index) const
{
    QString line;
    if (index >= 0 && index < fCount)
        Render(line, *fCapture.Read(), fPieces[static_cast<size_t>(PieceOf(index))], index);
    return line;
}

void TLiveLogLines::Visit(qint64 first, qint64 end, const TTake& take) const
{
    if (!ClampRange(first, end))
        return;
    // A run may be waiting to write the store: lines are rendered a stretch at a time holding the
    // guard and handed on without it, so what `take` does (laying lines out, say) never holds the
    // run up.
    constexpr qint64 kStretch = 256;
    QString text;
    std::vector<qsizetype> starts;
    for (qint64 from = first; from < end; from += kStretch) {
        const qint64 to = std::min(end, from + kStretch);
        text.resize(0);
        starts.clear();
        {
            const TSharedCapture::TRead mon = fCapture.Read();
            qint64 index = from;
            for (size_t piece = static_cast<size_t>(PieceOf(from)); index < to; ++piece) {
                const TPiece& p = fPieces[piece];
                for (; index < std::min(to, p.fFirstLine + p.fCount); ++index) {
                    starts.push_back(text.size());
                    Render(text, *mon, p, index);
                }
            }
        }
        starts.push_back(text.size());
        for (qint64 index = from; index < to; ++index) {
            const size_t at = static_cast<size_t>(index - from);
            if (!take(index, QStringView(text).mid(starts[at], starts[at + 1] - starts[at])))
                return;
        }
    }
}

TLineRecords TLiveLogLines::RecordsOf(qint64 line) const
{
    const qint64 number = NumberOf(line);
    const qint64 record = number < 0 ? -1 : IndexOf(*fCapture.Read(), number);
    if (record < 0)
        return {};
    return {record, record};
}

qint64 TLiveLogLines::LineOf(qint64 record) const
{
    // Pieces count the run's records by their numbers.
    const qint64 number = record + fCapture.Read()->FirstNumber();
    for (const TPiece& piece : fPieces) {
        if (piece.fFirstRecord >= 0 && number < piece.fFirstRecord + piece.fCount)
            return piece.fFirstLine + std::max<qint64>(number - piece.fFirstRecord, 0);
    }
    return -1;
}

bool TLiveLogLines::IsMarked(qint64 line) const
{
    const qint64 number = NumberOf(line);
    if (number < 0)
        return false;
    const TSharedCapture::TRead mon = fCapture.Read();
    const qint64 record = IndexOf(*mon, number);
    return record >= 0 && mon->Marks().Contains(record);
}
