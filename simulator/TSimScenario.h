#pragma once
// A bus scenario for the simulated adapter: what the adapter's monitor reports, reply by reply, as a
// capture in the system data file format plus a few "#" directives for pacing, the adapter's
// settings, faults and the end of a run (the format is described in docs/scenario.md).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

// The names of the "#" directives, as a scenario line spells them: "# gap 250", "# read-timeout 3".
namespace SimDirective {
inline constexpr char kGap[] = "gap";                  // ms the bus stays quiet before each next step
inline constexpr char kMyAddress[] = "my-address";     // the adapter's own address
inline constexpr char kTimeout[] = "timeout";          // the adapter's time-out in seconds
inline constexpr char kStatus[] = "status";            // a $12 reply carrying this status
inline constexpr char kLoop[] = "loop";                // start again after the last step
inline constexpr char kLatency[] = "latency";          // ms each exchange takes
inline constexpr char kWriteFail[] = "write-fail";     // the faults (TSimFault), here or at exchange N
inline constexpr char kWriteTimeout[] = "write-timeout";
inline constexpr char kReadFail[] = "read-fail";
inline constexpr char kReadTimeout[] = "read-timeout";
inline constexpr char kUnplug[] = "unplug";
inline constexpr char kUnplugAtRead[] = "unplug-at-read";
} // namespace SimDirective

// What goes wrong at a chosen exchange.
enum class TSimFault : quint8 {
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
// takes the place of a $12 reply. A step handed out by the scenario views its bytes there: they stay
// valid while the scenario lives and takes no further step.
struct TSimStep {
    enum class TKind : quint8 { Reply, Status, Fault };
    TKind fKind = TKind::Reply;
    // How long the bus stays quiet before this step is due, counted from the previous reply (or
    // from monitor on).
    quint32 fGapMs = 0;
    quint8 fMode = 0;
    quint8 fStatus = 0;
    TSimFault fFault = TSimFault::ReadTimeout;
    QByteArrayView fDat; // bus bytes, at most kSimMaxReplyBytes
    QByteArrayView fCnt; // bus-line state byte per bus byte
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

    // The steps in the order they are played.
    size_t StepCount() const { return fHeads.size(); }
    TSimStep Step(size_t index) const;
    // Appends a step. A reply carries at most kSimMaxReplyBytes bus bytes and one state byte for
    // each; false, with nothing added, once the scenario holds as many bytes as it can (4 GiB).
    bool AddReply(quint32 gapMs, quint8 mode, QByteArrayView dat, QByteArrayView cnt);
    void AddStatus(quint32 gapMs, quint8 status);
    void AddFault(quint32 gapMs, TSimFault fault);

    std::vector<TSimFaultAt> fFaults;
    // Start again from the first step when the last one has been reported, instead of ending the run.
    bool fLoop = false;
    // Image byte 0 and 8 (own address) and image byte 4 (time-out in seconds), when set.
    std::optional<quint8> fMyAddress;
    std::optional<quint8> fTimeoutS;
    // How long each exchange takes, when set (benchmarks run a scenario at 0).
    std::optional<quint32> fLatencyMs;

private:
    // A scenario may be a long run's capture played back, so it is kept as the capture store keeps
    // records: a step takes 12 bytes beside its bus bytes and their state bytes, which lie one after
    // the other from byte fFirst of the chunks on. Chunks are filled in turn and never grow, so no
    // byte is ever copied to make room; a step never spans two of them.
    static constexpr size_t kChunkBytes = size_t(1) << 20;
    struct THead {
        quint32 fGapMs;
        quint32 fFirst;
        TSimStep::TKind fKind;
        quint8 fCode;  // the mode of a reply, the status of a status step, the fault of a fault step
        quint8 fCount; // bus bytes of a reply
    };
    std::deque<THead> fHeads;
    std::vector<std::vector<char>> fChunks;
};

// The text of the built-in demo scenario.
const char* SimDemoScenarioText();
