/*
 * Turns the arguments of the adapter commands into a TAdapterArgs and sets the chosen adapter as
 * the driver backend. ParseAdapterArgs stops at the first bad argument, so after a false return
 * the result may be partly filled. TCliBackend owns the backend from Install to its destructor,
 * which puts the former one back.
 */
#include "cli/CliAdapter.h"

#include "cli/CliReport.h"
#include "simulator/TAdapterChoice.h"

namespace {

const QString kAdapter = QStringLiteral("--adapter");
const QString kSet = QStringLiteral("--set");
const QString kDefaultAdapter = QStringLiteral("usb");

} // namespace

QString TAdapterArgs::Name() const
{
    return fAdapter.isEmpty() ? kDefaultAdapter : fAdapter;
}

bool ParseAdapterArgs(const QStringList& args, const QStringList& valueOptions, bool withSets,
                      const char* usage, TAdapterArgs& parsed)
{
    const QStringList options = valueOptions + QStringList{kAdapter};
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (withSets && arg == kSet) {
            // For `--set A=1 B=2 --adapter usb` the loop takes A=1 and B=2 and leaves i on B=2, so
            // the outer step goes on to --adapter. When nothing was taken, i + 1 still equals
            // first.
            const qsizetype first = i + 1;
            while (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--")))
                parsed.fSets << args[++i];
            if (i + 1 == first) {
                UsageError(usage, QStringLiteral("--set needs NAME=VALUE"));
                return false;
            }
            continue;
        }
        // Only the first '=' splits: --name=a=b has the value a=b.
        const qsizetype equals = arg.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? arg : arg.left(equals);
        if (!arg.startsWith(QLatin1String("--")) || !options.contains(name)) {
            UsageError(usage, QStringLiteral("unknown argument '%1'").arg(arg));
            return false;
        }
        QString value;
        if (equals >= 0) {
            value = arg.mid(equals + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            UsageError(usage, QStringLiteral("option '%1' needs a value").arg(name));
            return false;
        }
        if (parsed.fOptions.contains(name) || (name == kAdapter && !parsed.fAdapter.isEmpty())) {
            UsageError(usage, QStringLiteral("option '%1' given twice").arg(name));
            return false;
        }
        if (name == kAdapter)
            parsed.fAdapter = value;
        else
            parsed.fOptions.insert(name, value);
    }
    return true;
}

TCliBackend::~TCliBackend()
{
    // Without a successful Install there is nothing to put back. This body runs before the members
    // are destroyed, so the driver has left fBackend before it is freed.
    if (fBackend)
        SetMpusbBackend(fPrevious);
}

bool TCliBackend::Install(const QString& adapter)
{
    TAdapterChoice choice = ChooseAdapter(adapter);
    if (!choice.fBackend) {
        ReportMessage(choice.fError);
        return false;
    }
    fBackend = std::move(choice.fBackend);
    fPrevious = SetMpusbBackend(fBackend.get());
    return true;
}
