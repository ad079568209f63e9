/*
 * Turns the done and total counts of a read into a percentage line on the terminal: Callback gives
 * the reader a function that calls Show, and Done wipes the line afterwards.
 */
#include "cli/CliProgress.h"

#include "cli/CliReport.h"

#include <cstdio>
#include <unistd.h>

namespace {
// Back to the start of the line and erase it.
constexpr const char* kClearLine = "\r\033[K";
} // namespace

TCliProgress::TCliProgress(const QString& file) : fFile(file), fTerminal(isatty(STDERR_FILENO) == 1) {}

TSigrokProgress TCliProgress::Callback()
{
    if (!fTerminal)
        return {};
    // The lambda holds `this`, so the object must outlive the read.
    return [this](quint64 done, quint64 total) {
        Show(done, total);
        return true;
    };
}

void TCliProgress::Show(quint64 done, quint64 total)
{
    const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
    // With a total of 1000, counts 420 to 429 all give 42 and draw once.
    if (percent == fShownPercent)
        return;
    fShownPercent = percent;
    std::fprintf(stderr, "%spelorix8-cli: reading %s: %d%%", kClearLine, Shown(fFile).toUtf8().constData(), percent);
    std::fflush(stderr);
}

void TCliProgress::Done()
{
    if (fShownPercent < 0)
        return;
    std::fprintf(stderr, "%s", kClearLine);
    std::fflush(stderr);
    fShownPercent = -1;
}
