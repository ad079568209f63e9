#pragma once
// Looks for texts in the rows' texts of a bus analysis (BusText::Text), letter case aside, without
// making the rows' texts: the text of a message is the names of its bytes (the store's data names)
// and that of a run of commands the commands' names, so each text looked for becomes a matcher
// (Knuth-Morris-Pratt) that steps over a whole byte's name at once, from a table made once per
// search. The other kinds are few and short; their texts are made.
#include "analysis/TBusAnalysis.h"
#include "capture/TQvGpibMon_v001.h"

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class TBusTextSearch {
public:
    // `wanted`: the texts a row must all contain (none empty).
    TBusTextSearch(const TQvGpibMon& store, const QStringList& wanted);

    // Whether the text of transaction `row` of `bus` (decoded from the store) contains every text.
    bool Contains(const TBusAnalysis& bus, qint64 row) const;

private:
    // One text looked for. A state is how much of it the text read so far ends with; kFound once
    // it was all there.
    class TMatcher {
    public:
        static constexpr int kFound = -1;
        TMatcher(const TQvGpibMon& store, const QString& wanted);
        bool In(const TQvGpibMon& store, const TBusTransaction& t, qint64 last) const;
        const QString& Wanted() const { return fWanted; }

    private:
        int Step(int state, char16_t c) const;
        int Steps(int state, const QString& text) const;

        QString fWanted;           // folded
        std::vector<int> fFallback; // the longest proper prefix that is also a suffix, by length - 1
        std::vector<int> fData;    // state * 256 + byte: after the byte's data name
        std::vector<int> fCommand; // likewise, its command name
        std::vector<int> fIfc;     // by state: after "IFC", "IDY" and a blank
        std::vector<int> fIdy;
        std::vector<int> fBlank;
    };

    const TQvGpibMon& fStore;
    std::vector<TMatcher> fMatchers;
};
