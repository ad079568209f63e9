#pragma once
// The marks of a capture: records the user or a trigger pointed at, kept in record order. A mark
// belongs to its records: it goes when they are removed or replaced. Each mark carries a note of
// why it is there (a trigger's condition); a mark the user set has none.
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

struct TRecordMark {
    qint64 fRecord = 0;
    QString fNote;
};

class TRecordMarks {
public:
    bool IsEmpty() const { return fMarks.empty(); }
    qint64 Count() const { return qint64(fMarks.size()); }
    // The marks in record order.
    const std::vector<TRecordMark>& All() const { return fMarks; }

    bool Contains(qint64 record) const;
    // Whether a record in [first, last] is marked.
    bool AnyIn(qint64 first, qint64 last) const;
    // Marks `record`; a record marked already keeps its first note.
    void Set(qint64 record, const QString& note = QString());
    void Clear(qint64 record);
    // Takes away the marks of [first, last] when there are any, else marks `first`; true when a
    // mark was set. (A line of a view may show several records: its mark is any of theirs.)
    bool Toggle(qint64 first, qint64 last);
    void ClearAll() { fMarks.clear(); }
    // The oldest `count` records left the store: their marks go, the others' records move down.
    void DropFront(qint64 count);

    // The first mark after `record`, or the last one before it; none when there is none that way.
    std::optional<qint64> Next(qint64 record) const;
    std::optional<qint64> Previous(qint64 record) const;

private:
    std::vector<TRecordMark>::const_iterator LowerBound(qint64 record) const;

    std::vector<TRecordMark> fMarks;
};
