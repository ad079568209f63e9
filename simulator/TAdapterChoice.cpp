#include "simulator/TAdapterChoice.h"

#include "platform/TFileError.h"
#include "platform/TUsbBackend.h"
#include "simulator/TSimAdapter.h"

#include <QStandardPaths>

namespace {

const QString kOptionPrefix = QStringLiteral("--adapter=");
const QString kUsb = QStringLiteral("usb");
const QString kSim = QStringLiteral("sim");

// Where the simulated adapter keeps its EEPROM image between runs, so that what the Option dialog
// writes is there for the next run and for `pelorix8-cli eeprom`, as with the real adapter.
QString SimImagePath()
{
    const QByteArray fromEnv = qgetenv("PELORIX8_SIM_EEPROM");
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/pelorix8/sim-eeprom.bin");
}

// The simulated adapter playing `scenario`, with its stored EEPROM image.
void ChooseSimAdapter(TAdapterChoice& choice, TSimScenario scenario, const QString& description)
{
    auto adapter = std::make_unique<TSimAdapter>(std::move(scenario));
    // A demo may loop for hours; nobody reads the exchanges back.
    adapter->SetKeepExchanges(false);
    if (!adapter->KeepImageIn(SimImagePath())) {
        choice.fError = adapter->LastError() + QStringLiteral(" Delete the file to start from the default settings.");
        return;
    }
    choice.fBackend = std::move(adapter);
    choice.fDescription = description;
}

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
        ChooseSimAdapter(choice, TSimScenario::Demo(), QStringLiteral("simulated adapter (demo scenario)"));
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
        ChooseSimAdapter(choice, std::move(*scenario), QStringLiteral("simulated adapter (%1)").arg(path));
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
