/*
 * Turns comma-separated conditions into a filter and picks the transactions that pass it. Parse
 * splits the expression and hands the pieces to FromConditions, which sorts each one into
 * addresses, kinds, texts, the warnings flag or a time bound and gives up at the first one it
 * cannot use. Rows then settles the time bounds against the given capture and walks its
 * transactions once, keeping a row only when no condition fails.
 */
#include "analysis/TBusFilter.h"

#include "analysis/TBusText.h"
#include "analysis/TBusTextSearch.h"
#include "capture/TTimeUnits.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <limits>

namespace {

const char* const kTalker = "talker";
const char* const kListener = "listener";
const char* const kDevice = "device";
const char* const kKind = "kind";
const char* const kWarnings = "warnings";
const char* const kText = "text";
const char* const kFrom = "from";
const char* const kTo = "to";

const char* const kEmpty = "the filter has no condition";
const char* const kEmptyCondition = "an empty condition (two commas, or a comma at an end)";
const char* const kUnknown =
    "'%1' is not a condition: use talker=ADDR, listener=ADDR, device=ADDR, kind=KIND, warnings, text~TEXT, from=TIME or to=TIME";
const char* const kWantsEquals = "'%1' wants =VALUE";
const char* const kWantsTilde = "'%1' wants ~TEXT";
const char* const kNoValue = "'%1' takes no value";
const char* const kBadAddress = "'%1': '%2' is not an address (0-30, or 0-30/0-31 with a secondary address)";
const char* const kBadKind = "'%1': '%2' is not a kind (%3)";
const char* const kBadTime = "'%1': '%2' is not a time (HH:MM:SS.ffffff, or seconds such as 2.5)";
const char* const kNoText = "'%1' wants a text to look for";

constexpr qint64 kNsPerSecond = 1'000'000'000;
constexpr qint64 kNsPerDay = 86'400 * kNsPerSecond;

// Nanoseconds of "H:MM:SS[.f]" (fClock) or "S[.f]"; fractions up to nanoseconds.
std::optional<std::pair<bool, qint64>> ParseTime(const QString& text)
{
    // Hours and minutes come together or not at all, so "5:30" does not match, while "14:03:07.5"
    // and "847.5" do.
    static const QRegularExpression form(QStringLiteral("^(?:(\\d{1,2}):(\\d{2}):)?(\\d+)(?:\\.(\\d{1,9}))?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const bool clock = match.hasCaptured(1);
    const QString secondsText = match.captured(3);
    // Nine digits keep the product below in range: 999,999,999 s is just under 10^18 ns, and
    // qint64 holds about 9.2 * 10^18. With hours and minutes present, the seconds need two digits
    // and, like the minutes, stop at 59.
    if (secondsText.size() > 9 || (clock && (secondsText.size() != 2 || secondsText.toInt() > 59 || match.captured(2).toInt() > 59)))
        return std::nullopt;
    qint64 seconds = secondsText.toLongLong();
    if (clock)
        seconds += match.captured(1).toLongLong() * 3600 + match.captured(2).toLongLong() * 60;
    // Padding on the right gives the digits their place value: "5" becomes 500,000,000 ns, and a
    // missing fraction becomes zero. "1:02:03.5" thus yields 3,723,500,000,000 ns.
    const qint64 fraction = match.captured(4).leftJustified(9, QLatin1Char('0')).toLongLong();
    return std::pair{clock, seconds * kNsPerSecond + fraction};
}

std::optional<TBusKind> ParseKind(const QString& text)
{
    for (int k = 0; k < kBusKinds; ++k) {
        if (BusText::KindName(TBusKind(k)).compare(text, Qt::CaseInsensitive) == 0)
            return TBusKind(k);
    }
    return std::nullopt;
}

QString KindNames()
{
    QStringList names;
    for (int k = 0; k < kBusKinds; ++k)
        names << BusText::KindName(TBusKind(k));
    return names.join(QStringLiteral(", "));
}

// Not symmetric: wanted 5 accepts 5 and 5/3, but wanted 5/3 refuses 5/4.
bool Matches(TBusAddress wanted, TBusAddress address)
{
    return address.fPrimary == wanted.fPrimary && (!wanted.HasSecondary() || address.fSecondary == wanted.fSecondary);
}

// The first time of the capture: the first timed transaction's.
qint64 FirstTime(const TQvGpibMon& store, const TBusAnalysis& bus)
{
    for (qint64 t = 0; t < bus.Count(); ++t) {
        const qint64 ns = BusText::TimeNs(store, bus, t);
        if (ns != TQvGpibMon::kNoTime)
            return ns;
    }
    return TQvGpibMon::kNoTime;
}

} // namespace

std::optional<TBusFilter> TBusFilter::Parse(const QString& expression, QString* error)
{
    // A blank expression is caught before the split, which would turn it into one empty piece and
    // report a stray comma instead.
    if (expression.trimmed().isEmpty()) {
        if (error)
            *error = QLatin1String(kEmpty);
        return std::nullopt;
    }
    return FromConditions(expression.split(QLatin1Char(',')), error);
}

std::optional<TBusFilter> TBusFilter::FromConditions(const QStringList& conditions, QString* error)
{
    TBusFilter filter;
    // Lets a refusal store its message and return in one statement; a null `error` drops the
    // message. On success `error` is left untouched.
    const auto fail = [error](const QString& what) {
        if (error)
            *error = what;
        return std::nullopt;
    };
    for (const QString& part : conditions) {
        const QString condition = part.trimmed();
        if (condition.isEmpty())
            return fail(QLatin1String(kEmptyCondition));
        // Only the first = or ~ separates name from value, so "text~a=b" looks for "a=b". Without
        // either, `operation` is a null character, which equals neither sign, so a bare "talker"
        // is told that it wants =VALUE.
        const qsizetype at = condition.indexOf(QRegularExpression(QStringLiteral("[=~]")));
        const QString name = (at < 0 ? condition : condition.left(at)).trimmed().toLower();
        const QChar operation = at < 0 ? QChar() : condition[at];
        const QString value = at < 0 ? QString() : condition.mid(at + 1).trimmed();
        if (name == QLatin1String(kWarnings)) {
            if (at >= 0)
                return fail(QString::fromLatin1(kNoValue).arg(name));
            filter.fWarnings = true;
            continue;
        }
        if (name == QLatin1String(kText)) {
            if (operation != QLatin1Char('~'))
                return fail(QString::fromLatin1(kWantsTilde).arg(name));
            if (value.isEmpty())
                return fail(QString::fromLatin1(kNoText).arg(name));
            filter.fTexts << value;
            continue;
        }
        // The name is checked before the operator, so "foo~1" is reported as unknown rather than
        // as lacking an =.
        const bool known = name == QLatin1String(kTalker) || name == QLatin1String(kListener) || name == QLatin1String(kDevice)
                           || name == QLatin1String(kKind) || name == QLatin1String(kFrom) || name == QLatin1String(kTo);
        if (!known)
            return fail(QString::fromLatin1(kUnknown).arg(name));
        if (operation != QLatin1Char('='))
            return fail(QString::fromLatin1(kWantsEquals).arg(name));
        if (name == QLatin1String(kKind)) {
            const std::optional<TBusKind> kind = ParseKind(value);
            if (!kind)
                return fail(QString::fromLatin1(kBadKind).arg(name, value, KindNames()));
            filter.fKinds.push_back(*kind);
        } else if (name == QLatin1String(kFrom) || name == QLatin1String(kTo)) {
            const auto time = ParseTime(value);
            if (!time)
                return fail(QString::fromLatin1(kBadTime).arg(name, value));
            (name == QLatin1String(kFrom) ? filter.fFrom : filter.fTo) = TTime{time->first, time->second};
        } else {
            const std::optional<TBusAddress> address = BusText::ParseAddress(value);
            if (!address)
                return fail(QString::fromLatin1(kBadAddress).arg(name, value));
            const TParty party = name == QLatin1String(kTalker)     ? TParty::Talker
                                 : name == QLatin1String(kListener) ? TParty::Listener
                                                                    : TParty::Either;
            filter.fAddresses.push_back({party, *address});
        }
    }
    return filter;
}

std::vector<qint64> TBusFilter::Rows(const TQvGpibMon& store, const TBusAnalysis& bus) const
{
    // Times are compared in whole microseconds, as the table shows them, so a bound copied from a
    // row keeps that row. A recording's times count from its start; host times are wall-clock
    // times, so a time of day falls on the day of the first timed record (or on the next).
    qint64 fromUs = std::numeric_limits<qint64>::min();
    // The widest limits stand for a bound that was not given, so one comparison serves from, to or
    // both.
    qint64 toUs = std::numeric_limits<qint64>::max();
    const bool timed = fFrom || fTo;
    if (timed) {
        // With no timed row there is nothing to anchor a bound to and no row could pass; returning
        // here also keeps the kNoTime marker out of the sums below.
        const qint64 first = FirstTime(store, bus);
        if (first == TQvGpibMon::kNoTime)
            return {};
        const bool host = store.TimeBase() == TQvGpibMon::TTimeBase::UnixEpoch;
        const auto onClock = [&](const TTime& time) {
            if (!host)
                return TimeUnits::FloorUs(time.fNs);
            // Plain seconds count from the first timed row: with that row at 10:00:00.2, to=2.5
            // means 10:00:02.7.
            if (!time.fClock)
                return TimeUnits::FloorUs(first + time.fNs);
            const QDate day = QDateTime::fromMSecsSinceEpoch(TimeUnits::FloorDiv(first, 1'000'000)).date();
            const qint64 us = TimeUnits::FloorUs(QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch() * 1'000'000 + time.fNs);
            // Each bound rolls over on its own: with the first time at 23:59:50, from=23:59:55
            // stays on that day and to=00:00:05 moves to the next, which leaves a ten-second
            // window across midnight.
            return us < TimeUnits::FloorUs(first) ? us + kNsPerDay / 1000 : us;
        };
        if (fFrom)
            fromUs = onClock(*fFrom);
        if (fTo)
            toUs = onClock(*fTo);
    }
    std::optional<TBusTextSearch> search;
    if (!fTexts.isEmpty())
        search.emplace(store, fTexts);
    std::vector<qint64> rows;
    for (qint64 t = 0; t < bus.Count(); ++t) {
        const TBusTransaction& tr = bus.At(t);
        bool kept = !fWarnings || tr.fWarnings != 0;
        // Kinds are joined by "and" like the other conditions, so two different kinds keep no row.
        for (const TBusKind kind : fKinds)
            kept = kept && tr.fKind == kind;
        for (const TAddressTest& test : fAddresses) {
            if (!kept)
                break;
            // A talker match settles a device condition at once; otherwise the listeners decide.
            // For device=10 and a row from 5 to 10, `talked` is false and the listener loop keeps
            // the row. A row without a talker never matches on the talker's side.
            const bool talked = !tr.fTalker.IsNone() && Matches(test.fAddress, tr.fTalker);
            if (test.fParty == TParty::Talker || (test.fParty == TParty::Either && talked)) {
                kept = talked;
                continue;
            }
            bool heard = false;
            for (const TBusAddress listener : bus.Listeners(t))
                heard = heard || Matches(test.fAddress, listener);
            kept = heard;
        }
        if (kept && timed) {
            const qint64 ns = BusText::TimeNs(store, bus, t);
            // The row's time is cut like the bound: a row at 12.345678900 s passes to=12.345678,
            // which its full nanoseconds would exceed. The kNoTime test comes first so that the
            // marker is not compared as a time.
            kept = ns != TQvGpibMon::kNoTime && TimeUnits::FloorUs(ns) >= fromUs && TimeUnits::FloorUs(ns) <= toUs;
        }
        // The text last: the one condition that reads the records.
        if (kept && search)
            kept = search->Contains(bus, t);
        if (kept)
            rows.push_back(t);
    }
    return rows;
}
