#include "simulator/TSimScenario.h"

#include "platform/TAnsiText.h"


namespace {

// A record line is read like a line of the system data file: fields separated by runs of blanks,
// tabs or commas.
QList<QStringView> Fields(QStringView line)
{
    QList<QStringView> fields;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        const bool separator = i == line.size() || line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t')
                               || line[i] == QLatin1Char(',');
        if (!separator) {
            if (start < 0)
                start = i;
        } else if (start >= 0) {
            fields.append(line.mid(start, i - start));
            start = -1;
        }
    }
    return fields;
}

// The integer field syntax of the system data file: an optional sign, then "$", "x", "X", "0x" or
// "0X" and hexadecimal digits, or decimal digits. Hexadecimal is a 32-bit pattern; decimal must fit
// a signed 32-bit number.
std::optional<qint64> IntegerField(QStringView field)
{
    qsizetype i = 0;
    while (i < field.size() && field[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == QLatin1Char('+') || field[i] == QLatin1Char('-'))) {
        negative = field[i] == QLatin1Char('-');
        ++i;
    }
    QStringView rest = field.mid(i);
    int base = 10;
    for (const char* prefix : {"$", "0x", "0X", "x", "X"}) {
        if (rest.startsWith(QLatin1String(prefix))) {
            rest = rest.mid(qsizetype(qstrlen(prefix)));
            base = 16;
            break;
        }
    }
    if (rest.isEmpty() || rest.size() > (base == 16 ? 8 : 10))
        return std::nullopt;
    qint64 magnitude = 0;
    for (QChar c : rest) {
        const int digit = c.isDigit() ? c.digitValue()
                          : base == 16 && c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')
                              ? c.toLower().unicode() - 'a' + 10
                              : -1;
        if (digit < 0 || c.unicode() > 0x7F)
            return std::nullopt;
        magnitude = magnitude * base + digit;
    }
    if (base == 10 && magnitude > (negative ? 2147483648LL : 2147483647LL))
        return std::nullopt;
    return negative ? -magnitude : magnitude;
}

struct TDirective {
    const char* fName;
    bool fHasArgument;
    qint64 fMax;
};

constexpr TDirective kDirectives[] = {
    {"gap", true, 3600000},
    {"my-address", true, 30},
    {"timeout", true, 255},
    {"status", true, 255},
    {"loop", false, 0},
    {"latency", true, 1000},
};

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
            if (directive->fHasArgument) {
                const std::optional<qint64> argument =
                    words.size() == 2 ? IntegerField(words[1]) : std::nullopt;
                if (!argument || *argument < 0 || *argument > directive->fMax)
                    return fail(number, QStringLiteral("\"# %1\" wants one number from 0 to %2")
                                            .arg(QLatin1String(directive->fName))
                                            .arg(directive->fMax));
                value = *argument;
            } else if (words.size() != 1) {
                return fail(number, QStringLiteral("\"# %1\" takes no argument")
                                        .arg(QLatin1String(directive->fName)));
            }
            const QLatin1String name(directive->fName);
            if (name == QLatin1String("gap")) {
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
        const QList<QStringView> fields = Fields(line);
        if (fields.isEmpty())
            continue;
        if (fields.size() % 2 == 0)
            return fail(number, QStringLiteral("a record is a mode followed by as many state bytes as data bytes"));
        QByteArray bytes;
        for (QStringView field : fields) {
            const std::optional<qint64> value = IntegerField(field);
            if (!value)
                return fail(number, QStringLiteral("\"%1\" is not a number").arg(field));
            bytes.append(char(quint8(*value)));
        }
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
