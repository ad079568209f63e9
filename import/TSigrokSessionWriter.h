#pragma once
// Writes a sigrok session file (.sr) of logic channels with libsigrok's own session output
// ("srzip"), so PulseView, sigrok-cli and our import read what they themselves would have written.
// The only file of the export that sees libsigrok (and glibmm).
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>

class TSigrokSessionWriter {
public:
    // A session at `path` of the logic channels `channels` (channel i is bit i of a sample),
    // `sampleRate` samples per second. A failure here shows at Finish.
    TSigrokSessionWriter(const QString& path, const QStringList& channels, quint64 sampleRate);
    ~TSigrokSessionWriter();
    TSigrokSessionWriter(const TSigrokSessionWriter&) = delete;
    TSigrokSessionWriter& operator=(const TSigrokSessionWriter&) = delete;

    // Bytes per sample: one per eight channels.
    unsigned UnitSize() const { return fUnitSize; }
    // Appends whole samples (`bytes` a multiple of UnitSize()); nothing after a failure.
    void Append(const quint8* data, size_t bytes);
    // Ends the session and closes the file; false with libsigrok's words in `error` when any step
    // failed.
    bool Finish(QString& error);

private:
    struct TImpl;
    std::unique_ptr<TImpl> fImpl;
    unsigned fUnitSize = 1;
};
