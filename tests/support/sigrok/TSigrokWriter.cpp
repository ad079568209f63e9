/*
 * Feeds libsigrok's srzip output a stream of packets: a header, the sample rate if there is one,
 * the samples, and an end packet. For an ordinary session the constructor opens the output and
 * sends the start, Append adds logic data, and Finish sends the end and lets the output go. A
 * std::exception thrown on the way is kept as text in fError, which stops further packets and is
 * what Finish reports. The two static writers each make a complete small session in one call.
 */
#include <libsigrokcxx/libsigrokcxx.hpp>

#include "support/sigrok/TSigrokWriter.h"

#include "capture/TQvGpibMon_v001.h"
#include "platform/TExceptionText.h"
#include "support/sigrok/TGpibBusSamples.h"

#include <QFile>
#include <map>
#include <vector>

struct TSigrokWriter::TImpl {
    ~TImpl()
    {
        // The output goes first, then the device, and only then is the context touched. The
        // context is null when creating it threw.
        fOutput.reset();
        fDevice.reset();
        if (fContext)
            fContext->set_log_callback_default();
    }

    void Send(const std::shared_ptr<sigrok::Packet>& packet) { fOutput->receive(packet); }

    std::shared_ptr<sigrok::Context> fContext;
    std::shared_ptr<sigrok::UserDevice> fDevice;
    std::shared_ptr<sigrok::Output> fOutput;
    QString fError;
};

namespace {

std::shared_ptr<sigrok::Output> OpenOutput(const std::shared_ptr<sigrok::Context>& context,
                                           const std::shared_ptr<sigrok::UserDevice>& device, const QString& path)
{
    // at() throws when this libsigrok has no srzip module; the callers turn that into their error
    // text like any other failure.
    return context->output_formats().at("srzip")->create_output(QFile::encodeName(path).toStdString(), device);
}

void SendStart(sigrok::Context& context, sigrok::Output& output, quint64 sampleRate)
{
    output.receive(context.create_header_packet(Glib::TimeVal(0, 0)));
    // With a rate of 0 no meta packet is sent at all.
    if (sampleRate > 0) {
        std::map<const sigrok::ConfigKey*, Glib::VariantBase> meta;
        meta[sigrok::ConfigKey::SAMPLERATE] = Glib::Variant<guint64>::create(sampleRate);
        output.receive(context.create_meta_packet(meta));
    }
}

} // namespace

// The unit size rounds up to whole bytes: 8 channels give 1, 9 give (9 + 7) / 8 = 2, and 16 give
// 2. A libsigrok failure does not leave the constructor; it shows up in Finish.
TSigrokWriter::TSigrokWriter(const QString& path, const QStringList& channels, quint64 sampleRate)
    : fImpl(std::make_unique<TImpl>()), fUnitSize(static_cast<unsigned>((channels.size() + 7) / 8))
{
    try {
        fImpl->fContext = sigrok::Context::create();
        fImpl->fDevice = fImpl->fContext->create_user_device("Pelorix8", "test", "1");
        for (qsizetype i = 0; i < channels.size(); ++i)
            fImpl->fDevice->add_channel(static_cast<unsigned>(i), sigrok::ChannelType::LOGIC, channels[i].toStdString());
        fImpl->fOutput = OpenOutput(fImpl->fContext, fImpl->fDevice, path);
        SendStart(*fImpl->fContext, *fImpl->fOutput, sampleRate);
    } catch (const std::exception& error) {
        fImpl->fError = ExceptionText(error);
    }
}

TSigrokWriter::~TSigrokWriter() = default;

void TSigrokWriter::Append(const quint8* data, size_t bytes)
{
    // After a failure or after Finish this quietly does nothing, so callers need to check only the
    // result of Finish.
    if (!fImpl->fOutput || !fImpl->fError.isEmpty() || bytes == 0)
        return;
    try {
        // libsigrok takes a non-const pointer here, hence the cast.
        fImpl->Send(fImpl->fContext->create_logic_packet(const_cast<quint8*>(data), bytes, fUnitSize));
    } catch (const std::exception& error) {
        fImpl->fError = ExceptionText(error);
    }
}

void TSigrokWriter::Append(const std::vector<quint16>& samples)
{
    std::vector<quint8> bytes;
    bytes.reserve(samples.size() * fUnitSize);
    for (const quint16 sample : samples) {
        bytes.push_back(static_cast<quint8>(sample & 0xFF));
        // With two bytes per sample 0xBFC0 is stored as C0 BF; with one byte only C0 is kept, so
        // channels above the eighth are lost.
        if (fUnitSize > 1)
            bytes.push_back(static_cast<quint8>(sample >> 8));
    }
    Append(bytes.data(), bytes.size());
}

bool TSigrokWriter::Finish(QString* error)
{
    if (fImpl->fOutput && fImpl->fError.isEmpty()) {
        try {
            fImpl->Send(fImpl->fContext->create_end_packet());
        } catch (const std::exception& e) {
            fImpl->fError = ExceptionText(e);
        }
    }
    // Released after a failure too. A second Finish then finds no output, sends nothing and
    // returns the same result again.
    fImpl->fOutput.reset();
    if (error)
        *error = fImpl->fError;
    return fImpl->fError.isEmpty();
}

bool TSigrokWriter::WriteAnalogOnly(const QString& path, quint64 sampleRate, QString* error,
                                    const QStringList& logicChannels)
{
    TImpl impl;
    try {
        impl.fContext = sigrok::Context::create();
        impl.fDevice = impl.fContext->create_user_device("Pelorix8", "test", "1");
        for (qsizetype i = 0; i < logicChannels.size(); ++i)
            impl.fDevice->add_channel(static_cast<unsigned>(i), sigrok::ChannelType::LOGIC, logicChannels[i].toStdString());
        // The analog channel takes the index after the logic ones: 16 logic channels use 0 to 15,
        // and A0 gets 16.
        const std::shared_ptr<sigrok::Channel> channel = impl.fDevice->add_channel(
            static_cast<unsigned>(logicChannels.size()), sigrok::ChannelType::ANALOG, "A0");
        impl.fOutput = OpenOutput(impl.fContext, impl.fDevice, path);
        SendStart(*impl.fContext, *impl.fOutput, sampleRate);
        std::vector<float> values = {0.0f, 1.5f, 3.3f, 0.0f};
        impl.Send(impl.fContext->create_analog_packet({channel}, values.data(), static_cast<unsigned>(values.size()),
                                                      sigrok::Quantity::VOLTAGE, sigrok::Unit::VOLT, {}));
        impl.Send(impl.fContext->create_end_packet());
        impl.fOutput.reset();
    } catch (const std::exception& e) {
        if (error)
            *error = ExceptionText(e);
        return false;
    }
    return true;
}

bool TSigrokWriter::WriteAnalyserNamedSession(const QString& path, QString* error)
{
    TGpibBusSamples bus;
    bus.Idle(4);
    // Under ATN: unlisten, listen address 10 (0x20 + 10 is '*') and talk address 0. With the
    // default timing each byte takes 2 + 3 + 2 = 7 samples, so 4 idle samples, 3 commands and 10
    // data bytes make 95 samples.
    for (const char c : QByteArray("?*@"))
        bus.Byte(quint8(c), GpibLine::Atn | GpibLine::Ren);
    for (const char c : QByteArray("VOLT 1.5\r\n"))
        bus.Byte(quint8(c), GpibLine::Ren);
    QStringList names;
    for (int i = 0; i < 16; ++i)
        names << QStringLiteral("D%1").arg(i);
    TSigrokWriter writer(path, names, 1'000'000);
    writer.Append(bus.Samples());
    return writer.Finish(error);
}
