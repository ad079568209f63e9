#include "link/TMainLinkHost_v001.h"

#include <algorithm>

void TMainLinkHost::LogRecords(const TSharedCapture& capture, const TCaptureChange& change)
{
    if (change.fLineage != fLoggedLineage) {
        fLoggedLineage = change.fLineage;
        fLogged = 0;
    }
    // By record number, so that dropping the oldest records neither repeats nor skips a line.
    const qint64 end = change.fFirstNumber + change.fRecords;
    fLogged = std::max(fLogged, change.fFirstNumber);
    // A line at a time, each rendered under the guard and handed on without it: a host may take its
    // time over a line.
    for (; fLogged < end; ++fLogged) {
        QString line;
        {
            const auto read = capture.Read();
            line = read->PrnLogQuick(fLogged - read->FirstNumber());
        }
        LogAppend(line);
    }
}
