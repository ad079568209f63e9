#include "cli/TRunSignals.h"

#include "cli/TTerminalEscape.h"
#include "link/TMainLink_v001.h"

#include <atomic>

namespace {

std::atomic<TMainLink*> gRunningLink{nullptr};
std::atomic<int> gSignals{0};

extern "C" void OnStoppingSignal(int signal)
{
    // Only lock-free atomics, the terminal's settings and the signal's own disposition are touched
    // here, which a signal handler may do.
    // Only a second Ctrl-C is someone asking to quit at once: timeout(1) and service managers send
    // TERM to the process and again to its group, and that must not cut the closing sequence short.
    if (gSignals.fetch_add(1) == 0 || signal != SIGINT) {
        if (TMainLink* link = gRunningLink.load())
            link->RequestStop();
        return;
    }
    TTerminalEscape::RestoreTerminal();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

TRunSignals::TRunSignals(TMainLink& link)
{
    gRunningLink.store(&link);
    gSignals.store(0);
    struct sigaction action = {};
    action.sa_handler = OnStoppingSignal;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kStopping); ++i)
        sigaction(kStopping[i], &action, &fPrevious[i]);
    action.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &action, &fPreviousPipe);
}

TRunSignals::~TRunSignals()
{
    sigaction(SIGPIPE, &fPreviousPipe, nullptr);
    for (size_t i = 0; i < std::size(kStopping); ++i)
        sigaction(kStopping[i], &fPrevious[i], nullptr);
    gRunningLink.store(nullptr);
}
