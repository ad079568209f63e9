/*
 * Shows the store with one line per byte and searches those lines without rendering each of them.
 * The constructor adds up the byte counts in fStarts, where a record's entry is its first line and
 * one closing entry holds the total. Line, Visit and FindLine go from a line to its record through
 * RecordAt, and on to the byte by subtracting the record's start. Without a prefix, a line's text
 * follows from the record's kind, the byte and its state, so FindLine looks the answer up in the
 * table made by MatchTable.
 */
#include "lines/TLogDetailLines.h"

#include "capture/TQvGpibMon_v001.h"

#include <algorithm>

namespace {

// The three kinds of record a detail line tells apart.
enum TKind { kOther, kCommand, kSent, kKinds };

TKind KindOf(quint8 mode)
{
    return mode == GpibMode::Command ? kCommand : mode == GpibMode::Sent ? kSent : kOther;
}

// Mode 0 stands for all modes that are neither Command nor Sent. The search table is right only
// while AppendDetail writes the same line for each of those.
quint8 ModeOf(TKind kind)
{
    return kind == kCommand ? GpibMode::Command : kind == kSent ? GpibMode::Sent : 0;
}

static_assert(GpibLines::kShownLines == 31, "one bit of a quint32 per shown state");

} // namespace

const TLogDetailLines::TMatchTable& TLogDetailLines::MatchTable(const TLogSearch& search) const
{
    // An empty fTableText means no table has been made yet; FindLine turns empty searches away
    // before it gets here. The reference returned is to fTable itself, so a call with another text
    // or case setting overwrites what an earlier caller holds.
    if (!fTableText.isEmpty() && fTableText == search.Text() && fTableCase == search.CaseSensitivity())
        return fTable;
    const TGpibNames names = fNames.Names();
    TMatchTable& table = fTable;
    table = {};
    QString line;
    for (int kind = 0; kind < kKinds; ++kind) {
        for (int b = 0; b < 256; ++b) {
            // Bit `s` of an entry tells whether the line with state `s` holds the text. A new
            // search renders 2 x 256 x 32 lines for the first two kinds and 256 for sent bytes,
            // 16640 in all, however long the capture is.
            for (int s = 0; s <= GpibLines::kShownLines; ++s) {
                line.resize(0);
                GpibLines::AppendDetail(line, ModeOf(TKind(kind)), quint8(b), quint8(s), names);
                if (search.In(line))
                    table[kind][b] |= quint32(1) << s;
                // A sent record shows no states: one line serves them all.
                if (kind == kSent) {
                    // All bits are set because FindLine shifts by whatever state value the sent
                    // byte carries.
                    table[kind][b] = table[kind][b] ? ~quint32(0) : 0;
                    break;
                }
            }
        }
    }
    fTableText = search.Text();
    fTableCase = search.CaseSensitivity();
    return table;
}

TLogDetailLines::TLogDetailLines(const TQvGpibMon& mon, TLogPrefixSwitches switches)
    : fMon(mon), fNames(mon), fPrefix(switches, mon)
{
    const qint64 records = mon.GetCountI();
    fStarts.reserve(static_cast<size_t>(records) + 1);
    qint64 lines = 0;
    for (qint64 i = 0; i < records; ++i) {
        fStarts.push_back(lines);
        lines += mon.GetCountJ(i);
    }
    // The closing entry lets Visit and FindLine read the end of the last record as fStarts[record
    // + 1].
    fStarts.push_back(lines);
}

qint64 TLogDetailLines::RecordAt(qint64 index) const
{
    if (index < 0 || index >= Count())
        return -1;
    // Records without bytes start where the next one does; the last record starting at or before
    // the line is the one that holds it.
    return std::upper_bound(fStarts.begin(), fStarts.end(), index) - fStarts.begin() - 1;
}

QString TLogDetailLines::Line(qint64 index) const
{
    QString line;
    if (index < 0 || index >= Count())
        return line;
    const qint64 record = RecordAt(index);
    const TQvGpibData rec = fMon.Data(record);
    const size_t j = static_cast<size_t>(index - fStarts[static_cast<size_t>(record)]);
    // The store may have been emptied under a view still on screen: its lines are then empty.
    if (j < rec.Dat.size()) {
        fPrefix.Append(line, fMon, record);
        GpibLines::AppendDetail(line, rec.Mode, rec.Dat[j], rec.Cnt[j], fNames.Names());
    }
    return line;
}

void TLogDetailLines::Visit(qint64 first, qint64 end, const TTake& take) const
{
    if (!ClampRange(first, end))
        return;
    QString line;
    // A record's lines share its number and time: written once per record.
    QString prefix;
    qint64 index = first;
    for (qint64 record = RecordAt(first); index < end; ++record) {
        const TQvGpibData rec = fMon.Data(record);
        // For a record without bytes this equals `index`, so the inner loop does nothing and the
        // walk goes on to the next record.
        const qint64 recordEnd = std::min(end, fStarts[static_cast<size_t>(record) + 1]);
        prefix.resize(0);
        fPrefix.Append(prefix, fMon, record);
        for (; index < recordEnd; ++index) {
            const size_t j = static_cast<size_t>(index - fStarts[static_cast<size_t>(record)]);
            line.resize(0);
            if (j < rec.Dat.size()) {
                line += prefix;
                GpibLines::AppendDetail(line, rec.Mode, rec.Dat[j], rec.Cnt[j], fNames.Names());
            }
            if (!take(index, line))
                return;
        }
    }
}

qint64 TLogDetailLines::FindLine(qint64 first, qint64 end, const TLogSearch& search, bool forward) const
{
    // A prefix puts the record's number or time into the line, which the table knows nothing of,
    // so the general search has to do it.
    if (!fPrefix.IsEmpty())
        return TLogLines::FindLine(first, end, search, forward);
    if (search.IsEmpty() || !ClampRange(first, end))
        return -1;
    const TMatchTable& table = MatchTable(search);
    // Whether line `index`, a byte of `record`, holds the text; lines past the record's bytes (an
    // emptied store) hold nothing.
    auto match = [&](const TQvGpibData& rec, qint64 record, qint64 index) -> bool {
        const size_t j = static_cast<size_t>(index - fStarts[static_cast<size_t>(record)]);
        // The mask keeps the shift within the 32 bits of an entry: a state value of 37 is looked
        // up as 37 & 31 = 5. The shift binds tighter than the last &, which picks out that one
        // bit.
        return j < rec.Dat.size() && (table[KindOf(rec.Mode)][rec.Dat[j]] >> (rec.Cnt[j] & GpibLines::kShownLines) & 1);
    };
    if (forward) {
        qint64 index = first;
        for (qint64 record = RecordAt(first); index < end; ++record) {
            const TQvGpibData rec = fMon.Data(record);
            const qint64 recordEnd = std::min(end, fStarts[static_cast<size_t>(record) + 1]);
            for (; index < recordEnd; ++index) {
                if (match(rec, record, index))
                    return index;
            }
        }
        return -1;
    }
    // `end` is exclusive, so the search starts one line before it.
    qint64 index = end - 1;
    for (qint64 record = RecordAt(index); index >= first; --record) {
        const TQvGpibData rec = fMon.Data(record);
        const qint64 recordFirst = std::max(first, fStarts[static_cast<size_t>(record)]);
        for (; index >= recordFirst; --index) {
            if (match(rec, record, index))
                return index;
        }
    }
    return -1;
}

TLineRecords TLogDetailLines::RecordsOf(qint64 line) const
{
    if (line < 0 || line >= Count())
        return {};
    const qint64 record = RecordAt(line);
    return {record, record};
}

qint64 TLogDetailLines::LineOf(qint64 record) const
{
    // fStarts has one entry more than there are records, hence the size less one below. The test
    // against Count() is needed as well, because a record without bytes at the end of the store
    // has no line at or after its start.
    const qint64 line = FirstLine(record);
    return record < qint64(fStarts.size()) - 1 && line < Count() ? line : -1;
}
