/*
 * Keeps noted marks on records in a vector sorted by record number, which the binary searches rely
 * on. Set inserts where LowerBound points and refuses a record already marked, so order and
 * uniqueness hold.
 */
#include "capture/TRecordMarks.h"

#include <algorithm>

std::vector<TRecordMark>::const_iterator TRecordMarks::LowerBound(qint64 record) const
{
    return std::lower_bound(fMarks.begin(), fMarks.end(), record,
                            [](const TRecordMark& mark, qint64 value) { return mark.fRecord < value; });
}

bool TRecordMarks::Contains(qint64 record) const
{
    const auto at = LowerBound(record);
    return at != fMarks.end() && at->fRecord == record;
}

bool TRecordMarks::AnyIn(qint64 first, qint64 last) const
{
    const auto at = LowerBound(first);
    return at != fMarks.end() && at->fRecord <= last;
}

void TRecordMarks::Set(qint64 record, const QString& note)
{
    // A mark already there keeps its old note.
    if (record < 0 || Contains(record))
        return;
    fMarks.insert(fMarks.begin() + (LowerBound(record) - fMarks.begin()), TRecordMark{record, note});
}

void TRecordMarks::Clear(qint64 record)
{
    const auto at = LowerBound(record);
    if (at != fMarks.end() && at->fRecord == record)
        fMarks.erase(at);
}

bool TRecordMarks::Toggle(qint64 first, qint64 last)
{
    // One mark in the range is enough to clear the whole range. With marks at 3 and 7, Toggle(2,
    // 5) removes 3; a second call marks 2.
    if (AnyIn(first, last)) {
        const auto from = LowerBound(first);
        fMarks.erase(from, std::upper_bound(from, fMarks.cend(), last,
                                            [](qint64 value, const TRecordMark& mark) { return value < mark.fRecord; }));
        return false;
    }
    Set(first);
    // False when `first` is negative, since Set ignores it.
    return Contains(first);
}

std::optional<qint64> TRecordMarks::Next(qint64 record) const
{
    const auto at = LowerBound(record + 1);
    return at == fMarks.end() ? std::nullopt : std::optional<qint64>(at->fRecord);
}

std::optional<qint64> TRecordMarks::Previous(qint64 record) const
{
    const auto at = LowerBound(record);
    return at == fMarks.begin() ? std::nullopt : std::optional<qint64>(std::prev(at)->fRecord);
}

void TRecordMarks::DropFront(qint64 count)
{
    // The marks left all shift equally, so they stay sorted: after DropFront(4), 7 becomes 3.
    fMarks.erase(fMarks.cbegin(), LowerBound(count));
    for (TRecordMark& mark : fMarks)
        mark.fRecord -= count;
}
