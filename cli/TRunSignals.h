#pragma once
// The signals that end a monitor run the way holding Escape does, so the run's closing sequence is
// made and the capture saved: Ctrl-C (SIGINT), SIGTERM (kill, timeout, a service stop) and SIGHUP
// (a closed terminal). A second Ctrl-C ends the program at once, with the terminal as it was found;
// a TERM or HUP coming again (timeout(1) sends TERM to the process and then to its group) does not. SIGPIPE is ignored meanwhile: a closed pipe on standard output
// shows as a failed write, which the run's host answers by stopping the run.
#include <csignal>
#include <iterator>

class TMainLink;

class TRunSignals {
public:
    explicit TRunSignals(TMainLink& link);
    ~TRunSignals();
    TRunSignals(const TRunSignals&) = delete;
    TRunSignals& operator=(const TRunSignals&) = delete;

private:
    static constexpr int kStopping[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction fPrevious[std::size(kStopping)] = {};
    struct sigaction fPreviousPipe = {};
};
