#pragma once
// Looks for texts in the rows' texts of a bus analysis (BusText::Text), letter case aside, without
// making the rows' texts: the text of a message is the names of its bytes (the store's data names)
// and that of a run of commands the commands' names, so each text looked for becomes a matcher
// (Knuth-Morris-Pratt) that steps over a whole byte's name at once, from a table made once per
// search. The other kinds are few and short; their texts are made.
//
// The bus table's find looks so in the text of its rows: at most a row's bytes, with or without
// regard to letter case.
#include "analysis/TBusAnalysis.h"
#include "analysis/TBusText.h"
#include "capture/TQvGpibMon_v001.h"

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class TBusTextSearch {
public:
    // `wanted`: the texts a row must all contain (none empty), in its text of at most `maxBytes`
    // bytes (BusText::Text).
    TBusTextSearch(const TQvGpibMon& store, const QStringList& wanted, Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive,
                   qsizetype maxBytes = BusText::kWhole);

    // Whether the text of transaction `row` of `bus` (decoded from the store) contains every text.
    bool Contains(const TBusAnalysis& bus, qint64 row) const;

private:
    // One text looked for. A state is how much of it the text read so far ends with; kFound once
    // it was all there.
    class TMatcher {
    public:
        static constexpr int kFound = -1;
        TMatcher(const TQvGpibMon& store, const QString& wanted, Qt::CaseSensitivity sensitivity);
        bool In(const TQvGpibMon& store, const TBusTransaction& t, qint64 last, qsizetype maxBytes) const;
        const QString& Wanted() const { return fWanted; }
        Qt::CaseSensitivity Sensitivity() const { return fSensitivity; }

    private:
        int Step(int state, char16_t c) const;
        int Steps(int state, const QString& text) const;
        // `text` as it is compared: folded when letter case is aside.
        QString Compared(const QString& text) const;

        Qt::CaseSensitivity fSensitivity;
        QString fWanted;           // as compared
        std::vector<int> fFallback; // the longest proper prefix that is also a suffix, by length - 1
        std::vector<int> fData;    // state * 256 + byte: after the byte's data name
        std::vector<int> fCommand; // likewise, its command name
        std::vector<int> fIfc;     // by state: after "IFC", "IDY" and a blank
        std::vector<int> fIdy;
        std::vector<int> fBlank;
        std::vector<int> fCut;     // after the "..." of a message cut short
    };

    const TQvGpibMon& fStore;
    qsizetype fMaxBytes;
    std::vector<TMatcher> fMatchers;
};
