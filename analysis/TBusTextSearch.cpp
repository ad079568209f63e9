#include "analysis/TBusTextSearch.h"

#include "analysis/TBusText.h"

TBusTextSearch::TBusTextSearch(const TQvGpibMon& store, const QStringList& wanted) : fStore(store)
{
    for (const QString& text : wanted)
        fWanted << text.toCaseFolded();
    for (size_t b = 0; b < fFolded.size(); ++b)
        fFolded[b] = store.MapDat[b].toCaseFolded();
}

bool TBusTextSearch::ContainsAll(QStringView text) const
{
    for (const QString& wanted : fWanted) {
        if (!text.contains(wanted))
            return false;
    }
    return true;
}

bool TBusTextSearch::Contains(const TBusAnalysis& bus, qint64 row)
{
    const TBusTransaction& t = bus.At(row);
    if (!BusKindIsMessage(t.fKind))
        return ContainsAll(BusText::Text(fStore, bus, row).toCaseFolded());
    // The message's bytes are those of its data records, as BusMessage::Bytes gathers them.
    fText.resize(0);
    const qint64 last = bus.LastRecord(row);
    for (qint64 r = t.fFirst; r <= last; ++r) {
        const TQvGpibData rec = fStore.Data(r);
        if (rec.Mode == GpibMode::Command)
            continue;
        for (const quint8 byte : rec.Dat)
            fText += fFolded[byte];
    }
    return ContainsAll(fText);
}
