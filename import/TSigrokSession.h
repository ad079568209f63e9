#pragma once
// A sigrok session file (.sr) opened with libsigrok, and its logic samples streamed from it in the
// library's own pieces, so a recording of any length is read in constant memory. It is the only file
// that sees libsigrok (and glibmm); the rest of the program knows channels, a sample rate and blocks
// of samples.
//
// libsigrok does not say how long a recording is, and it takes a piece of the archive that cannot be
// unpacked for its end. The archive's own directory, read with libzip (the library libsigrok reads
// sessions with), lists the pieces with their sizes and CRCs: their total gives the progress, and
// the pieces checked as they arrive (TSigrokChunkCheck) show a damaged file.
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

class TSigrokSession {
public:
    enum class TOpenFailure {
        None,
        NotOpened,  // no such file, a folder, no permission to read it: the system's reason in `detail`
        NotSigrok,  // not a zip archive, or one without a session's version and metadata
        Damaged,    // starts as a zip archive, but its directory cannot be read (a cut-off file)
    };
    struct TChannel {
        int fIndex = 0; // the channel's bit in a sample
        QString fName;
    };
    // One block of samples: `bytes` bytes of `unitSize` bytes per sample. Returning false stops.
    using TLogicSink = std::function<bool(const quint8* data, size_t bytes, unsigned unitSize)>;

    // Whether the file starts as a zip archive, as every session file does.
    static bool StartsAsZip(const QString& path);
    // 0 when the file can be read and starts as a zip archive, -1 when it starts as anything else,
    // else the error number of why it cannot be read (a folder is EISDIR).
    static int OpenProblem(const QString& path);
    // Opens `path`; nullptr on failure, with what went wrong and libsigrok's or libzip's own words.
    static std::unique_ptr<TSigrokSession> Open(const QString& path, TOpenFailure& failure, QString& detail);
    ~TSigrokSession();
    TSigrokSession(const TSigrokSession&) = delete;
    TSigrokSession& operator=(const TSigrokSession&) = delete;

    // The logic channels the recording holds data of (the enabled ones), in index order.
    const std::vector<TChannel>& LogicChannels() const;
    // Samples per second as the file says; 0 when it says nothing or 0.
    quint64 SampleRate() const;
    // Bytes of logic samples the archive's directory promises.
    quint64 LogicBytes() const;

    enum class TStreamEnd {
        Complete, // every sample arrived, whole
        Stopped,  // the sink stopped it
        Failed,   // libsigrok could not run the session (its words in `detail`)
        Damaged,  // a piece of the samples was missing, short or not matching its CRC (which, in `detail`)
    };
    // Streams every logic block to `sink` on this thread.
    TStreamEnd Stream(const TLogicSink& sink, QString& detail);

private:
    struct TImpl;
    explicit TSigrokSession(std::unique_ptr<TImpl> impl);
    std::unique_ptr<TImpl> fImpl;
};
