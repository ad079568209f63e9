/*
 * Note keeps the errno of the first failed write or flush in gError for the rest of the process,
 * and Finish turns it into the exit status. Finish has to come last, since bytes still buffered
 * may fail only when it flushes.
 */
#include "cli/CliOutput.h"

#include "cli/CliCommands.h"
#include "cli/CliReport.h"

#include <QByteArray>
#include <cerrno>
#include <cstdio>

namespace {

const QString kStandardOutput = QStringLiteral("standard output");
// The error number of the first write that failed; 0 while none has.
int gError = 0;

void Note(bool ok)
{
    if (!ok && gError == 0)
        gError = errno != 0 ? errno : EIO;
}

} // namespace

void CliOutput::Write(QByteArrayView bytes)
{
    // Cleared first so that Note cannot pick up a stale errno; a failure that sets none counts as
    // EIO.
    errno = 0;
    Note(std::fwrite(bytes.data(), 1, static_cast<size_t>(bytes.size()), stdout) == static_cast<size_t>(bytes.size()));
}

void CliOutput::Line(const QString& line)
{
    Write(line.toUtf8() + '\n');
}

bool CliOutput::Flush()
{
    errno = 0;
    Note(std::fflush(stdout) == 0);
    return gError == 0;
}

bool CliOutput::Failed()
{
    return gError != 0;
}

int CliOutput::Finish(int status)
{
    if (Flush())
        return status;
    ReportSystemError(kStandardOutput, gError);
    return status == kCliOk ? kCliFailed : status;
}
