#pragma once
// Which logic-analyser channel carries which GPIB line. Channels are found by their names in the
// recording (the usual spellings of the sixteen line names), or by explicit LINE=CHANNEL pairs for
// recordings whose channels carry other names (the analyser's own D0, D1, ...).
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

// The sixteen lines of the bus, in the order the mapping dialog and the messages list them.
enum class TGpibLine : int { Dio1, Dio2, Dio3, Dio4, Dio5, Dio6, Dio7, Dio8, Eoi, Dav, Nrfd, Ndac, Ifc, Srq, Atn, Ren };
constexpr int kGpibLineCount = 16;

// "DIO1" ... "REN".
QString GpibLineName(TGpibLine line);
// The line a channel name stands for: the line's name in any letter case, with or without padding
// zeros in the DIO number ("dio01"), with blanks, '_', '-' or '.' anywhere ("DIO_1"), and with the
// usual marks of an active-low signal ("~DAV", "/ATN", "!EOI", "DAV#", "DAV*", "DAV_N", "DAV_L").
std::optional<TGpibLine> GpibLineOfName(const QString& name);
// The lines a byte cannot be read without: the eight data lines, DAV (when a byte is taken), ATN
// (command or data) and EOI (where a message ends). Without IFC, REN or SRQ their state bit reads
// unasserted; NRFD and NDAC are not needed at all.
bool GpibLineRequired(TGpibLine line);

// One logic channel of a recording: its index is its bit in a sample.
struct TLogicChannel {
    int fIndex = 0;
    QString fName;
};

// One explicit pair: `fLine` is carried by the channel named `fChannel`.
struct TChannelAssignment {
    TGpibLine fLine = TGpibLine::Dio1;
    QString fChannel;
    bool operator==(const TChannelAssignment&) const = default;
};

// Parses "DIO1=D0,DIO2=D1,...": pairs separated by commas, the line in any spelling GpibLineOfName
// takes, the channel's name as the recording has it. Blanks around names are dropped. On failure
// gives nullopt and says why in `error` (an unknown line, a line given twice, a pair without "=").
std::optional<std::vector<TChannelAssignment>> ParseChannelAssignments(const QString& text, QString* error);
// The text ParseChannelAssignments reads back.
QString FormatChannelAssignments(const std::vector<TChannelAssignment>& assignments);

// Something that stands in the way of a match besides a missing line.
struct TChannelConflict {
    enum class TKind {
        NoSuchChannel, // a pair gives `fLine` the channel `fChannel`, which the recording does not have
        ChannelTwice,  // pairs give the channel `fChannel` to both `fLine` and `fOtherLine`
        TwoCandidates, // the channels `fChannel` and `fOtherChannel` are both named like `fLine`
    };
    TKind fKind = TKind::NoSuchChannel;
    TGpibLine fLine = TGpibLine::Dio1;
    TGpibLine fOtherLine = TGpibLine::Dio1;
    QString fChannel;
    QString fOtherChannel;
};

// The outcome of matching a recording's channels to the lines.
struct TChannelMatch {
    // The channel index of each line, -1 where no channel carries it.
    std::array<int, kGpibLineCount> fIndex;
    // Required lines that no channel carries.
    std::vector<TGpibLine> fMissing;
    std::vector<TChannelConflict> fConflicts;

    bool Complete() const { return fMissing.empty() && fConflicts.empty(); }
    int Index(TGpibLine line) const { return fIndex[static_cast<size_t>(line)]; }
};

// Explicit pairs first (a channel is named case-insensitively), then every line not given is looked
// for among the channels no pair took, by name.
TChannelMatch MatchChannels(const std::vector<TLogicChannel>& channels,
                            const std::vector<TChannelAssignment>& assignments);
