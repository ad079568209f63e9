#pragma once
// Opens a logic-analyser recording of a GPIB bus (a sigrok session, .sr) as a capture: every byte is
// taken at the falling edge of DAV with the lines' states at that sample, the bytes are cut into
// records as the monitor adapter reports them (TGpibRecordCutter), and each record carries the time
// of its first byte since the recording started.
//
// The recording is read into a fresh store and replaces the records of the caller's store only when
// it was read whole: a failed or cancelled import leaves the capture in memory as it was.
#include "capture/TQvGpibMon_v001.h"
#include "import/TGpibChannelMap.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

// What the caller chooses.
struct TSigrokImportOptions {
    // Explicit LINE=CHANNEL pairs; every other line is found by its channel's name.
    std::vector<TChannelAssignment> fAssignments;
};

// Told the samples read so far and the recording's total; returning false cancels the import.
using TSigrokProgress = std::function<bool(quint64 done, quint64 total)>;

struct TSigrokImportResult {
    enum class TProblem {
        None,
        Cancelled,         // the progress callback said stop
        NotOpened,         // the file cannot be read: the system's reason in fDetail
        NotSigrok,         // not a sigrok session file
        Truncated,         // a cut-off or damaged file: the archive, or part of its samples, unreadable
        NoLogicChannels,   // a session without logic channels (analog only, or none enabled)
        NoLogicData,       // the logic channels hold no samples at all
        NoSampleRate,      // a sample rate of 0, or none
        ChannelsUnmatched, // the lines cannot all be found among the channels (see fMatch)
        ReadFailed,        // libsigrok could not run the session
    };
    TProblem fProblem = TProblem::None;
    QString fFile;
    // libsigrok's or libzip's own words, where they said something.
    QString fDetail;
    // The channels of the recording and how they matched (for ChannelsUnmatched and the mapping
    // dialog); filled as soon as the file was opened.
    std::vector<TLogicChannel> fChannels;
    TChannelMatch fMatch{};
    quint64 fSampleRate = 0;
    quint64 fSamples = 0;      // samples read
    quint64 fTotalSamples = 0; // samples the file holds

    bool Ok() const { return fProblem == TProblem::None; }
};

// True for a file to be read as a sigrok session: its name ends in ".sr" (any case), or it starts as
// a zip archive, which a system data file never does.
bool LooksLikeSigrokSession(const QString& path);

// Imports `path` into `store` (see above). The store's own address and name tables decide TxEnb as
// for a loaded system data file; SL and BinData are not touched.
TSigrokImportResult ImportSigrokSession(const QString& path, TQvGpibMon& store,
                                        const TSigrokImportOptions& options = {},
                                        const TSigrokProgress& progress = {});
