#pragma once
// A bus scenario for the simulated adapter: what the adapter's monitor reports, reply by reply, as a
// capture in the system data file format plus a few "#" directives for pacing, the adapter's
// settings, faults and the end of a run (the format is described in docs/scenario.md).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

// What goes wrong at a chosen exchange.
enum class TSimFault {
    WriteFail,    // the request's write fails at once
    WriteTimeout, // the request's write fails after its time-out
    ReadFail,     // the reply's read fails at once
    ReadTimeout,  // the reply's read fails after its time-out
    Status,       // the reply to a $12 or $16 carries the given status
    Unplug,       // the adapter is unplugged at that write: every call fails from then on, except
                  // the close of a handle opened before
    UnplugAtRead, // the adapter is unplugged while the host waits for that reply
};

// One step of a scenario: a monitor data reply, a $12 reply carrying a status, or a fault that
// takes the place of a $12 reply.
struct TSimStep {
    enum class TKind { Reply, Status, Fault };
    TKind fKind = TKind::Reply;
    // How long the bus stays quiet before this step is due, counted from the previous reply (or
    // from monitor on).
    quint32 fGapMs = 0;
    quint8 fMode = 0;
    quint8 fStatus = 0;
    TSimFault fFault = TSimFault::ReadTimeout;
    QByteArray fDat; // bus bytes, at most kSimMaxReplyBytes
    QByteArray fCnt; // bus-line state byte per bus byte
};

// A fault at a numbered exchange: the exchange-th request since the adapter was made, from 1.
struct TSimFaultAt {
    quint32 fExchange = 0;
    TSimFault fFault = TSimFault::ReadTimeout;
};

// Bus bytes that fit into one monitor data reply.
constexpr int kSimMaxReplyBytes = 30;
// Records of this mode are the program's own sent lines, never reported by the adapter: a saved
// capture played as a scenario leaves them out.
constexpr quint8 kSimSentMode = 5;

class TSimScenario {
public:
    // Parses the lines of a scenario. Returns std::nullopt and sets `error` ("line N: ...") when a
    // line is not a record or a known directive with a valid argument.
    static std::optional<TSimScenario> Parse(const QStringList& lines, QString* error);
    static std::optional<TSimScenario> Parse(const QString& text, QString* error);
    // Reads and parses the scenario file `path` (CP932 text). Throws TFileError when the file cannot
    // be read; a bad line gives std::nullopt with `error`, naming the file.
    static std::optional<TSimScenario> Load(const QString& path, QString* error);
    // The demo scenario built into the program.
    static TSimScenario Demo();

    std::vector<TSimStep> fSteps;
    std::vector<TSimFaultAt> fFaults;
    // Start again from the first step when the last one has been reported, instead of ending the run.
    bool fLoop = false;
    // Image byte 0 and 8 (own address) and image byte 4 (time-out in seconds), when set.
    std::optional<quint8> fMyAddress;
    std::optional<quint8> fTimeoutS;
    // How long each exchange takes, when set (benchmarks run a scenario at 0).
    std::optional<quint32> fLatencyMs;
};

// The text of the built-in demo scenario.
const char* SimDemoScenarioText();
