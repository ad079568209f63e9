#include "cli/TTerminalEscape.h"

#include <atomic>
#include <csignal>
#include <iterator>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr unsigned char kEscape = 0x1B;
// A signal that ends the program without a word; the terminal must not be left without its echo.
// (The signals that stop a run are TRunSignals'.)
constexpr int kEndingSignals[] = {SIGQUIT};
// Reading or setting the terminal from the background would stop the program; it then gets an
// error instead, and no keys.
constexpr int kBackgroundSignals[] = {SIGTTIN, SIGTTOU};

// One object at a time, and what a signal handler needs to put the terminal back.
struct termios gFound;
std::atomic<bool> gChanged{false};
struct sigaction gPreviousEnding[std::size(kEndingSignals)];
struct sigaction gPreviousBackground[std::size(kBackgroundSignals)];

extern "C" void OnEndingSignal(int signal)
{
    TTerminalEscape::RestoreTerminal();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

TTerminalEscape::TTerminalEscape()
{
    fWatching = isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp() && tcgetattr(STDIN_FILENO, &gFound) == 0;
    if (fWatching) {
        struct termios keys = gFound;
        keys.c_lflag &= ~tcflag_t(ICANON | ECHO);
        keys.c_cc[VMIN] = 0; // a read returns at once, with whatever keys there are
        keys.c_cc[VTIME] = 0;
        struct sigaction action = {};
        sigemptyset(&action.sa_mask);
        action.sa_handler = SIG_IGN;
        for (std::size_t i = 0; i < std::size(kBackgroundSignals); ++i)
            sigaction(kBackgroundSignals[i], &action, &gPreviousBackground[i]);
        action.sa_handler = OnEndingSignal;
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
            sigaction(kEndingSignals[i], &action, &gPreviousEnding[i]);
        gChanged = tcsetattr(STDIN_FILENO, TCSANOW, &keys) == 0;
    }
    fPrevious = SetUiServices(this);
}

TTerminalEscape::~TTerminalEscape()
{
    SetUiServices(fPrevious);
    if (!fWatching)
        return;
    RestoreTerminal();
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
        sigaction(kEndingSignals[i], &gPreviousEnding[i], nullptr);
    for (std::size_t i = 0; i < std::size(kBackgroundSignals); ++i)
        sigaction(kBackgroundSignals[i], &gPreviousBackground[i], nullptr);
}

void TTerminalEscape::RestoreTerminal()
{
    if (gChanged.exchange(false))
        tcsetattr(STDIN_FILENO, TCSANOW, &gFound);
}

bool TTerminalEscape::EscapeHeld()
{
    if (!fPressed && gChanged) {
        unsigned char keys[64];
        const ssize_t count = read(STDIN_FILENO, keys, sizeof keys);
        for (ssize_t i = 0; i < count; ++i) {
            // Arrows, function keys and Alt with a key send a sequence led by Escape, all at once;
            // the Escape key alone sends an Escape with nothing after it.
            if (keys[i] == kEscape && (i + 1 == count || keys[i + 1] == kEscape))
                fPressed = true;
        }
    }
    return fPressed || fPrevious->EscapeHeld();
}
