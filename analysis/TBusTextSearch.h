#pragma once
// Looks for texts in the rows' texts of a bus analysis (BusText::Text), letter case aside, without
// making each row's text: a message is searched in its bytes' data names, folded once per byte
// value, in one buffer kept from row to row. Other kinds are few and short; they are made.
#include "analysis/TBusAnalysis.h"
#include "capture/TQvGpibMon_v001.h"

#include <QString>
#include <QStringList>
#include <array>

class TBusTextSearch {
public:
    // `wanted`: the texts a row must all contain.
    TBusTextSearch(const TQvGpibMon& store, const QStringList& wanted);

    // Whether the text of transaction `row` of `bus` (decoded from the store) contains every text.
    bool Contains(const TBusAnalysis& bus, qint64 row);

private:
    bool ContainsAll(QStringView text) const;

    const TQvGpibMon& fStore;
    QStringList fWanted;
    std::array<QString, 256> fFolded;
    QString fText;
};
