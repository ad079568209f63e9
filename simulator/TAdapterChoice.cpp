#include "simulator/TAdapterChoice.h"

#include "platform/TFileError.h"
#include "platform/TUsbBackend.h"
#include "simulator/TSimAdapter.h"

namespace {

const QString kOptionPrefix = QStringLiteral("--adapter=");
const QString kUsb = QStringLiteral("usb");
const QString kSim = QStringLiteral("sim");

} // namespace

TAdapterChoice ChooseAdapter(const QString& option)
{
    QString value = option.startsWith(kOptionPrefix) ? option.mid(kOptionPrefix.size()) : option;
    TAdapterChoice choice;
    if (value.isEmpty() || value == kUsb) {
        choice.fBackend = std::make_unique<TLibusbBackend>();
        choice.fDescription = QStringLiteral("USB adapter");
        return choice;
    }
    if (value == kSim) {
        choice.fBackend = std::make_unique<TSimAdapter>(TSimScenario::Demo());
        choice.fDescription = QStringLiteral("simulated adapter (demo scenario)");
        return choice;
    }
    if (value.startsWith(kSim + QLatin1Char(':')) && value.size() > kSim.size() + 1) {
        const QString path = value.mid(kSim.size() + 1);
        QString error;
        std::optional<TSimScenario> scenario;
        try {
            scenario = TSimScenario::Load(path, &error);
        } catch (const TFileError& failure) {
            // The command line is the front ends' boundary: an unreadable scenario is reported there.
            error = QStringLiteral("The scenario cannot be read: %1").arg(failure.Text());
        }
        if (!scenario) {
            choice.fError = error;
            return choice;
        }
        choice.fBackend = std::make_unique<TSimAdapter>(std::move(*scenario));
        choice.fDescription = QStringLiteral("simulated adapter (%1)").arg(path);
        return choice;
    }
    choice.fError = QStringLiteral("Unknown adapter \"%1\": use --adapter=usb, --adapter=sim or "
                                   "--adapter=sim:SCENARIO.")
                        .arg(option);
    return choice;
}

QString AdapterLastError(const TMpusbBackend* backend)
{
    if (const auto* usb = dynamic_cast<const TLibusbBackend*>(backend))
        return usb->LastError();
    if (const auto* sim = dynamic_cast<const TSimAdapter*>(backend))
        return sim->LastError();
    return {};
}
