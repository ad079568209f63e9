// Find in the rows shown (Ctrl+F, F3, Shift+F3): each cell is looked at as the view shows it, but
// a cell is made only where it can hold the text. A text that matches nothing reads every row of a
// million-record capture, so the cells that cost most are not made at all: the message's text is
// searched over its bytes' names (TBusTextSearch), a kind's or an end's cell is looked at once per
// kind or end, a talker's or listeners' cell once per party and names known by then, and the cells
// of numbers and times are passed by for a text with a character they never hold.
#include "controls/TBusModels.h"

#include "analysis/TBusTextSearch.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <iterator>

namespace {

// The characters of the cells of numbers and times (QString::number, BusText::Clock and Span);
// none for the other columns.
QLatin1String CharactersOf(TBusColumn column)
{
    switch (column) {
    case TBusColumn::Record:
    case TBusColumn::Length: return QLatin1String("0123456789");
    case TBusColumn::Time: return QLatin1String("0123456789:.-");
    case TBusColumn::Delta:
    case TBusColumn::Reply: return QLatin1String("0123456789+-. ms");
    default: return {};
    }
}

// Whether a cell of `column` can hold `text` at all.
bool CanHold(TBusColumn column, const QString& text, Qt::CaseSensitivity sensitivity)
{
    const QLatin1String characters = CharactersOf(column);
    if (characters.isEmpty())
        return true;
    return std::all_of(text.begin(), text.end(), [&](QChar c) { return characters.contains(c, sensitivity); });
}

// Whether a cell that shows one of a few values holds the text, asked once per value.
class TValueFound {
public:
    template <class TMake>
    bool operator()(quint8 value, const TMake& make)
    {
        if (fFound[value] < 0)
            fFound[value] = make() ? 1 : 0;
        return fFound[value] == 1;
    }

private:
    std::array<qint8, 256> fFound = MakeUnknown();
    static std::array<qint8, 256> MakeUnknown()
    {
        std::array<qint8, 256> unknown;
        unknown.fill(-1);
        return unknown;
    }
};

// Whether a talker's or listeners' cell holds the text, asked once per party and per names known:
// the cell shows addresses, and a device's name from the transaction that named it on.
class TPartyFound {
public:
    explicit TPartyFound(const TBusAnalysis& bus)
    {
        for (const TBusDevice& device : bus.Devices()) {
            if (device.fIdentifiedAt >= 0)
                fNamedAt.push_back(device.fIdentifiedAt);
        }
        std::sort(fNamedAt.begin(), fNamedAt.end());
    }

    // `party`: the cell's party (a listener set, a talker) as a number below 2^32.
    template <class TMake>
    bool operator()(quint64 party, qint64 transaction, const TMake& make)
    {
        // Transactions with as many devices named by then have the same names.
        const auto named = std::upper_bound(fNamedAt.begin(), fNamedAt.end(), transaction) - fNamedAt.begin();
        const quint64 key = party << 32 | quint64(named);
        const auto found = fFound.constFind(key);
        if (found != fFound.cend())
            return *found;
        const bool holds = make();
        fFound.insert(key, holds);
        return holds;
    }

private:
    std::vector<qint64> fNamedAt;
    QHash<quint64, bool> fFound;
};

// A talker's cell as a party: its address, or the words for none.
quint64 TalkerParty(const TBusTransaction& t)
{
    return quint64(t.fTalker.fPrimary) << 8 | t.fTalker.fSecondary | quint64(BusKindIsMessage(t.fKind)) << 16
           | quint64(t.fTalkOnly) << 17;
}

} // namespace

std::optional<TBusModel::TFound> TBusModel::Find(qint64 start, bool forward, const QString& text,
                                                 Qt::CaseSensitivity sensitivity, const std::vector<TBusColumn>& columns) const
{
    const qint64 rows = rowCount();
    if (rows == 0 || text.isEmpty())
        return std::nullopt;
    std::vector<TBusColumn> looked;
    std::copy_if(columns.begin(), columns.end(), std::back_inserter(looked),
                 [&](TBusColumn column) { return CanHold(column, text, sensitivity); });
    std::optional<TBusTextSearch> inText;
    if (std::find(looked.begin(), looked.end(), TBusColumn::Text) != looked.end()) {
        const auto store = Current();
        if (!store)
            return std::nullopt;
        inText.emplace(**store, QStringList{text}, sensitivity, TBusTable::kRowTextBytes);
    }
    TValueFound inKind, inEnd;
    TPartyFound inTalker(*fBus), inListeners(*fBus);
    start = (start % rows + rows) % rows;
    // The capture is read a stretch of rows at a time, so a long search never holds a run up.
    constexpr qint64 kStretch = 4096;
    qint64 done = 0;
    while (done < rows) {
        const auto store = Current();
        if (!store)
            return std::nullopt;
        for (const qint64 end = std::min(rows, done + kStretch); done < end; ++done) {
            const qint64 step = forward ? done : -done;
            const qint64 row = ((start + step) % rows + rows) % rows;
            const qint64 transaction = Transaction(row);
            const TBusTransaction& t = fBus->At(transaction);
            const auto holds = [&](TBusColumn column) {
                const auto made = [&] { return TextOf(**store, transaction, column).contains(text, sensitivity); };
                switch (column) {
                case TBusColumn::Text: return inText->Contains(*fBus, transaction);
                case TBusColumn::Kind: return inKind(quint8(t.fKind), made);
                case TBusColumn::End: return inEnd(quint8(t.fEnd), made);
                case TBusColumn::Talker: return inTalker(TalkerParty(t), transaction, made);
                case TBusColumn::Listeners: return inListeners(t.fListeners, transaction, made);
                default: return made();
                }
            };
            if (std::any_of(looked.begin(), looked.end(), holds))
                return TFound{row, forward ? row < start : row > start};
        }
    }
    return std::nullopt;
}
