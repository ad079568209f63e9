#pragma once
// The bus analysis as a text listing for people: a heading, then one line per transaction (record,
// time and delta where the capture has times, kind, talker, listeners, end, length, text, then a
// response's reply time and the warnings). pelorix8-cli writes it for `show --view bus`; the window
// saves it as the edited data while its bus analysis is shown.
//
// Lines are made when asked for. The talker and listener columns are as wide as their widest entry
// (up to a limit past which a long name just pushes the rest of its line on), found in one pass
// when the listing is made. The store and the analysis must outlive the listing, unchanged.
#include "analysis/TBusTable.h"
#include "lines/TLogLines.h"

#include <vector>

// Columns of the text listings (this one and `pelorix8-cli devices`).
namespace BusListing {
// `text` filled with blanks to `width`, and one blank after it.
QString Padded(const QString& text, int width);
// A line without the blanks its last empty columns left at its end.
QString Chopped(QString line);
} // namespace BusListing

class TBusListingLines : public TLogLines {
public:
    TBusListingLines(const TQvGpibMon& store, const TBusAnalysis& bus);
    // Only the transactions `rows` (in order; a filter's rows, TBusFilter).
    TBusListingLines(const TQvGpibMon& store, const TBusAnalysis& bus, std::vector<qint64> rows);

    // The heading and the transactions.
    qint64 Count() const override { return RowCount() + 1; }
    QString Line(qint64 index) const override;

private:
    TBusListingLines(const TQvGpibMon& store, const TBusAnalysis& bus, bool all, std::vector<qint64> rows);
    qint64 RowCount() const { return fAll ? fTable.RowCount() : qint64(fRows.size()); }
    qint64 TableRow(qint64 row) const { return fAll ? row : fRows[size_t(row)]; }
    QString Heading() const;
    QString Row(qint64 row) const;

    TBusTable fTable;
    bool fAll;
    std::vector<qint64> fRows;
    bool fTimes;
    int fTalkerWidth = 6;
    int fListenersWidth = 9;
};
