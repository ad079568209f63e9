#pragma once
// TCaptureMeter: what the window's status bar says of a run: the records and bytes it captured, how
// long it has gone on, and the records and bytes per second over about the last second, so a burst
// shows as a burst and a quiet bus as nought, whatever came before.
//
// It is shown the store now and then (a few times a second, never per record) and counts only the
// records added since it last looked, so a look costs as little at ten million records as at ten.
// Times are milliseconds of any steady clock the caller keeps.
#include <QString>
#include <QtGlobal>
#include <deque>
#include <optional>

class TQvGpibMon;

class TCaptureMeter {
public:
    // The span the rates are taken over (or the span between the two looks around it, if longer).
    static constexpr qint64 kRateWindowMs = 1000;

    // A run starts at `ms`. `before` is the store's lineage before the run: its records are not
    // the run's, which are those of a later lineage (a run empties the store first).
    void Start(qint64 ms, quint64 before);
    // Takes in the store as it is at `ms`.
    void Look(qint64 ms, const TQvGpibMon& mon);
    // The run ended at `ms`: its time stops there.
    void Stop(qint64 ms);

    qint64 Records() const { return fRecords; }
    qint64 Bytes() const { return fBytes; }
    // How long the run went on until `ms`, or until it stopped.
    qint64 ElapsedMs(qint64 ms) const;
    // `ms` as a run's time is shown: h:mm:ss.
    static QString ElapsedText(qint64 ms);
    double RecordsPerSecond() const;
    double BytesPerSecond() const;

private:
    struct TSample {
        qint64 fMs = 0;
        qint64 fRecords = 0;
        qint64 fBytes = 0;
    };
    double PerSecond(qint64 TSample::*field) const;

    qint64 fStartMs = 0;
    std::optional<qint64> fStopMs;
    qint64 fLastLookMs = 0;
    // The store's lineage before the run emptied it, and the one counted.
    std::optional<quint64> fBefore;
    std::optional<quint64> fGeneration;
    qint64 fRecords = 0;
    qint64 fBytes = 0;
    // The looks of about the last second: the first is the newest one at least a window old.
    std::deque<TSample> fSamples;
};
