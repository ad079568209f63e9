#include "link/TMainLinkHost_v001.h"

void TMainLinkHost::LogRecords(const TSharedCapture& capture, const TCaptureChange& change)
{
    if (change.fGeneration != fLogged.fGeneration)
        fLogged = {0, change.fGeneration};
    // A line at a time, each rendered under the guard and handed on without it: a host may take its
    // time over a line.
    for (; fLogged.fRecords < change.fRecords; ++fLogged.fRecords) {
        const QString line = capture.Read()->PrnLogQuick(fLogged.fRecords);
        LogAppend(line);
    }
}
