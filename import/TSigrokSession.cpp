// libsigrok's headers come first: they pull in glibmm, which must not meet Qt's keyword macros.
#include <libsigrokcxx/libsigrokcxx.hpp>
#include <zip.h>

#include "import/TSigrokSession.h"

#include "import/TSigrokChunkCheck.h"
#include "platform/TExceptionText.h"
#include "platform/TFileName.h"

#include <QStringList>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace {

// Every zip archive starts with a local file header.
const QByteArray kZipMagic("PK\x03\x04", 4);
// The members every session file has, and the logic data: "logic-1" or its pieces "logic-1-N".
const char* const kVersionEntry = "version";
const char* const kMetadataEntry = "metadata";
const QLatin1String kLogicEntry("logic-1");
// libsigrok's warnings and errors are kept to explain a failure; the last few say enough.
constexpr qsizetype kKeptMessages = 4;

struct TArchiveSurvey {
    bool fOpened = false;
    QString fZipError;
    bool fHasVersion = false;
    bool fHasMetadata = false;
    // The logic pieces in the order libsigrok reads them: "logic-1" alone, or "logic-1-N" by N.
    std::vector<TSigrokChunkCheck::TChunk> fChunks;
};

// The number N of a piece "logic-1-N"; 0 for "logic-1"; -1 for any other entry.
qint64 ChunkNumber(QLatin1String name)
{
    if (name == kLogicEntry)
        return 0;
    const QLatin1String prefix(kLogicEntry.data(), kLogicEntry.size());
    if (!name.startsWith(prefix) || name.size() <= prefix.size() + 1 || name[prefix.size()] != QLatin1Char('-'))
        return -1;
    bool ok = false;
    const qint64 number = QString(name.mid(prefix.size() + 1)).toLongLong(&ok);
    return ok && number > 0 ? number : -1;
}

TArchiveSurvey SurveyArchive(const QString& path)
{
    TArchiveSurvey survey;
    int error = 0;
    zip_t* archive = zip_open(FileName::ToSystem(path).constData(), ZIP_RDONLY, &error);
    if (!archive) {
        zip_error_t text;
        zip_error_init_with_code(&text, error);
        survey.fZipError = QString::fromLocal8Bit(zip_error_strerror(&text));
        zip_error_fini(&text);
        return survey;
    }
    survey.fOpened = true;
    std::map<qint64, TSigrokChunkCheck::TChunk> chunks;
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            continue;
        const QLatin1String name(stat.name);
        survey.fHasVersion |= name == QLatin1String(kVersionEntry);
        survey.fHasMetadata |= name == QLatin1String(kMetadataEntry);
        const qint64 number = ChunkNumber(name);
        if (number >= 0 && (stat.valid & ZIP_STAT_SIZE) && (stat.valid & ZIP_STAT_CRC))
            chunks[number] = {QString(name), stat.size, stat.crc};
    }
    zip_discard(archive);
    for (auto& [number, chunk] : chunks)
        survey.fChunks.push_back(std::move(chunk));
    return survey;
}

// libsigrok's main loop runs on the thread's default GLib context, which is also the one Qt's event
// loop runs on. A context of its own for the time of a run keeps the two apart, so the program can
// handle its window's events from inside a run.
class TOwnMainContext {
public:
    TOwnMainContext() : fContext(g_main_context_new()) { g_main_context_push_thread_default(fContext); }
    ~TOwnMainContext()
    {
        g_main_context_pop_thread_default(fContext);
        g_main_context_unref(fContext);
    }
    TOwnMainContext(const TOwnMainContext&) = delete;
    TOwnMainContext& operator=(const TOwnMainContext&) = delete;

private:
    GMainContext* fContext;
};

} // namespace

struct TSigrokSession::TImpl {
    ~TImpl()
    {
        fSession.reset();
        if (fContext) {
            // libsigrok keeps the log callback process-wide: it must not outlive the context.
            fContext->set_log_callback_default();
        }
    }

    QString Messages(const sigrok::Error& error) const
    {
        return fMessages.isEmpty() ? ExceptionText(error) : fMessages.join(QLatin1String("; "));
    }

    std::shared_ptr<sigrok::Context> fContext;
    std::shared_ptr<sigrok::Session> fSession;
    std::vector<TChannel> fChannels;
    quint64 fSampleRate = 0;
    std::vector<TSigrokChunkCheck::TChunk> fChunks;
    quint64 fLogicBytes = 0;
    QStringList fMessages;
};

bool TSigrokSession::StartsAsZip(const QString& path)
{
    return OpenProblem(path) == 0;
}

int TSigrokSession::OpenProblem(const QString& path)
{
    const std::optional<struct stat> status = FileName::Status(path);
    if (!status)
        return errno;
    if (S_ISDIR(status->st_mode))
        return EISDIR;
    const int fd = ::open(FileName::ToSystem(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    QByteArray start(kZipMagic.size(), '\0');
    const ssize_t got = ::read(fd, start.data(), static_cast<size_t>(start.size()));
    const int error = got < 0 ? errno : 0;
    ::close(fd);
    if (error != 0)
        return error;
    return start == kZipMagic ? 0 : -1;
}

TSigrokSession::TSigrokSession(std::unique_ptr<TImpl> impl) : fImpl(std::move(impl)) {}

TSigrokSession::~TSigrokSession() = default;

std::unique_ptr<TSigrokSession> TSigrokSession::Open(const QString& path, TOpenFailure& failure, QString& detail)
{
    failure = TOpenFailure::None;
    detail.clear();
    const int problem = OpenProblem(path);
    if (problem > 0) {
        failure = TOpenFailure::NotOpened;
        detail = FileName::Reason(problem);
        return nullptr;
    }
    if (problem < 0) {
        failure = TOpenFailure::NotSigrok;
        return nullptr;
    }
    const TArchiveSurvey survey = SurveyArchive(path);
    if (!survey.fOpened) {
        failure = TOpenFailure::Damaged;
        detail = survey.fZipError;
        return nullptr;
    }
    if (!survey.fHasVersion || !survey.fHasMetadata) {
        failure = TOpenFailure::NotSigrok;
        return nullptr;
    }

    auto impl = std::make_unique<TImpl>();
    impl->fChunks = survey.fChunks;
    for (const TSigrokChunkCheck::TChunk& chunk : survey.fChunks)
        impl->fLogicBytes += chunk.fSize;
    try {
        impl->fContext = sigrok::Context::create();
        TImpl* keep = impl.get();
        impl->fContext->set_log_level(sigrok::LogLevel::WARN);
        impl->fContext->set_log_callback([keep](const sigrok::LogLevel*, std::string message) {
            keep->fMessages << QString::fromStdString(message);
            if (keep->fMessages.size() > kKeptMessages)
                keep->fMessages.removeFirst();
        });
        impl->fSession = impl->fContext->load_session(FileName::ToSystem(path).toStdString());
    } catch (const sigrok::Error& error) {
        failure = TOpenFailure::NotSigrok;
        detail = impl->Messages(error);
        return nullptr;
    }

    const std::vector<std::shared_ptr<sigrok::Device>> devices = impl->fSession->devices();
    if (!devices.empty()) {
        const std::shared_ptr<sigrok::Device>& device = devices.front();
        for (const std::shared_ptr<sigrok::Channel>& channel : device->channels()) {
            if (channel->type() == sigrok::ChannelType::LOGIC && channel->enabled())
                impl->fChannels.push_back({static_cast<int>(channel->index()), QString::fromStdString(channel->name())});
        }
        try {
            const Glib::VariantBase rate = device->config_get(sigrok::ConfigKey::SAMPLERATE);
            impl->fSampleRate = Glib::VariantBase::cast_dynamic<Glib::Variant<guint64>>(rate).get();
        } catch (const std::exception&) {
            // No rate at all reads as 0, which the caller refuses like a rate of 0.
            impl->fSampleRate = 0;
        }
    }
    return std::unique_ptr<TSigrokSession>(new TSigrokSession(std::move(impl)));
}

const std::vector<TSigrokSession::TChannel>& TSigrokSession::LogicChannels() const
{
    return fImpl->fChannels;
}

quint64 TSigrokSession::SampleRate() const
{
    return fImpl->fSampleRate;
}

quint64 TSigrokSession::LogicBytes() const
{
    return fImpl->fLogicBytes;
}

TSigrokSession::TStreamEnd TSigrokSession::Stream(const TLogicSink& sink, QString& detail)
{
    const TOwnMainContext ownContext;
    sigrok::Session& session = *fImpl->fSession;
    TSigrokChunkCheck check(fImpl->fChunks);
    bool stopped = false;
    // Nothing may be thrown through libsigrok's C frames: a failure of the sink is carried past
    // them and thrown again once the run is over.
    std::exception_ptr sinkFailure;
    session.add_datafeed_callback([&](std::shared_ptr<sigrok::Device>, std::shared_ptr<sigrok::Packet> packet) {
        if (stopped || packet->type() != sigrok::PacketType::LOGIC)
            return;
        const auto logic = std::dynamic_pointer_cast<sigrok::Logic>(packet->payload());
        const auto* data = static_cast<const quint8*>(logic->data_pointer());
        check.Feed(data, logic->data_length());
        bool goOn = false;
        try {
            goOn = sink(data, logic->data_length(), logic->unit_size());
        } catch (...) {
            sinkFailure = std::current_exception();
        }
        if (goOn)
            return;
        stopped = true;
        try {
            session.stop();
        } catch (const sigrok::Error&) {
            // The run still ends at the next block, which is not taken any more.
        }
    });
    TStreamEnd end = TStreamEnd::Complete;
    try {
        session.start();
        session.run();
    } catch (const sigrok::Error& error) {
        end = TStreamEnd::Failed;
        detail = fImpl->Messages(error);
    }
    session.remove_datafeed_callbacks();
    if (sinkFailure)
        std::rethrow_exception(sinkFailure);
    if (end == TStreamEnd::Failed)
        return end;
    if (stopped)
        return TStreamEnd::Stopped;
    return check.Whole(&detail) ? TStreamEnd::Complete : TStreamEnd::Damaged;
}
