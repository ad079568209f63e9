/*
 * Turns the outcome of a sigrok import into a TFault whose reason is ready to show, one message
 * per line. The language picks one of two parallel tables, and the rest of the code is the same
 * for both. Table texts pass through Text for translation before their placeholders are filled, so
 * a translation has to keep the same %1, %2 and %3. For unmatched channels, helpers add which
 * lines are missing, what clashes and what the file offers.
 */
#include "import/TSigrokImportMessage.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// Both tables fill this struct by position, and the fields all have one type, so the compiler
// cannot notice two swapped texts. A new field needs its text at the same place in both tables.
struct TTexts {
    const char* fNotOpened;
    const char* fNotSigrok;
    const char* fTruncated;
    const char* fSamplesRead;       // %1 of %2 samples
    const char* fNoLogicChannels;
    const char* fNoLogicData;
    const char* fNoSampleRate;
    const char* fUnmatched;
    const char* fMissingLines;      // %1: the lines
    const char* fChannelsFound;     // %1: the channels
    const char* fNoChannels;
    const char* fNoSuchChannel;     // %1 line, %2 channel
    const char* fChannelTwice;      // %1 channel, %2 and %3 lines
    const char* fTwoCandidates;     // %1 line, %2 and %3 channels
    const char* fHowToName;
    const char* fReadFailed;
    const char* fListSeparator;
};

// Lines in the window's language: Japanese, or what the installed translation makes of them.
const TTexts kJapanese = {
    QT_TRANSLATE_NOOP("TSigrokImportMessage", "ファイルを開けませんでした"),
    QT_TRANSLATE_NOOP("TSigrokImportMessage", "sigrok のセッション ファイル (.sr) と異なるので読み込みを中止しました"),
    QT_TRANSLATE_NOOP("TSigrokImportMessage", "ファイルが途中で切れているか壊れているので読み込みを中止しました"),
    QT_TRANSLATE_NOOP("TSigrokImportMessage", "読めたサンプル: %1 / %2"),
    QT_TRANSLATE_NOOP("TSigrokImportMessage", "ロジック チャネルがないので読み込みを中止しました"),
    QT_TRANSLATE_NOOP("TSigrokImportMessage", "ロジック データがないので読み込みを中止しました"),
    QT_TRANSLATE_NOOP("TSigrokImportMessage", "サンプル レートが 0 なので読み込みを中止しました"),
    QT_TRANSLATE_NOOP("TSigrokImportMessage", "GPIB の信号線に当たるチャネルが見つからないので読み込みを中止しました"),
    QT_TRANSLATE_NOOP("TSigrokImportMessage", "見つからない信号線: %1"),
    QT_TRANSLATE_NOOP("TSigrokImportMessage", "ファイルのチャネル: %1"),
    QT_TRANSLATE_NOOP("TSigrokImportMessage", "(なし)"),
    QT_TRANSLATE_NOOP("TSigrokImportMessage", "%1: '%2' という名前のチャネルはありません"),
    QT_TRANSLATE_NOOP("TSigrokImportMessage", "チャネル '%1' が %2 と %3 の両方に割り当てられています"),
    QT_TRANSLATE_NOOP("TSigrokImportMessage", "%1 に当たるチャネルが '%2' と '%3' の二つあります"),
    QT_TRANSLATE_NOOP("TSigrokImportMessage", "チャネル名を DIO1～DIO8, EOI, DAV, NRFD, NDAC, IFC, SRQ, ATN, REN にするか、"
                                                 "チャネルの割り当てを指定してください。"),
    QT_TRANSLATE_NOOP("TSigrokImportMessage", "sigrok のセッションを読めませんでした"),
    QT_TRANSLATE_NOOP("TSigrokImportMessage", "、"),
};

const TTexts kEnglish = {
    "the file cannot be opened",
    "not a sigrok session file (.sr)",
    "the file is cut off or damaged",
    "samples read: %1 of %2",
    "the recording has no logic channels",
    "the recording holds no logic data",
    "the recording's sample rate is 0",
    "the GPIB lines cannot all be found among the channels",
    "lines not found: %1",
    "channels in the file: %1",
    "(none)",
    "%1: there is no channel named '%2'",
    "channel '%1' is given to both %2 and %3",
    "%1: both '%2' and '%3' look like it",
    "name the channels DIO1-DIO8, EOI, DAV, NRFD, NDAC, IFC, SRQ, ATN, REN, or give the mapping "
    "with --channels LINE=CHANNEL,... (for example --channels DIO1=D0,DIO2=D1,...,REN=D15)",
    "libsigrok could not read the session",
    ", ",
};

// The English lines have no translation, so only the window's lines change with its language.
QString Text(const char* text)
{
    // translate gives back the source text when it finds no translation, which is how the English
    // table comes through unchanged.
    return QCoreApplication::translate("TSigrokImportMessage", text);
}

QString ConflictText(const TChannelConflict& conflict, const TTexts& texts)
{
    switch (conflict.fKind) {
    case TChannelConflict::TKind::NoSuchChannel:
        // Both values go into one arg call, so a channel name that itself contains %1 or %2 is not
        // filled in again, as it could be with chained calls.
        return Text(texts.fNoSuchChannel).arg(GpibLineName(conflict.fLine), conflict.fChannel);
    case TChannelConflict::TKind::ChannelTwice:
        // The other line comes first: fOtherLine DIO1, fLine DIO2 and channel D0 read in English
        // as "channel 'D0' is given to both DIO1 and DIO2".
        return Text(texts.fChannelTwice)
            .arg(conflict.fChannel, GpibLineName(conflict.fOtherLine), GpibLineName(conflict.fLine));
    case TChannelConflict::TKind::TwoCandidates:
        return Text(texts.fTwoCandidates)
            .arg(GpibLineName(conflict.fLine), conflict.fChannel, conflict.fOtherChannel);
    }
    // Reached only by a value outside the enumerators. With no default case above, a compiler can
    // warn when a new kind is left out.
    return {};
}

QStringList UnmatchedLines(const TSigrokImportResult& result, const TTexts& texts)
{
    const QString separator = Text(texts.fListSeparator);
    QStringList lines;
    // Skipped when only conflicts stopped the match, as the line would name nothing. Missing DAV
    // and REN give "lines not found: DAV, REN" in English.
    if (!result.fMatch.fMissing.empty()) {
        QStringList missing;
        for (const TGpibLine line : result.fMatch.fMissing)
            missing << GpibLineName(line);
        lines << Text(texts.fMissingLines).arg(missing.join(separator));
    }
    for (const TChannelConflict& conflict : result.fMatch.fConflicts)
        lines << ConflictText(conflict, texts);
    QStringList channels;
    for (const TLogicChannel& channel : result.fChannels)
        channels << channel.fName;
    lines << Text(texts.fChannelsFound).arg(channels.isEmpty() ? Text(texts.fNoChannels) : channels.join(separator));
    lines << Text(texts.fHowToName);
    return lines;
}

} // namespace

TFault SigrokImportFault(const TSigrokImportResult& result, TMessageLanguage language)
{
    using TProblem = TSigrokImportResult::TProblem;
    const TTexts& texts = language == TMessageLanguage::Japanese ? kJapanese : kEnglish;
    // Content holds for all problems but a file that could not be opened, and the reason stays
    // empty when there is nothing to report.
    TFault fault{TFaultKind::Content, result.fFile, {}};
    QStringList lines;
    switch (result.fProblem) {
    case TProblem::None:
    case TProblem::Cancelled:
        return fault;
    case TProblem::NotOpened:
        fault.fKind = TFaultKind::System;
        // In English the system's reason says it all.
        if (language == TMessageLanguage::English && !result.fDetail.isEmpty()) {
            // Returned at once, so the detail is not added a second time in parentheses below.
            fault.fReason = result.fDetail;
            return fault;
        }
        lines << Text(texts.fNotOpened);
        break;
    case TProblem::NotSigrok:
        lines << Text(texts.fNotSigrok);
        break;
    case TProblem::Truncated:
        lines << Text(texts.fTruncated);
        // Left out when the counts would show no loss. 300 of 1000 gives "samples read: 300 of
        // 1000"; chained arg calls do no harm here, since a number cannot contain a placeholder.
        if (result.fSamples < result.fTotalSamples)
            lines << Text(texts.fSamplesRead).arg(result.fSamples).arg(result.fTotalSamples);
        break;
    case TProblem::NoLogicChannels:
        lines << Text(texts.fNoLogicChannels);
        break;
    case TProblem::NoLogicData:
        lines << Text(texts.fNoLogicData);
        break;
    case TProblem::NoSampleRate:
        lines << Text(texts.fNoSampleRate);
        break;
    case TProblem::ChannelsUnmatched:
        lines << Text(texts.fUnmatched) << UnmatchedLines(result, texts);
        break;
    case TProblem::ReadFailed:
        lines << Text(texts.fReadFailed);
        break;
    }
    // The detail closes the reason for every problem that gets this far, including the system's
    // reason when the Japanese text for an unopened file is used.
    if (!result.fDetail.isEmpty())
        lines << QStringLiteral("(%1)").arg(result.fDetail);
    fault.fReason = lines.join(QLatin1Char('\n'));
    return fault;
}
