/*
 * Turns scenario text into the compact step list that the simulated adapter plays back. Three
 * readers, for a list of lines, a single text and a file, feed ReadLines, which numbers the lines
 * and hands them to one TScenarioLines. Lines starting with # carry settings and scripted events,
 * other lines are bus records that become reply steps. Steps are small heads in play order, with
 * reply bytes packed in chunks beside them, and Step joins the two again on demand. Line order
 * matters, and the first bad line discards the whole scenario.
 */
#include "simulator/TSimScenario.h"

#include "capture/TQvGpibMon_v001_TimeField.h"
#include "platform/TAnsiText.h"
#include "settings/TIntegerText.h"
#include "settings/TQvSysUtils_v021.h"

#include <algorithm>
#include <limits>

namespace {

// The integer field syntax of the system data file, for 32 bits: hexadecimal is a bit pattern,
// decimal must fit a signed 32-bit number.
std::optional<qint64> IntegerField(QStringView field)
{
    qint32 code = 0;
    const qint32 value = IntegerText::Read<qint32>(field, code);
    if (code != 0)
        return std::nullopt;
    // Widened so that callers can compare it with the qint64 limits of the directive table. A bit
    // pattern with the top bit set arrives here negative: all ones gives -1, which a directive
    // with a minimum of 0 refuses.
    return value;
}

enum class TArgument { None, Required, Optional };

// What a directive sets, beside the faults, which all work alike.
enum class TSetting { Fault, Gap, MyAddress, Timeout, Status, Loop, Latency };

// One row of the directive table. fMin and fMax are inclusive and are checked before the value is
// narrowed to its target type, so they must stay within that type. fFault is read only when
// fSetting is Fault.
struct TDirective {
    const char* fName;
    TArgument fArgument;
    qint64 fMin;
    qint64 fMax;
    TSetting fSetting;
    TSimFault fFault = TSimFault::ReadTimeout;
};

// The largest decimal that IntegerField can return. Exchange numbers start at 1, so the fault rows
// refuse 0.
constexpr qint64 kMaxExchange = 2147483647;

using namespace SimDirective;

constexpr TDirective kDirectives[] = {
    {kGap, TArgument::Required, 0, 3600000, TSetting::Gap},
    {kMyAddress, TArgument::Required, 0, 30, TSetting::MyAddress},
    {kTimeout, TArgument::Required, 0, 255, TSetting::Timeout},
    {kStatus, TArgument::Required, 0, 255, TSetting::Status},
    {kLoop, TArgument::None, 0, 0, TSetting::Loop},
    {kLatency, TArgument::Required, 0, 1000, TSetting::Latency},
    // Faults: at this point of the scenario without a number, at that exchange with one.
    {kWriteFail, TArgument::Optional, 1, kMaxExchange, TSetting::Fault, TSimFault::WriteFail},
    {kWriteTimeout, TArgument::Optional, 1, kMaxExchange, TSetting::Fault, TSimFault::WriteTimeout},
    {kReadFail, TArgument::Optional, 1, kMaxExchange, TSetting::Fault, TSimFault::ReadFail},
    {kReadTimeout, TArgument::Optional, 1, kMaxExchange, TSetting::Fault, TSimFault::ReadTimeout},
    {kUnplug, TArgument::Optional, 1, kMaxExchange, TSetting::Fault, TSimFault::Unplug},
    {kUnplugAtRead, TArgument::Optional, 1, kMaxExchange, TSetting::Fault, TSimFault::UnplugAtRead},
};

QString LineError(qint64 number, const QString& what)
{
    return QStringLiteral("line %1: %2").arg(number).arg(what);
}

// Takes a scenario's lines one after the other, so that a long file is never held whole: each
// record goes straight into the scenario's compact steps.
class TScenarioLines {
public:
    explicit TScenarioLines(TSimScenario& scenario) : fScenario(scenario) {}

    // Takes line `number` (from 1); false, with `error` ("line N: ..."), when it is neither a
    // record nor a known directive with a valid argument.
    bool Take(QStringView line, qint64 number, QString& error);

private:
    bool Directive(QStringView line, QString& what);
    bool Record(QStringView line, QString& what);

    TSimScenario& fScenario;
    // Stays in force for all later steps until another gap directive replaces it; adding a step
    // does not reset it.
    quint32 fGapMs = 0;
    // Record takes views into this buffer, so it must not change until AddReply has copied the
    // bytes.
    QByteArray fFields; // the record's fields as bytes, kept from line to line
};

bool TScenarioLines::Take(QStringView line, qint64 number, QString& error)
{
    QString what;
    const bool taken = line.startsWith(u'#') ? Directive(line, what) : Record(line, what);
    if (!taken)
        error = LineError(number, what);
    return taken;
}

bool TScenarioLines::Directive(QStringView line, QString& what)
{
    // Empty parts are skipped, so the name may follow the # directly or after several spaces. The
    // name itself must match exactly, including case.
    const QList<QStringView> words = line.sliced(1).split(u' ', Qt::SkipEmptyParts);
    const TDirective* directive = nullptr;
    for (const TDirective& d : kDirectives) {
        if (!words.isEmpty() && words[0] == QLatin1String(d.fName))
            directive = &d;
    }
    // Any other "#" line is a comment.
    if (!directive)
        return true;
    // Remains 0 when no argument is given, which happens only for a directive without argument or
    // a fault placed by its position; neither reads it.
    qint64 value = 0;
    const bool given = words.size() > 1;
    if (directive->fArgument == TArgument::None && given) {
        what = QStringLiteral("\"# %1\" takes no argument").arg(QLatin1String(directive->fName));
        return false;
    }
    if (given || directive->fArgument == TArgument::Required) {
        // Anything but exactly one argument becomes nullopt, so a missing required number, a
        // surplus word, a malformed number and one out of range all end in the same message.
        const std::optional<qint64> argument = words.size() == 2 ? IntegerField(words[1]) : std::nullopt;
        if (!argument || *argument < directive->fMin || *argument > directive->fMax) {
            what = QStringLiteral("\"# %1\" wants %2number from %3 to %4")
                       .arg(QLatin1String(directive->fName),
                            directive->fArgument == TArgument::Optional ? QStringLiteral("no argument or one ")
                                                                        : QStringLiteral("one "))
                       .arg(directive->fMin)
                       .arg(directive->fMax);
            return false;
        }
        value = *argument;
    }
    switch (directive->fSetting) {
    case TSetting::Fault:
        // A numbered fault is tied to an exchange wherever its line stands. Without a number it
        // becomes a step, played after the steps before it and after the current gap.
        if (given)
            fScenario.fFaults.push_back({quint32(value), directive->fFault});
        else
            fScenario.AddFault(fGapMs, directive->fFault);
        break;
    case TSetting::Gap: fGapMs = quint32(value); break;
    case TSetting::MyAddress: fScenario.fMyAddress = quint8(value); break;
    case TSetting::Timeout: fScenario.fTimeoutS = quint8(value); break;
    case TSetting::Latency: fScenario.fLatencyMs = quint32(value); break;
    case TSetting::Status: fScenario.AddStatus(fGapMs, quint8(value)); break;
    case TSetting::Loop: fScenario.fLoop = true; break;
    }
    return true;
}

bool TScenarioLines::Record(QStringView line, QString& what)
{
    QList<QStringView> fields = TQvSysUtils::BlankFields(line);
    if (fields.isEmpty())
        return true;
    // A saved capture's record time, after the state bytes, plays no part in the scenario.
    if (fields.size() % 2 == 0 && SysTimeField::Parse(fields.last().toLatin1()))
        fields.removeLast();
    // The count must be odd: one mode, then n data and n state bytes. Two bytes on the bus make 5
    // fields, or 6 with a record time, which has been removed by now.
    if (fields.size() % 2 == 0) {
        what = QStringLiteral("a record is a mode followed by as many state bytes as data bytes");
        return false;
    }
    fFields.clear();
    for (QStringView field : fields) {
        const std::optional<qint64> value = IntegerField(field);
        if (!value) {
            what = QStringLiteral("\"%1\" is not a number").arg(field);
            return false;
        }
        // Narrowing keeps the low eight bits, so -1 is stored as 255.
        fFields.append(char(quint8(*value)));
    }
    // The program's own sent lines are made again by the program when it is addressed to talk.
    const quint8 mode = quint8(fFields[0]);
    // Tested after the fields are converted, so a malformed sent line is still an error. A skipped
    // line adds no step, and its gap is not carried over to the next one.
    if (mode == kSimSentMode)
        return true;
    // With 5 bytes count is 2: byte 0 is the mode, bytes 1 and 2 are data, bytes 3 and 4 are
    // state. A mode alone gives 0.
    const qsizetype count = (fFields.size() - 1) / 2;
    const QByteArrayView dat = QByteArrayView(fFields).sliced(1, count);
    const QByteArrayView cnt = QByteArrayView(fFields).sliced(1 + count, count);
    // The adapter reports at most 30 bytes per reply; a longer burst arrives as several replies
    // of the same mode, back to back.
    qsizetype offset = 0;
    // The body runs at least once, so a record with a mode alone still makes a reply step without
    // data. A burst of 70 bytes is cut into 30, 30 and 10, and only the first piece waits for the
    // gap.
    do {
        const qsizetype piece = std::min<qsizetype>(kSimMaxReplyBytes, count - offset);
        if (!fScenario.AddReply(offset == 0 ? fGapMs : 0, mode, dat.sliced(offset, piece), cnt.sliced(offset, piece))) {
            // Pieces already added stay in the scenario, which does no harm because ReadLines
            // drops it on failure.
            what = QStringLiteral("the scenario holds more bus bytes than the simulated adapter keeps");
            return false;
        }
        offset += kSimMaxReplyBytes;
    } while (offset < count);
    return true;
}

// Reads the lines `nextLine` hands out (it returns false after the last) into a scenario.
template <typename NextLine>
std::optional<TSimScenario> ReadLines(NextLine nextLine, QString* error)
{
    // Built locally and returned only when all lines were taken, so a caller never sees part of a
    // scenario. The view in `line` need only last until the next nextLine call, since Take copies
    // what it keeps.
    TSimScenario scenario;
    TScenarioLines reader(scenario);
    QStringView line;
    QString lineError;
    for (qint64 number = 1; nextLine(line); ++number) {
        if (!reader.Take(line, number, lineError)) {
            if (error)
                *error = lineError;
            return std::nullopt;
        }
    }
    return scenario;
}

} // namespace

// Does not check `index`; the adapter compares it with StepCount first. The data and state of a
// reply are views into fChunks, so the scenario must outlive the returned step.
TSimStep TSimScenario::Step(size_t index) const
{
    const THead& head = fHeads[index];
    TSimStep step;
    step.fKind = head.fKind;
    step.fGapMs = head.fGapMs;
    switch (head.fKind) {
    case TSimStep::TKind::Reply: {
        // fFirst counts as if all chunks lay end to end at full size: kChunkBytes + 10 means byte
        // 10 of the second chunk. The state bytes follow the data bytes directly.
        const char* dat = fChunks[head.fFirst / kChunkBytes].data() + head.fFirst % kChunkBytes;
        step.fMode = head.fCode;
        step.fDat = QByteArrayView(dat, head.fCount);
        step.fCnt = QByteArrayView(dat + head.fCount, head.fCount);
        break;
    }
    case TSimStep::TKind::Status:
        step.fStatus = head.fCode;
        break;
    case TSimStep::TKind::Fault:
        step.fFault = TSimFault(head.fCode);
        break;
    }
    return step;
}

bool TSimScenario::AddReply(quint32 gapMs, quint8 mode, QByteArrayView dat, QByteArrayView cnt)
{
    Q_ASSERT(dat.size() <= kSimMaxReplyBytes && cnt.size() == dat.size());
    // A reply's data and state must lie in one chunk, because Step reads them through one pointer.
    // When they do not fit, the rest of the chunk stays unused and a new one is begun.
    if (fChunks.empty() || fChunks.back().size() + 2 * size_t(dat.size()) > kChunkBytes) {
        // Every byte's place must fit the 32 bits of fFirst.
        if ((fChunks.size() + 1) * kChunkBytes > size_t(std::numeric_limits<quint32>::max()) + 1)
            return false;
        // Reserved in full, so that filling the chunk never reallocates it.
        fChunks.emplace_back().reserve(kChunkBytes);
    }
    std::vector<char>& chunk = fChunks.back();
    // Taken before the bytes are appended, while the chunk's size is still the place of the first
    // one. Earlier chunks count as full even if their ends are unused, which matches the division
    // in Step.
    const size_t first = (fChunks.size() - 1) * kChunkBytes + chunk.size();
    fHeads.push_back({gapMs, quint32(first), TSimStep::TKind::Reply, mode, quint8(dat.size())});
    chunk.insert(chunk.end(), dat.begin(), dat.end());
    chunk.insert(chunk.end(), cnt.begin(), cnt.end());
    return true;
}

void TSimScenario::AddStatus(quint32 gapMs, quint8 status)
{
    fHeads.push_back({gapMs, 0, TSimStep::TKind::Status, status, 0});
}

void TSimScenario::AddFault(quint32 gapMs, TSimFault fault)
{
    // The fault shares the one-byte code field with modes and statuses; Step casts it back, so the
    // enum's values must fit a byte.
    fHeads.push_back({gapMs, 0, TSimStep::TKind::Fault, quint8(fault), 0});
}

std::optional<TSimScenario> TSimScenario::Parse(const QStringList& lines, QString* error)
{
    qsizetype index = 0;
    // Declared outside the lambda because `next` points into it after the lambda returns.
    QString line;
    return ReadLines(
        [&](QStringView& next) {
            if (index == lines.size())
                return false;
            line = lines[index++];
            line.remove(u'\r');
            next = line;
            return true;
        },
        error);
}

std::optional<TSimScenario> TSimScenario::Parse(const QString& text, QString* error)
{
    qsizetype start = 0;
    QString withoutCr;
    return ReadLines(
        [&](QStringView& next) {
            // Uses > so that the last line is delivered too. For "a\nb" start goes 0, 2, 4 and
            // stops as 4 exceeds the size 3. An empty text, or the end of one closing with a
            // newline, yields an empty line, which Record accepts.
            if (start > text.size())
                return false;
            qsizetype end = text.indexOf(u'\n', start);
            if (end < 0)
                end = text.size();
            next = QStringView(text).sliced(start, end - start);
            start = end + 1;
            // The text is copied only for lines that contain a carriage return; others are read in
            // place.
            if (next.contains(u'\r')) {
                withoutCr = next.toString().remove(u'\r');
                next = withoutCr;
            }
            return true;
        },
        error);
}

std::optional<TSimScenario> TSimScenario::Load(const QString& path, QString* error)
{
    TAnsiTextReader file(path);
    QString line;
    QString lineError;
    std::optional<TSimScenario> scenario = ReadLines(
        [&](QStringView& next) {
            if (!file.ReadLine(line))
                return false;
            next = line;
            return true;
        },
        &lineError);
    if (!scenario && error)
        *error = QStringLiteral("%1: %2").arg(path, lineError);
    return scenario;
}

TSimScenario TSimScenario::Demo()
{
    // The built-in text must always parse: value() throws on an empty optional, and with no error
    // string the reason would be lost.
    return Parse(QString::fromLatin1(SimDemoScenarioText()), nullptr).value();
}
