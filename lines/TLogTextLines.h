#pragma once
// A log of lines held as texts: what an emptied log box shows, and the stand-in for a capture view
// where no store is involved.
#include "lines/TLogLines.h"

#include <QStringList>

class TLogTextLines : public TLogLines {
public:
    explicit TLogTextLines(QStringList lines = {}) : fLines(std::move(lines)) {}

    qint64 Count() const override { return fLines.size(); }
    QString Line(qint64 index) const override { return index >= 0 && index < Count() ? fLines[index] : QString(); }

private:
    QStringList fLines;
};
