/*
 * Turns a comma-separated trigger expression into a list of conditions. Parse splits the text and
 * gives each item to ParseItem, which looks its name up first among the plain flags and then among
 * the names that need a value, and passes the value to the parser for its kind. The first item
 * that fails ends the whole parse with a message quoting it; no partial list is returned. A comma
 * always separates, so a comma to be searched for has to be written as hex=2C.
 */
#include "trigger/TTriggerCondition.h"

#include "analysis/TBusText.h"

#include <QRegularExpression>

namespace {

// Names are compared exactly, including case: "SRQ" is an unknown condition.
const char* const kSrq = "srq";
const char* const kIfc = "ifc";
const char* const kRenDropped = "ren-dropped";
const char* const kRqs = "rqs";
const char* const kWarning = "warning";
const char* const kTalk = "talk";
const char* const kListen = "listen";
const char* const kHex = "hex";
const char* const kText = "text";
const char* const kRecords = "records";
const char* const kTime = "time";

const char* const kEmpty = "no condition given";
const char* const kEmptyItem = "an empty condition (two commas, or a comma at an end)";
// %1 the condition as written.
const char* const kUnknown = "'%1' is not a condition (srq, ifc, ren-dropped, rqs, warning, talk=ADDR, listen=ADDR, "
                             "hex=BYTES, text=TEXT, records=N, time=DURATION)";
const char* const kNeedsValue = "'%1' needs a value after '='";
const char* const kTakesNoValue = "'%1' takes no value";
const char* const kBadAddress = "'%1': not an address (0-30, or 0-30/0-31 with a secondary address)";
const char* const kBadHex = "'%1': not an even number of hex digits";
const char* const kBadText = "'%1': the text must be characters U+0001-U+00FF (use hex= for others, and for a comma)";
const char* const kBadCount = "'%1': not a record count (1 or more)";
const char* const kBadDuration = "'%1': not a duration (a number with ms, s, m or h: 90s, 15m, 2h; at most a year)";

constexpr qint64 kNsPerMs = 1000000;
// 366 days is about 3.2e16 ns, well inside a qint64.
constexpr qint64 kLongestNs = 366LL * 24 * 3600 * 1000 * kNsPerMs;

std::optional<QByteArray> ParseHex(const QString& text)
{
    // fromHex skips characters that are not hex digits, so the form is checked first: "0D0A" gives
    // two bytes, while "0D0" is refused.
    static const QRegularExpression form(QStringLiteral("^(?:[0-9A-Fa-f]{2})+$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return QByteArray::fromHex(text.toLatin1());
}

std::optional<QByteArray> ParseText(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Each character must become exactly one byte, as U+00E9 becomes 0xE9. toLatin1 has no proper
    // byte for characters above U+00FF, so they are refused before it runs.
    for (const QChar c : text)
        if (c.unicode() == 0 || c.unicode() > 0xFF)
            return std::nullopt;
    return text.toLatin1();
}

// The condition `item` (one of the expression), or the reason it is not one.
std::optional<TTriggerCondition> ParseItem(const QString& item, QString* error)
{
    // Only the first '=' splits, so text=A=B searches for "A=B".
    const qsizetype equals = item.indexOf(u'=');
    const QString name = equals < 0 ? item : item.left(equals);
    const QString value = equals < 0 ? QString() : item.mid(equals + 1);
    const auto fail = [&](const char* message) {
        *error = QString::fromLatin1(message).arg(item);
        return std::nullopt;
    };
    TTriggerCondition condition;
    condition.fText = item;
    static const std::pair<const char*, TTriggerKind> flags[] = {
        {kSrq, TTriggerKind::Srq}, {kIfc, TTriggerKind::Ifc}, {kRenDropped, TTriggerKind::RenDropped},
        {kRqs, TTriggerKind::Rqs}, {kWarning, TTriggerKind::Warning}};
    for (const auto& [flag, kind] : flags) {
        if (name == QLatin1String(flag)) {
            // Tests for the '=' itself, not for a value, so "srq=" is refused as well.
            if (equals >= 0)
                return fail(kTakesNoValue);
            condition.fKind = kind;
            return condition;
        }
    }
    static const std::pair<const char*, TTriggerKind> valued[] = {
        {kTalk, TTriggerKind::Talk}, {kListen, TTriggerKind::Listen}, {kHex, TTriggerKind::Bytes},
        {kText, TTriggerKind::Bytes}, {kRecords, TTriggerKind::Records}, {kTime, TTriggerKind::Time}};
    for (const auto& [word, kind] : valued) {
        if (name != QLatin1String(word))
            continue;
        // Catches both "talk" and "talk=", since either leaves the value empty.
        if (value.isEmpty())
            return fail(kNeedsValue);
        condition.fKind = kind;
        switch (kind) {
        case TTriggerKind::Talk:
        case TTriggerKind::Listen:
            if (const auto address = BusText::ParseAddress(value)) {
                condition.fAddress = *address;
                return condition;
            }
            return fail(kBadAddress);
        case TTriggerKind::Bytes:
            // hex= and text= share one kind, so the name decides how the value is read and which
            // message a failure gets.
            if (const auto bytes = name == QLatin1String(kHex) ? ParseHex(value) : ParseText(value)) {
                condition.fBytes = *bytes;
                return condition;
            }
            return fail(name == QLatin1String(kHex) ? kBadHex : kBadText);
        case TTriggerKind::Records: {
            static const QRegularExpression digits(QStringLiteral("^\\d{1,18}$"));
            // At most 18 digits always fit a qint64, so the conversion cannot overflow. Anything
            // that does not match becomes 0 and fails the same test as a written 0.
            const qint64 count = digits.match(value).hasMatch() ? value.toLongLong() : 0;
            if (count < 1)
                return fail(kBadCount);
            condition.fValue = count;
            return condition;
        }
        // Time is the one kind of the table left for this branch. A new kind with a value needs
        // its own case, or its value would be read as a duration.
        default:
            if (const auto ns = Trigger::ParseDuration(value)) {
                condition.fValue = *ns;
                return condition;
            }
            return fail(kBadDuration);
        }
    }
    return fail(kUnknown);
}

} // namespace

std::optional<qint64> Trigger::ParseDuration(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,12})(ms|s|m|h)?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString unit = match.captured(2);
    // The last value, 1000, serves both "s" and a missing unit.
    const qint64 msPerUnit = unit == QLatin1String("ms") ? 1 : unit == QLatin1String("m") ? 60000 : unit == QLatin1String("h") ? 3600000 : 1000;
    const qint64 count = match.captured(1).toLongLong();
    // Dividing the limit instead of multiplying the count keeps a 12-digit number of hours from
    // overflowing. For hours the limit is 8784 (366 days), so 8784h passes and 8785h is refused.
    if (count == 0 || count > kLongestNs / kNsPerMs / msPerUnit)
        return std::nullopt;
    return count * msPerUnit * kNsPerMs;
}

// `error` is written without a null check, so callers must pass a string. It is left alone on
// success.
std::optional<std::vector<TTriggerCondition>> Trigger::Parse(const QString& expression, QString* error)
{
    if (expression.isEmpty()) {
        *error = QString::fromLatin1(kEmpty);
        return std::nullopt;
    }
    std::vector<TTriggerCondition> conditions;
    // split keeps empty parts, which is how "srq,,ifc" or a trailing comma reaches the test below.
    for (const QString& item : expression.split(u',')) {
        if (item.isEmpty()) {
            *error = QString::fromLatin1(kEmptyItem);
            return std::nullopt;
        }
        std::optional<TTriggerCondition> condition = ParseItem(item, error);
        if (!condition)
            return std::nullopt;
        // The order as written is kept, duplicates included; the evaluator reports its hits by
        // position in this list.
        conditions.push_back(std::move(*condition));
    }
    return conditions;
}
