#include "link/TMainLinkHost_v001.h"

void TMainLinkHost::LogRecords(const TSharedCapture& capture, const TCaptureChange& change)
{
    if (change.fGeneration != fLogged.fGeneration)
        fLogged = {0, change.fGeneration};
    QStringList lines;
    {
        const TSharedCapture::TRead mon = capture.Read();
        for (qint64 i = fLogged.fRecords; i < change.fRecords; ++i)
            lines << mon->PrnLogQuick(i);
    }
    fLogged.fRecords = change.fRecords;
    // Outside the guard: a host may take its time over a line.
    for (const QString& line : lines)
        LogAppend(line);
}
