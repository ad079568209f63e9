#pragma once
// A log view as data: how many lines it has and the text of any one of them, rendered from the
// capture store when it is asked for. A view keeps only an index of where its lines start, built in
// one pass, so a view of millions of records costs a few integers per record, never a string per
// line. The log box of the main window draws, copies, finds and saves through this interface.
//
// Lines are what the main window's text box showed of the same text: a line never holds a line
// break. GUI thread only; the live log, the one view shown during a run, reads the store under the
// run's store lock.
#include "capture/TQvGpibMon_v001_Lines.h"
#include "lines/TLogLineKind.h"

#include <QString>
#include <QStringMatcher>
#include <QtGlobal>
#include <functional>
#include <vector>

class TQvGpibMon;

// A place in a log: a line and a character in it (0 to the line's length). The text box's last
// line, the empty one after the last line end, is line Count().
struct TLogPos {
    qint64 fLine = 0;
    qsizetype fColumn = 0;
    friend auto operator<=>(const TLogPos&, const TLogPos&) = default;
};

// A text to look for in the lines, with or without regard to letter case.
class TLogSearch {
public:
    TLogSearch(const QString& text, Qt::CaseSensitivity cs);

    const QString& Text() const { return fText; }
    bool IsEmpty() const { return fText.isEmpty(); }
    qsizetype Length() const { return fText.size(); }
    Qt::CaseSensitivity CaseSensitivity() const { return fMatcher.caseSensitivity(); }
    // The first match in `line` starting at or after `from`; -1 when none.
    qsizetype IndexIn(QStringView line, qsizetype from = 0) const { return fMatcher.indexIn(line, from); }
    // The last match in `line` starting at or before `from` (-1: anywhere); -1 when none.
    qsizetype LastIndexIn(QStringView line, qsizetype from = -1) const;
    bool In(QStringView line) const { return IndexIn(line) >= 0; }

private:
    QString fText;
    QStringMatcher fMatcher;
};

// The records a line shows, [fFirst, fLast]; none (fFirst < 0) for a line of text of its own or a
// view whose lines are not made of whole records.
struct TLineRecords {
    qint64 fFirst = -1;
    qint64 fLast = -1;
    bool IsEmpty() const { return fFirst < 0; }
};

class TLogLines {
public:
    // Called with each line in turn; the view is valid only during the call. false stops the visit.
    using TTake = std::function<bool(qint64 index, QStringView line)>;

    virtual ~TLogLines() = default;

    virtual qint64 Count() const = 0;
    // Line `index` (0 <= index < Count()); the empty string outside.
    virtual QString Line(qint64 index) const = 0;
    // Hands lines [first, end) to `take` in order. Views override it to render line after line
    // into one buffer.
    virtual void Visit(qint64 first, qint64 end, const TTake& take) const;
    // The first (`forward`) or the last line in [first, end) that holds `search`; -1 when none.
    virtual qint64 FindLine(qint64 first, qint64 end, const TLogSearch& search, bool forward) const;
    // The record line `index` shows (the first of those it joins); -1 for a line of no record.
    qint64 RecordOf(qint64 index) const { return RecordsOf(index).fFirst; }
    // What lines [first, end) are, for drawing them: one entry per line into `kinds`.
    virtual void Kinds(qint64 first, qint64 end, std::vector<TLogLineKind>& kinds) const;

    // ---- Records: what marks and the status bar go by; views without records per line say none --
    virtual TLineRecords RecordsOf(qint64 /*line*/) const { return {}; }
    // The first line that shows `record`, or a later record when no line shows it; -1 when none.
    virtual qint64 LineOf(qint64 /*record*/) const { return -1; }
    // Whether a record the line shows is marked.
    virtual bool IsMarked(qint64 /*line*/) const { return false; }

    // ---- Time: what the timeline shades and goes to. The received text has no records per line
    // (marks pass it by), but its lines are made of records' bytes, which place it in time.

    // The records line `line` is made of; none for a line of text of its own.
    virtual TLineRecords RecordsIn(qint64 line) const { return RecordsOf(line); }
    // The first line made of `record`, or of a later record when none is; -1 when none.
    virtual qint64 LineWith(qint64 record) const { return LineOf(record); }

protected:
    // Clamps [first, end) to the lines; false when nothing is left.
    bool ClampRange(qint64& first, qint64& end) const;
    // Kinds for a view of `mon`'s records: each line is what its (first) record is.
    void RecordKinds(const TQvGpibMon& mon, qint64 first, qint64 end, std::vector<TLogLineKind>& kinds) const;
};

// Copies of the store's name tables, taken when a view is built: the view keeps showing the names
// it was built with, as the text box did, even when the own address changes afterwards.
class TLogNameTables {
public:
    explicit TLogNameTables(const TQvGpibMon& mon);
    TGpibNames Names() const { return {fCnt, fDat}; }

private:
    TGpibNameTable fCnt;
    TGpibNameTable fDat;
};
