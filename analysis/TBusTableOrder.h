#pragma once
// The rows of a bus table (TBusTable) sorted by one of its columns, as a permutation of row
// numbers, for a view that shows them in that order without moving the analysis.
//
// The order is stable: rows with equal keys keep record order, in either direction. Numbers and
// times (record, time, delta, length, reply) compare by value, not by their text; a row with no
// value (a capture without times, a kind without a length) comes before every value going up and
// after them going down. Texts compare as the table shows them, character by character, locale-
// free; talkers and listeners, which begin with bus addresses, compare runs of digits by their
// value, so that 5 comes before 10 and 5/3 before 5/10.
#include "analysis/TBusTable.h"

#include <Qt>
#include <functional>
#include <vector>

namespace BusTableOrder {

// The text of a row's cell in the column sorted, as a view shows it (the window's own words for
// kinds, ends and warnings, say).
using TShownText = std::function<QString(qint64 row)>;

// order[i] is the row shown at position i. Texts are those of `shown`, by default the table's
// (TBusTable::Text). Holds nothing after it returns.
std::vector<qint64> Order(const TQvGpibMon& store, const TBusAnalysis& bus, TBusColumn column, Qt::SortOrder direction,
                          const TShownText& shown = {});

// Compares two texts with runs of decimal digits taken as numbers (a run with more leading zeros
// after an equal value first) and everything else by UTF-16 code unit. <0, 0 or >0.
int CompareNatural(QStringView a, QStringView b);

} // namespace BusTableOrder
