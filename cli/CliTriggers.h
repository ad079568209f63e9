#pragma once
// The monitor's triggers: --stop-on stops the run --after N records after the first record where one
// of its conditions held, --mark-on tells every record where one of its conditions holds and lists
// them when the run is over, --max-records and --max-time stop the run whatever it sees. They watch
// the run's capture from its record notices and stop it through the link's RequestStop, so the run
// ends with its closing sequence as when Escape is held.
#include "cli/CliAdapter.h"
#include "trigger/TTriggerEvaluator.h"

#include <QString>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class TMainLink;
class TSharedCapture;

inline const QString kStopOn = QStringLiteral("--stop-on");
inline const QString kAfter = QStringLiteral("--after");
inline const QString kMarkOn = QStringLiteral("--mark-on");
inline const QString kMaxRecords = QStringLiteral("--max-records");
inline const QString kMaxTime = QStringLiteral("--max-time");

// The exit status of a run that ended complete and saved after a --stop-on condition held.
constexpr int kCliTriggered = 3;

struct TTriggerSettings {
    std::vector<TTriggerCondition> fStopOn;
    qint64 fAfter = 0;
    std::vector<TTriggerCondition> fMarkOn;
    qint64 fMaxRecords = 0; // 0: none
    qint64 fMaxTimeNs = 0;  // 0: none
};

// Reads the trigger options of `parsed`; on a problem prints it with `usage` and returns false.
bool ParseTriggerSettings(const TAdapterArgs& parsed, const char* usage, TTriggerSettings& settings);

class TCliTriggers {
public:
    TCliTriggers(const TTriggerSettings& settings, TMainLink& link);
    ~TCliTriggers();
    TCliTriggers(const TCliTriggers&) = delete;
    TCliTriggers& operator=(const TCliTriggers&) = delete;

    // The run has started: time= and --max-time count from now.
    void Start();
    // The run's capture changed (on the run's thread).
    void Records(const TSharedCapture& capture);
    // The run is over: the warnings still held back, then the list of marks.
    void Finish(const TSharedCapture& capture);
    // Whether a --stop-on condition held.
    bool Fired() const { return fTrigger.has_value(); }
    // The record where a --stop-on condition first held.
    std::optional<qint64> FiredAt() const;
    // The --stop-on conditions as written, or empty.
    QString StopConditions() const;

private:
    void Look(const TSharedCapture& capture, bool finish);
    void Stop();
    void StopAfter(qint64 ns);
    void EndTimer();

    TMainLink& fLink;
    TTriggerEvaluator fStopOn;
    qint64 fAfter;
    TTriggerEvaluator fMarkOn;
    qint64 fMaxRecords;
    qint64 fMaxTimeNs;
    bool fStarted = false;
    bool fStopAsked = false;
    std::optional<TTriggerHit> fTrigger;
    std::vector<TTriggerHit> fMarks;
    std::vector<TTriggerHit> fHits;

    // --max-time's clock: a thread that stops the run when the time is up, unless told to end first.
    std::thread fTimer;
    std::mutex fTimerLock;
    std::condition_variable fTimerWake;
    bool fTimerEnd = false;
};
