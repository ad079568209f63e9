#pragma once
// Writes sigrok session files (.sr) with libsigrok's own output module ("srzip"), so tests and
// benchmarks read recordings made the way PulseView and sigrok-cli make them, never a hand-made zip.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <vector>

class TSigrokWriter {
public:
    // A session of logic channels named `channels` (channel i is bit i of a sample), sampled at
    // `sampleRate` per second; a rate of 0 is written as the file's rate 0.
    TSigrokWriter(const QString& path, const QStringList& channels, quint64 sampleRate);
    ~TSigrokWriter();
    TSigrokWriter(const TSigrokWriter&) = delete;
    TSigrokWriter& operator=(const TSigrokWriter&) = delete;

    // Bytes per sample: one per eight channels.
    unsigned UnitSize() const { return fUnitSize; }
    // Appends whole samples (`bytes` a multiple of UnitSize()).
    void Append(const quint8* data, size_t bytes);
    // Appends samples of up to 16 channels, each as UnitSize() bytes, low byte first.
    void Append(const std::vector<quint16>& samples);
    // Ends the session and closes the file; false with libsigrok's words in `error` when any step
    // failed.
    bool Finish(QString* error);

    // A session whose only data are a few values of an analog channel; the logic channels
    // `logicChannels` (channel i is bit i) are declared besides, without a sample.
    static bool WriteAnalogOnly(const QString& path, quint64 sampleRate, QString* error,
                                const QStringList& logicChannels = {});
    // "VOLT 1.5" sent to address 10, recorded with the analyser's channel names D0..D15 (which name
    // no GPIB line, so a mapping must be given).
    static bool WriteAnalyserNamedSession(const QString& path, QString* error);

private:
    struct TImpl;
    std::unique_ptr<TImpl> fImpl;
    unsigned fUnitSize = 1;
};
