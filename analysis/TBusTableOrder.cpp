/*
 * Sorts row numbers by one column without touching the analysis. Order first gives each row a
 * qint64 key, from NumberKey for columns with a value or from TextKeys for the rest, and then
 * sorts by those keys alone. Texts and times are therefore worked out before the sort, not at each
 * comparison. IsText chooses between the two ways, so it and NumberKey must agree on which columns
 * are numbers.
 */
#include "analysis/TBusTableOrder.h"

#include "analysis/TBusText.h"

#include <QHash>
#include <algorithm>
#include <limits>
#include <numeric>

namespace {

// The key of a row without a value: below every value.
constexpr qint64 kNoValue = std::numeric_limits<qint64>::min();

// A column not named here is sorted as text. One added as a number needs a case here and one in
// NumberKey, whose default would give all its rows the same key.
bool IsText(TBusColumn column)
{
    switch (column) {
    case TBusColumn::Record:
    case TBusColumn::Time:
    case TBusColumn::Delta:
    case TBusColumn::Length:
    case TBusColumn::Reply: return false;
    default: return true;
    }
}

qint64 NumberKey(const TQvGpibMon& store, const TBusAnalysis& bus, qint64 row, TBusColumn column)
{
    const TBusTransaction& t = bus.At(row);
    const auto orNone = [](qint64 ns) { return ns == TQvGpibMon::kNoTime ? kNoValue : ns; };
    switch (column) {
    case TBusColumn::Record: return t.fFirst;
    case TBusColumn::Time: return orNone(BusText::TimeNs(store, bus, row));
    case TBusColumn::Delta: {
        const qint64 now = BusText::TimeNs(store, bus, row);
        const qint64 before = row > 0 ? BusText::TimeNs(store, bus, row - 1) : TQvGpibMon::kNoTime;
        return now == TQvGpibMon::kNoTime || before == TQvGpibMon::kNoTime ? kNoValue : now - before;
    }
    case TBusColumn::Length: return BusKindIsMessage(t.fKind) || t.fKind == TBusKind::SerialPoll ? t.fLength : kNoValue;
    case TBusColumn::Reply: return orNone(BusText::ReplyNs(store, bus, row));
    default: return kNoValue;
    }
}

// Each row's text as the table shows it, made once and kept once per distinct text, then ranked:
// a table of a million rows repeats the same few kinds, ends and addresses over and over.
std::vector<qint64> TextKeys(const TQvGpibMon& store, const TBusAnalysis& bus, TBusColumn column,
                             const BusTableOrder::TShownText& shown)
{
    const TBusTable table(store, bus);
    QHash<QString, quint32> ids;
    std::vector<QString> texts;
    std::vector<qint64> keys(static_cast<size_t>(bus.Count()));
    // The keys first hold ids in order of appearance and are turned into ranks below. Rows "EOI",
    // "LF", "EOI", "CR LF" get ids 0, 1, 0, 2; sorted, the texts are "CR LF", "EOI", "LF", so the
    // keys end as 1, 2, 1, 0.
    for (qint64 row = 0; row < bus.Count(); ++row) {
        QString text = shown ? shown(row) : table.Text(row, column);
        const auto found = ids.constFind(text);
        if (found != ids.cend()) {
            keys[size_t(row)] = *found;
            continue;
        }
        const auto id = static_cast<quint32>(texts.size());
        ids.insert(text, id);
        texts.push_back(std::move(text));
        keys[size_t(row)] = id;
    }
    ids.clear();
    const bool natural = column == TBusColumn::Talker || column == TBusColumn::Listeners;
    std::vector<quint32> byText(texts.size());
    std::iota(byText.begin(), byText.end(), 0u);
    // The texts are distinct and CompareNatural gives 0 for identical texts alone, so no two
    // entries tie and the ranks are definite.
    std::sort(byText.begin(), byText.end(), [&](quint32 a, quint32 b) {
        return natural ? BusTableOrder::CompareNatural(texts[a], texts[b]) < 0 : texts[a] < texts[b];
    });
    // Inverts the permutation: byText gives the id at each rank, rank the place of each id.
    std::vector<qint64> rank(texts.size());
    for (size_t r = 0; r < byText.size(); ++r)
        rank[byText[r]] = qint64(r);
    for (qint64& key : keys)
        key = rank[size_t(key)];
    return keys;
}

} // namespace

int BusTableOrder::CompareNatural(QStringView a, QStringView b)
{
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        // A digit against another character is compared by code unit too; a run is taken as a
        // number only when both sides stand at one.
        if (!isDigit(a[i]) || !isDigit(b[j])) {
            if (a[i] != b[j])
                return a[i] < b[j] ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        // Two runs of digits: without their leading zeros, the longer is the larger number, and of
        // two equally long the first differing digit decides.
        const qsizetype runA = i;
        const qsizetype runB = j;
        while (i < a.size() && a[i] == QLatin1Char('0'))
            ++i;
        while (j < b.size() && b[j] == QLatin1Char('0'))
            ++j;
        const qsizetype digitsA = i;
        const qsizetype digitsB = j;
        while (i < a.size() && isDigit(a[i]))
            ++i;
        while (j < b.size() && isDigit(b[j]))
            ++j;
        // Comparing lengths avoids converting to an integer, so a run of any length works without
        // overflow: "10" beats "3" with two digits to one. A run of zeros has no digits left and
        // is the smallest number.
        if (i - digitsA != j - digitsB)
            return i - digitsA < j - digitsB ? -1 : 1;
        if (const int c = a.sliced(digitsA, i - digitsA).compare(b.sliced(digitsB, j - digitsB)); c != 0)
            return c < 0 ? -1 : 1;
        // Equal values with different leading zeros, such as "05" and "5", must not compare equal,
        // or distinct texts could tie.
        if (i - runA != j - runB)
            return i - runA > j - runB ? -1 : 1;
    }
    const qsizetype leftA = a.size() - i;
    const qsizetype leftB = b.size() - j;
    return leftA == leftB ? 0 : leftA < leftB ? -1 : 1;
}

std::vector<qint64> BusTableOrder::Order(const TQvGpibMon& store, const TBusAnalysis& bus, TBusColumn column,
                                         Qt::SortOrder direction, const TShownText& shown)
{
    const qint64 rows = bus.Count();
    std::vector<qint64> keys;
    if (IsText(column)) {
        keys = TextKeys(store, bus, column, shown);
    } else {
        keys.resize(static_cast<size_t>(rows));
        for (qint64 row = 0; row < rows; ++row)
            keys[size_t(row)] = NumberKey(store, bus, row, column);
    }
    std::vector<qint64> order(static_cast<size_t>(rows));
    std::iota(order.begin(), order.end(), qint64(0));
    // Rows are in record order, so the row number breaks ties: stable without a stable sort.
    const bool down = direction == Qt::DescendingOrder;
    std::sort(order.begin(), order.end(), [&](qint64 a, qint64 b) {
        const qint64 ka = keys[size_t(a)];
        const qint64 kb = keys[size_t(b)];
        // Only the keys are reversed, not the tie-break: keys 7, 3, 7 give rows 1, 0, 2 going up
        // and 0, 2, 1 going down.
        if (ka != kb)
            return down ? kb < ka : ka < kb;
        return a < b;
    });
    return order;
}
