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
#include <vector>

namespace BusTableOrder {

// order[i] is the row shown at position i. Holds nothing after it returns.
std::vector<qint64> Order(const TQvGpibMon& store, const TBusAnalysis& bus, TBusColumn column, Qt::SortOrder direction);

// Compares two texts with runs of decimal digits taken as numbers (a run with more leading zeros
// after an equal value first) and everything else by UTF-16 code unit. <0, 0 or >0.
int CompareNatural(QStringView a, QStringView b);

} // namespace BusTableOrder
