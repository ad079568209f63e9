// libsigrok's headers come first: they pull in glibmm, which must not meet Qt's keyword macros.
#include <libsigrokcxx/libsigrokcxx.hpp>

#include "import/TSigrokSessionWriter.h"

#include "platform/TExceptionText.h"
#include "platform/TFileName.h"

#include <exception>
#include <map>

struct TSigrokSessionWriter::TImpl {
    std::shared_ptr<sigrok::Context> fContext;
    std::shared_ptr<sigrok::UserDevice> fDevice;
    std::shared_ptr<sigrok::Output> fOutput;
    QString fError;

    // Runs one step of the session; the first failure stops every later one.
    template <typename TStep>
    void Run(TStep step)
    {
        if (!fError.isEmpty())
            return;
        try {
            step();
        } catch (const std::exception& error) {
            fError = ExceptionText(error);
        }
    }
};

TSigrokSessionWriter::TSigrokSessionWriter(const QString& path, const QStringList& channels, quint64 sampleRate)
    : fImpl(std::make_unique<TImpl>()), fUnitSize(static_cast<unsigned>((channels.size() + 7) / 8))
{
    fImpl->Run([&] {
        TImpl& impl = *fImpl;
        impl.fContext = sigrok::Context::create();
        impl.fDevice = impl.fContext->create_user_device("Pelorix8", "GPIB capture", PELORIX8_VERSION);
        for (qsizetype i = 0; i < channels.size(); ++i)
            impl.fDevice->add_channel(static_cast<unsigned>(i), sigrok::ChannelType::LOGIC, channels[i].toStdString());
        impl.fOutput = impl.fContext->output_formats().at("srzip")->create_output(
            FileName::ToSystem(path).toStdString(), impl.fDevice);
        impl.fOutput->receive(impl.fContext->create_header_packet(Glib::TimeVal(0, 0)));
        std::map<const sigrok::ConfigKey*, Glib::VariantBase> meta;
        meta[sigrok::ConfigKey::SAMPLERATE] = Glib::Variant<guint64>::create(sampleRate);
        impl.fOutput->receive(impl.fContext->create_meta_packet(meta));
    });
}

TSigrokSessionWriter::~TSigrokSessionWriter() = default;

void TSigrokSessionWriter::Append(const quint8* data, size_t bytes)
{
    if (bytes == 0)
        return;
    fImpl->Run([&] {
        // libsigrok only reads the samples; its packet takes them without const.
        fImpl->fOutput->receive(fImpl->fContext->create_logic_packet(const_cast<quint8*>(data), bytes, fUnitSize));
    });
}

bool TSigrokSessionWriter::Finish(QString& error)
{
    fImpl->Run([&] { fImpl->fOutput->receive(fImpl->fContext->create_end_packet()); });
    fImpl->fOutput.reset();
    error = fImpl->fError;
    return error.isEmpty();
}
