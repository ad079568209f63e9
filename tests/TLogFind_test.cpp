// Find in the log views: every view's own line search against a plain search of all its lines.
#include "support/TLogViewCases.h"
#include "lines/TLiveLogLines.h"
#include "lines/TLogFind.h"
#include "lines/TLogTextLines.h"

#include <gtest/gtest.h>

namespace {

// The plain search: line after line from `from`, as a find bar is expected to go.
std::optional<TLogMatch> PlainFind(const QStringList& lines, const QString& text, Qt::CaseSensitivity cs, TLogPos from,
                                   bool forward, bool wrap)
{
    const qint64 count = lines.size();
    auto at = [&](qint64 line, qsizetype column, bool wrapped) {
        return std::optional<TLogMatch>(TLogMatch{{line, column}, text.size(), wrapped});
    };
    const QString here = from.fLine < count ? lines[from.fLine] : QString();
    if (forward) {
        if (qsizetype c = here.indexOf(text, from.fColumn, cs); c >= 0 && from.fColumn <= here.size())
            return at(from.fLine, c, false);
        for (qint64 l = from.fLine + 1; l < count; ++l)
            if (qsizetype c = lines[l].indexOf(text, 0, cs); c >= 0)
                return at(l, c, false);
        for (qint64 l = 0; wrap && l <= std::min(from.fLine, count - 1); ++l)
            if (qsizetype c = lines[l].indexOf(text, 0, cs); c >= 0)
                return at(l, c, true);
        return std::nullopt;
    }
    if (from.fColumn > 0)
        if (qsizetype c = here.lastIndexOf(text, from.fColumn - 1, cs); c >= 0)
            return at(from.fLine, c, false);
    for (qint64 l = std::min(from.fLine, count) - 1; l >= 0; --l)
        if (qsizetype c = lines[l].lastIndexOf(text, -1, cs); c >= 0)
            return at(l, c, false);
    for (qint64 l = count - 1; wrap && l >= from.fLine; --l)
        if (qsizetype c = lines[l].lastIndexOf(text, -1, cs); c >= 0)
            return at(l, c, true);
    return std::nullopt;
}

std::string Describe(const std::optional<TLogMatch>& match)
{
    if (!match)
        return "none";
    return std::to_string(match->fPos.fLine) + ":" + std::to_string(match->fPos.fColumn) +
           (match->fWrapped ? " wrapped" : "");
}

// Finds each text from a spread of places, both ways, with and without wrapping, in both cases.
void ExpectFindsAsThePlainSearch(const TLogLines& lines, const QStringList& texts)
{
    const QStringList all = AllLines(lines);
    const qint64 count = lines.Count();
    std::vector<TLogPos> places = {{0, 0}, {count, 0}, {count / 2, 3}, {count - 1, 0}, {std::max<qint64>(0, count - 2), 100}};
    for (const QString& text : texts) {
        for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
            const TLogSearch search(text, cs);
            for (const TLogPos& from : places) {
                for (bool forward : {true, false}) {
                    for (bool wrap : {true, false}) {
                        const auto found = LogFind::Find(lines, search, from, forward, wrap);
                        const auto expected = PlainFind(all, text, cs, from, forward, wrap);
                        EXPECT_EQ(Describe(found), Describe(expected))
                            << "'" << text.toStdString() << "' from " << from.fLine << ":" << from.fColumn
                            << (forward ? " forward" : " backward") << (wrap ? " wrap" : "")
                            << (cs == Qt::CaseSensitive ? "" : " any case");
                    }
                }
            }
        }
    }
}

TEST(LogFind, EveryViewFindsAsAPlainSearchOfItsLines)
{
    TQvGpibMon mon;
    mon.SetMyAds(5);
    FillRandomCapture(mon, 11, 1000);
    // Texts of the detail columns (line states, names, hex), of the quick lines and of the raw text.
    const QStringList texts = {"ATN=Hi IFC=Lo", "SRQ=Hi", "atn=hi ifc=hi ren=hi", "-- SRQ=--", "* 0x45 MTA(5)", "0x0D",
                               "MLA(5)", "[CR][LF]", "[a0]", "Ab", "b A", "nothing like this", "  0x"};
    for (TLogView view : kLogViews) {
        SCOPED_TRACE(NameOf(view));
        ExpectFindsAsThePlainSearch(*MakeLogView(view, mon), texts);
    }
}

TEST(LogFind, LiveLogAndTextLines)
{
    TSharedCapture capture;
    TLiveLogLines live(capture);
    FillRandomCapture(*capture.Write(), 3, 200);
    live.AppendText(QStringLiteral("<< START >>"));
    live.AppendRecords(capture.State());
    live.AppendText(QStringLiteral("<< Stop >>"));
    ExpectFindsAsThePlainSearch(live, {"<<", "stop", "[CR]", "Ab"});
    // Several matches in one line, found one after the other both ways.
    ExpectFindsAsThePlainSearch(TLogTextLines({"abcabcabc", "", "xabc"}), {"abc", "ABC", "cab", "x"});
    // The only match lies before the cursor on its own line: going on over the end comes back to it.
    ExpectFindsAsThePlainSearch(TLogTextLines({"a", "xyz", "b"}), {"x", "Y"});
}

TEST(LogFind, AnEmptyTextFindsNothing)
{
    TLogTextLines lines({"a", "b"});
    EXPECT_FALSE(LogFind::Find(lines, TLogSearch(QString(), Qt::CaseSensitive), {0, 0}, true, true));
}

} // namespace
