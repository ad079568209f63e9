/*
 * Ties the lines of the bus to the channels of a logic recording by comparing names. A name is
 * first reduced to a bare form, so that different spellings of a line meet in one table, whose
 * index is also the line's enum value. Pairs written by the user are parsed into assignments and
 * take precedence in the matching; the channel names then fill the lines no pair mentions.
 * Matching does not stop at a problem but collects conflicts and missing lines beside the indexes
 * found.
 */
#include "import/TGpibChannelMap.h"

#include <algorithm>

namespace {

// Indexed by the value of TGpibLine in both directions, so the order here must stay that of the
// enum.
constexpr const char* kLineNames[kGpibLineCount] = {"DIO1", "DIO2", "DIO3", "DIO4", "DIO5", "DIO6",
                                                     "DIO7", "DIO8", "EOI",  "DAV",  "NRFD", "NDAC",
                                                     "IFC",  "SRQ",  "ATN",  "REN"};
const QLatin1String kDioPrefix("DIO");
// Ways of writing that a signal is active low, before and after its name.
const QString kLowMarksBefore = QStringLiteral("~/!");
const QString kLowMarksAfter = QStringLiteral("#*");
const QLatin1String kLowSuffixes[] = {QLatin1String("_N"), QLatin1String("_L"), QLatin1String("-N"),
                                      QLatin1String("-L")};
const QString kSeparators = QStringLiteral(" _-.");

// Upper case comes first because the suffixes and the table are in capitals. " ~dav_n " becomes
// "~DAV_N", then "DAV_N", then "DAV"; "dio 1" becomes "DIO1".
QString Bare(const QString& name)
{
    QString s = name.trimmed().toUpper();
    while (!s.isEmpty() && kLowMarksBefore.contains(s.front()))
        s.remove(0, 1);
    while (!s.isEmpty() && kLowMarksAfter.contains(s.back()))
        s.chop(1);
    for (const QLatin1String& suffix : kLowSuffixes) {
        // A name that is nothing but a suffix is not cut down to an empty one.
        if (s.size() > suffix.size() && s.endsWith(suffix))
            s.chop(suffix.size());
    }
    // Separators go last: removed earlier, they would turn "DAV_N" into "DAVN" and hide the
    // suffix.
    s.removeIf([](QChar c) { return kSeparators.contains(c); });
    return s;
}

size_t Slot(TGpibLine line)
{
    return static_cast<size_t>(line);
}

} // namespace

QString GpibLineName(TGpibLine line)
{
    return QLatin1String(kLineNames[Slot(line)]);
}

// Data lines are recognised by number, not by the table, so "DIO03" is DIO3 while "DIO9" is no
// line. A bare "DIO" falls through to the loop, where nothing matches it.
std::optional<TGpibLine> GpibLineOfName(const QString& name)
{
    const QString bare = Bare(name);
    if (bare.startsWith(kDioPrefix) && bare.size() > kDioPrefix.size()) {
        bool ok = false;
        // Only digits may follow: toInt alone would also take a sign or blanks.
        const QStringView digits = QStringView(bare).mid(kDioPrefix.size());
        const bool allDigits = std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); });
        const int number = digits.toInt(&ok);
        if (allDigits && ok && number >= 1 && number <= 8)
            return static_cast<TGpibLine>(static_cast<int>(TGpibLine::Dio1) + number - 1);
        return std::nullopt;
    }
    for (int i = static_cast<int>(TGpibLine::Eoi); i < kGpibLineCount; ++i) {
        if (bare == QLatin1String(kLineNames[i]))
            return static_cast<TGpibLine>(i);
    }
    return std::nullopt;
}

// A line answered with false may stay without a channel: its index remains -1 and it is not
// reported as missing.
bool GpibLineRequired(TGpibLine line)
{
    switch (line) {
    case TGpibLine::Nrfd:
    case TGpibLine::Ndac:
    case TGpibLine::Ifc:
    case TGpibLine::Srq:
    case TGpibLine::Ren:
        return false;
    default:
        return true;
    }
}

// Stops at the first bad pair, giving the reason through `error` unless that is null. Blank pieces
// are skipped, so an empty text yields an empty list and not a failure.
std::optional<std::vector<TChannelAssignment>> ParseChannelAssignments(const QString& text, QString* error)
{
    std::vector<TChannelAssignment> result;
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // The first "=" divides the pair, so a channel name may hold further ones: "DAV=a=b" names
        // channel "a=b". A comma cannot be part of a name.
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        if (piece.trimmed().isEmpty())
            continue;
        if (eq < 0)
            return fail(QStringLiteral("'%1' is not LINE=CHANNEL").arg(piece.trimmed()));
        const QString lineName = piece.left(eq).trimmed();
        const QString channel = piece.mid(eq + 1).trimmed();
        const std::optional<TGpibLine> line = GpibLineOfName(lineName);
        if (!line)
            return fail(QStringLiteral("'%1' is no GPIB line (the lines are DIO1-DIO8, EOI, DAV, NRFD, "
                                       "NDAC, IFC, SRQ, ATN, REN)")
                            .arg(lineName));
        if (channel.isEmpty())
            return fail(QStringLiteral("'%1' names no channel").arg(piece.trimmed()));
        // Lines are compared after their names are resolved, so "DIO1=A,DIO01=B" counts as twice.
        // One channel given to two lines passes here and is reported by MatchChannels.
        const bool twice = std::any_of(result.begin(), result.end(),
                                       [&](const TChannelAssignment& a) { return a.fLine == *line; });
        if (twice)
            return fail(QStringLiteral("%1 is given twice").arg(GpibLineName(*line)));
        result.push_back({*line, channel});
    }
    return result;
}

// Writes the table's line names whatever spelling was parsed: "~dav_n=3" comes back as "DAV=3".
QString FormatChannelAssignments(const std::vector<TChannelAssignment>& assignments)
{
    QStringList pairs;
    for (const TChannelAssignment& a : assignments)
        pairs << GpibLineName(a.fLine) + QLatin1Char('=') + a.fChannel;
    return pairs.join(QLatin1Char(','));
}

TChannelMatch MatchChannels(const std::vector<TLogicChannel>& channels,
                            const std::vector<TChannelAssignment>& assignments)
{
    TChannelMatch match;
    match.fIndex.fill(-1);
    std::array<bool, kGpibLineCount> given{};
    // For each channel the line a pair gave it, -1 while none did.
    std::vector<int> takenBy(channels.size(), -1);

    for (const TChannelAssignment& a : assignments) {
        // Set even if the pair fails below, so the second pass neither picks another channel by
        // name for this line nor lists it as missing on top of the conflict.
        given[Slot(a.fLine)] = true;
        const auto found = std::find_if(channels.begin(), channels.end(), [&](const TLogicChannel& c) {
            return c.fName.trimmed().compare(a.fChannel.trimmed(), Qt::CaseInsensitive) == 0;
        });
        if (found == channels.end()) {
            match.fConflicts.push_back({TChannelConflict::TKind::NoSuchChannel, a.fLine, a.fLine, a.fChannel, {}});
            continue;
        }
        // takenBy goes by position in `channels`, whereas the result stores the channel's own
        // fIndex.
        int& owner = takenBy[static_cast<size_t>(found - channels.begin())];
        if (owner >= 0) {
            match.fConflicts.push_back({TChannelConflict::TKind::ChannelTwice, a.fLine,
                                        static_cast<TGpibLine>(owner), found->fName, {}});
            continue;
        }
        owner = static_cast<int>(a.fLine);
        match.fIndex[Slot(a.fLine)] = found->fIndex;
    }

    for (int i = 0; i < kGpibLineCount; ++i) {
        const auto line = static_cast<TGpibLine>(i);
        if (given[Slot(line)])
            continue;
        const TLogicChannel* first = nullptr;
        for (size_t c = 0; c < channels.size(); ++c) {
            // A channel name that is no line gives an empty optional, which differs from every
            // line and is skipped too.
            if (takenBy[c] >= 0 || GpibLineOfName(channels[c].fName) != line)
                continue;
            // The first candidate keeps its index although the conflict is reported, and a third
            // one adds no further entry.
            if (first) {
                match.fConflicts.push_back(
                    {TChannelConflict::TKind::TwoCandidates, line, line, first->fName, channels[c].fName});
                break;
            }
            first = &channels[c];
            match.fIndex[Slot(line)] = first->fIndex;
        }
        if (!first && GpibLineRequired(line))
            match.fMissing.push_back(line);
    }
    return match;
}
