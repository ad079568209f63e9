#include "simulator/TSimScenario.h"

#include "capture/TQvGpibMon_v001_TimeField.h"
#include "platform/TAnsiText.h"
#include "settings/TIntegerText.h"
#include "settings/TQvSysUtils_v021.h"

namespace {

// The integer field syntax of the system data file, for 32 bits: hexadecimal is a bit pattern,
// decimal must fit a signed 32-bit number.
std::optional<qint64> IntegerField(QStringView field)
{
    qint32 code = 0;
    const qint32 value = IntegerText::Read<qint32>(field, code);
    if (code != 0)
        return std::nullopt;
    return value;
}

enum class TArgument { None, Required, Optional };

struct TDirective {
    const char* fName;
    TArgument fArgument;
    qint64 fMin;
    qint64 fMax;
};

constexpr qint64 kMaxExchange = 2147483647;

constexpr TDirective kDirectives[] = {
    {"gap", TArgument::Required, 0, 3600000},
    {"my-address", TArgument::Required, 0, 30},
    {"timeout", TArgument::Required, 0, 255},
    {"status", TArgument::Required, 0, 255},
    {"loop", TArgument::None, 0, 0},
    {"latency", TArgument::Required, 0, 1000},
    // Faults: at this point of the scenario without a number, at that exchange with one.
    {"write-fail", TArgument::Optional, 1, kMaxExchange},
    {"write-timeout", TArgument::Optional, 1, kMaxExchange},
    {"read-fail", TArgument::Optional, 1, kMaxExchange},
    {"read-timeout", TArgument::Optional, 1, kMaxExchange},
    {"unplug", TArgument::Optional, 1, kMaxExchange},
    {"unplug-at-read", TArgument::Optional, 1, kMaxExchange},
};

// The fault a directive names, if it names one.
std::optional<TSimFault> FaultOf(QLatin1String name)
{
    const struct {
        const char* fName;
        TSimFault fFault;
    } faults[] = {
        {"write-fail", TSimFault::WriteFail},   {"write-timeout", TSimFault::WriteTimeout},
        {"read-fail", TSimFault::ReadFail},     {"read-timeout", TSimFault::ReadTimeout},
        {"unplug", TSimFault::Unplug},          {"unplug-at-read", TSimFault::UnplugAtRead},
    };
    for (const auto& f : faults) {
        if (name == QLatin1String(f.fName))
            return f.fFault;
    }
    return std::nullopt;
}

QString LineError(int number, const QString& what)
{
    return QStringLiteral("line %1: %2").arg(number).arg(what);
}

} // namespace

std::optional<TSimScenario> TSimScenario::Parse(const QStringList& lines, QString* error)
{
    TSimScenario scenario;
    quint32 gapMs = 0;
    auto fail = [&](int number, const QString& what) {
        if (error)
            *error = LineError(number, what);
        return std::nullopt;
    };
    for (int index = 0; index < lines.size(); ++index) {
        const int number = index + 1;
        QString line = lines[index];
        line.remove(QLatin1Char('\r'));
        if (line.startsWith(QLatin1Char('#'))) {
            const QStringList words = line.mid(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const TDirective* directive = nullptr;
            for (const TDirective& d : kDirectives) {
                if (!words.isEmpty() && words[0] == QLatin1String(d.fName))
                    directive = &d;
            }
            // Any other "#" line is a comment.
            if (!directive)
                continue;
            qint64 value = 0;
            const bool given = words.size() > 1;
            if (directive->fArgument == TArgument::None && given)
                return fail(number, QStringLiteral("\"# %1\" takes no argument")
                                        .arg(QLatin1String(directive->fName)));
            if (given || directive->fArgument == TArgument::Required) {
                const std::optional<qint64> argument =
                    words.size() == 2 ? IntegerField(words[1]) : std::nullopt;
                if (!argument || *argument < directive->fMin || *argument > directive->fMax)
                    return fail(number, QStringLiteral("\"# %1\" wants %2number from %3 to %4")
                                            .arg(QLatin1String(directive->fName),
                                                 directive->fArgument == TArgument::Optional
                                                     ? QStringLiteral("no argument or one ")
                                                     : QStringLiteral("one "))
                                            .arg(directive->fMin)
                                            .arg(directive->fMax));
                value = *argument;
            }
            const QLatin1String name(directive->fName);
            if (const std::optional<TSimFault> fault = FaultOf(name)) {
                if (given) {
                    scenario.fFaults.push_back({quint32(value), *fault});
                } else {
                    TSimStep step;
                    step.fKind = TSimStep::TKind::Fault;
                    step.fGapMs = gapMs;
                    step.fFault = *fault;
                    scenario.fSteps.push_back(step);
                }
            } else if (name == QLatin1String("gap")) {
                gapMs = quint32(value);
            } else if (name == QLatin1String("my-address")) {
                scenario.fMyAddress = quint8(value);
            } else if (name == QLatin1String("timeout")) {
                scenario.fTimeoutS = quint8(value);
            } else if (name == QLatin1String("latency")) {
                scenario.fLatencyMs = quint32(value);
            } else if (name == QLatin1String("status")) {
                TSimStep step;
                step.fKind = TSimStep::TKind::Status;
                step.fGapMs = gapMs;
                step.fStatus = quint8(value);
                scenario.fSteps.push_back(step);
            } else {
                scenario.fLoop = true;
            }
            continue;
        }
        QList<QStringView> fields = TQvSysUtils::BlankFields(line);
        if (fields.isEmpty())
            continue;
        // A saved capture's record time, after the state bytes, plays no part in the scenario.
        if (fields.size() % 2 == 0 && SysTimeField::Parse(fields.last().toLatin1()))
            fields.removeLast();
        if (fields.size() % 2 == 0)
            return fail(number, QStringLiteral("a record is a mode followed by as many state bytes as data bytes"));
        QByteArray bytes;
        for (QStringView field : fields) {
            const std::optional<qint64> value = IntegerField(field);
            if (!value)
                return fail(number, QStringLiteral("\"%1\" is not a number").arg(field));
            bytes.append(char(quint8(*value)));
        }
        // The program's own sent lines are made again by the program when it is addressed to talk.
        if (quint8(bytes[0]) == kSimSentMode)
            continue;
        const qsizetype count = (bytes.size() - 1) / 2;
        const QByteArray dat = bytes.mid(1, count);
        const QByteArray cnt = bytes.mid(1 + count, count);
        // The adapter reports at most 30 bytes per reply; a longer burst arrives as several replies
        // of the same mode, back to back.
        qsizetype offset = 0;
        do {
            TSimStep step;
            step.fGapMs = offset == 0 ? gapMs : 0;
            step.fMode = quint8(bytes[0]);
            step.fDat = dat.mid(offset, kSimMaxReplyBytes);
            step.fCnt = cnt.mid(offset, kSimMaxReplyBytes);
            scenario.fSteps.push_back(step);
            offset += kSimMaxReplyBytes;
        } while (offset < count);
    }
    return scenario;
}

std::optional<TSimScenario> TSimScenario::Parse(const QString& text, QString* error)
{
    return Parse(text.split(QLatin1Char('\n')), error);
}

std::optional<TSimScenario> TSimScenario::Load(const QString& path, QString* error)
{
    TAnsiTextReader reader(path);
    QStringList lines;
    QString line;
    while (reader.ReadLine(line))
        lines << line;
    QString lineError;
    std::optional<TSimScenario> scenario = Parse(lines, &lineError);
    if (!scenario && error)
        *error = QStringLiteral("%1: %2").arg(path, lineError);
    return scenario;
}

TSimScenario TSimScenario::Demo()
{
    return Parse(QString::fromLatin1(SimDemoScenarioText()), nullptr).value();
}
