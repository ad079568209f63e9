/*
 * Runs a recording through a chain of session, decoder and cutter into a store of its own, then
 * swaps the records into the caller's. ImportSigrokSession first checks for channels, samples, a
 * sample rate and a complete match, and returns a problem code of its own for each. While
 * streaming, the lambda feeds the decoder, which calls the cutter for each byte. Only a stream
 * that ends as Complete gets to the swap.
 */
#include "import/TSigrokImport.h"

#include "import/TGpibRecordCutter.h"
#include "import/TGpibSampleDecoder.h"
#include "import/TSigrokSession.h"


namespace {

const QLatin1String kSigrokSuffix(".sr");

using TProblem = TSigrokImportResult::TProblem;

TProblem ProblemOf(TSigrokSession::TOpenFailure failure)
{
    switch (failure) {
    case TSigrokSession::TOpenFailure::NotOpened:
        return TProblem::NotOpened;
    case TSigrokSession::TOpenFailure::Damaged:
        return TProblem::Truncated;
    default:
        return TProblem::NotSigrok;
    }
}

} // namespace

bool LooksLikeSigrokSession(const QString& path)
{
    // A name with the suffix is accepted without a look at the file's start, so a broken .sr file
    // still goes to the import, which reports what is wrong.
    return path.endsWith(kSigrokSuffix, Qt::CaseInsensitive) || TSigrokSession::StartsAsZip(path);
}

TSigrokImportResult ImportSigrokSession(const QString& path, TQvGpibMon& store, const TSigrokImportOptions& options,
                                        const TSigrokProgress& progress)
{
    TSigrokImportResult result;
    result.fFile = path;
    // Index 0 is a real channel, so a result returned before the matching needs -1 to show that no
    // line has one.
    result.fMatch.fIndex.fill(-1);

    TSigrokSession::TOpenFailure failure = TSigrokSession::TOpenFailure::None;
    const std::unique_ptr<TSigrokSession> session = TSigrokSession::Open(path, failure, result.fDetail);
    if (!session) {
        result.fProblem = ProblemOf(failure);
        return result;
    }
    for (const TSigrokSession::TChannel& channel : session->LogicChannels())
        result.fChannels.push_back({channel.fIndex, channel.fName});
    result.fSampleRate = session->SampleRate();
    if (result.fChannels.empty()) {
        result.fProblem = TProblem::NoLogicChannels;
        return result;
    }
    // Metadata without samples would read as an empty capture, and save as an empty file that no
    // reader takes for system data.
    if (session->LogicBytes() == 0) {
        result.fProblem = TProblem::NoLogicData;
        return result;
    }
    // Must come before the cutter is built, as it divides by the rate.
    if (result.fSampleRate == 0) {
        result.fProblem = TProblem::NoSampleRate;
        return result;
    }
    result.fMatch = MatchChannels(result.fChannels, options.fAssignments);
    if (!result.fMatch.Complete()) {
        result.fProblem = TProblem::ChannelsUnmatched;
        return result;
    }

    // The fresh store names bytes as the caller's does, so TxEnb comes out the same.
    TQvGpibMon fresh;
    fresh.MapCnt = store.MapCnt;
    fresh.fMyAdrs = store.fMyAdrs;
    TGpibRecordCutter cutter(fresh, result.fSampleRate);
    TGpibSampleDecoder decoder(result.fMatch, cutter);
    bool tooNarrow = false;
    const TSigrokSession::TStreamEnd end = session->Stream(
        [&](const quint8* data, size_t bytes, unsigned unitSize) {
            // The test for 0 comes first because it guards the division.
            if (unitSize == 0 || !decoder.Feed(data, bytes / unitSize, unitSize)) {
                result.fDetail = QStringLiteral("a sample of %1 bytes cannot hold every channel").arg(unitSize);
                // Stream ends as Stopped for a cancel and for a refused block alike; this flag
                // tells them apart afterwards.
                tooNarrow = true;
                return false;
            }
            result.fTotalSamples = session->LogicBytes() / unitSize;
            return !progress || progress(decoder.Samples(), result.fTotalSamples);
        },
        result.fDetail);
    // Set before the switch, so a cancelled or failed import also tells how far it got.
    result.fSamples = decoder.Samples();
    switch (end) {
    case TSigrokSession::TStreamEnd::Complete:
        break;
    case TSigrokSession::TStreamEnd::Stopped:
        result.fProblem = tooNarrow ? TProblem::ReadFailed : TProblem::Cancelled;
        return result;
    case TSigrokSession::TStreamEnd::Failed:
        result.fProblem = TProblem::ReadFailed;
        return result;
    case TSigrokSession::TStreamEnd::Damaged:
        result.fProblem = TProblem::Truncated;
        return result;
    }
    // The last record may still be open and has to be in the fresh store before the swap.
    cutter.Finish();
    store.SwapRecords(fresh);
    return result;
}
