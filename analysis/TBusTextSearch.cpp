/*
 * Runs each wanted text as a state machine over the names a row's text would be made of. The
 * constructor makes one TMatcher per text, and TMatcher works out in advance where each state goes
 * after each possible name. Contains picks the row and hands messages and command runs to
 * TMatcher::In, which walks the records; for other kinds it has the text written and searches
 * that. The tables hold the store's data names as they stood at construction, so names changed
 * later are not seen.
 */
#include "analysis/TBusTextSearch.h"

#include "analysis/TBusCommand.h"
#include "analysis/TBusText.h"

namespace {

// What BusText writes for a byte sent with IFC, or with EOI (an identify), among commands.
const QString kIfc = QStringLiteral("IFC");
const QString kIdy = QStringLiteral("IDY");
const QString kBlank = QStringLiteral(" ");
const QString kCut = QStringLiteral("...");

} // namespace

// Compared reads fSensitivity, which works here because the class declares that member before
// fWanted.
TBusTextSearch::TMatcher::TMatcher(const TQvGpibMon& store, const QString& wanted, Qt::CaseSensitivity sensitivity)
    : fSensitivity(sensitivity), fWanted(Compared(wanted))
{
    const int length = int(fWanted.size());
    fFallback.assign(size_t(length), 0);
    // The usual KMP prefix table: for "ABAB" it becomes 0, 0, 1, 2.
    for (int i = 1, k = 0; i < length; ++i) {
        while (k > 0 && fWanted[i] != fWanted[k])
            k = fFallback[size_t(k - 1)];
        if (fWanted[i] == fWanted[k])
            ++k;
        fFallback[size_t(i)] = k;
    }
    fData.resize(size_t(length) * 256);
    fCommand.resize(size_t(length) * 256);
    // Only states 0 to length - 1 get an entry. kFound is -1 and has none, so a caller must stop
    // on it before it indexes a table again.
    for (int state = 0; state < length; ++state) {
        for (int b = 0; b < 256; ++b) {
            fData[size_t(state * 256 + b)] = Steps(state, Compared(store.MapDat[b]));
            fCommand[size_t(state * 256 + b)] = Steps(state, Compared(BusCommand::Name(quint8(b))));
        }
        fIfc.push_back(Steps(state, Compared(kIfc)));
        fIdy.push_back(Steps(state, Compared(kIdy)));
        fBlank.push_back(Steps(state, kBlank));
        fCut.push_back(Steps(state, kCut));
    }
}

QString TBusTextSearch::TMatcher::Compared(const QString& text) const
{
    // Folding can change a text's length, so the constructor sizes its tables from the folded
    // text.
    return fSensitivity == Qt::CaseInsensitive ? text.toCaseFolded() : text;
}

int TBusTextSearch::TMatcher::Step(int state, char16_t c) const
{
    // With "ABAB" in state 3, reading 'A' falls back to 1, then to 0, and the match there gives
    // state 1.
    while (state > 0 && fWanted[state] != c)
        state = fFallback[size_t(state - 1)];
    if (fWanted[state] == c)
        ++state;
    return state == fWanted.size() ? kFound : state;
}

int TBusTextSearch::TMatcher::Steps(int state, const QString& text) const
{
    for (const QChar c : text) {
        state = Step(state, c.unicode());
        // Leaving at once keeps a match that ends inside a name; kFound is no valid state to step
        // from.
        if (state == kFound)
            break;
    }
    return state;
}

bool TBusTextSearch::TMatcher::In(const TQvGpibMon& store, const TBusTransaction& t, qint64 last, qsizetype maxBytes) const
{
    // A message: the names of the bytes of its data records, one after the other, and "..." when
    // it has more than `maxBytes`. A run of commands: the names of the bytes of its command
    // records, at most `maxBytes`, separated by blanks.
    const bool message = BusKindIsMessage(t.fKind);
    const int* data = fData.data();
    const int* command = fCommand.data();
    int state = 0;
    bool first = true;
    qsizetype bytes = 0;
    for (qint64 r = t.fFirst; r <= last; ++r) {
        const TQvGpibData rec = store.Data(r);
        // Skips the command records of a message and the data records of a command run.
        if ((rec.Mode == GpibMode::Command) == message)
            continue;
        if (message) {
            for (const quint8 byte : rec.Dat) {
                // Reached only when a further byte exists: with maxBytes 2, a message of two bytes
                // gets no "...", one of three does.
                if (bytes++ == maxBytes)
                    return fCut[size_t(state)] == kFound;
                state = data[state * 256 + byte];
                if (state == kFound)
                    return true;
            }
            continue;
        }
        for (size_t j = 0; j < rec.Dat.size(); ++j) {
            if (bytes++ == maxBytes)
                return false;
            // `first` outlives the record loop, so a blank also parts names from different
            // records.
            if (!first && (state = fBlank[size_t(state)]) == kFound)
                return true;
            first = false;
            state = (rec.Cnt[j] & GpibLine::Ifc)   ? fIfc[size_t(state)]
                    : (rec.Cnt[j] & GpibLine::Eoi) ? fIdy[size_t(state)]
                                                   : command[state * 256 + rec.Dat[j]];
            if (state == kFound)
                return true;
        }
    }
    return false;
}

TBusTextSearch::TBusTextSearch(const TQvGpibMon& store, const QStringList& wanted, Qt::CaseSensitivity sensitivity,
                               qsizetype maxBytes)
    : fStore(store), fMaxBytes(maxBytes)
{
    for (const QString& text : wanted)
        fMatchers.emplace_back(store, text, sensitivity);
}

bool TBusTextSearch::Contains(const TBusAnalysis& bus, qint64 row) const
{
    const TBusTransaction& t = bus.At(row);
    if (!BusKindIsMessage(t.fKind) && t.fKind != TBusKind::Commands) {
        const QString text = BusText::Text(fStore, bus, row, fMaxBytes);
        // Wanted() may be folded, which does no harm as the comparison uses the same sensitivity.
        for (const TMatcher& matcher : fMatchers) {
            if (!text.contains(matcher.Wanted(), matcher.Sensitivity()))
                return false;
        }
        return true;
    }
    const qint64 last = bus.LastRecord(row);
    for (const TMatcher& matcher : fMatchers) {
        if (!matcher.In(fStore, t, last, fMaxBytes))
            return false;
    }
    return true;
}
