// The text condition's search over the bytes' names gives what searching each row's whole text
// gives, letter case aside: over every row of real captures, the demo and a capture of command
// runs (with IFC and identify bytes), for pieces of every row's text and texts no row has.
#include "analysis/TBusTextSearch.h"

#include "analysis/TBusAnalysis.h"
#include "analysis/TBusText.h"
#include "capture/TQvGpibMon_v001.h"
#include "simulator/TSimScenario.h"
#include "support/TCaptureRecords.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

void Load(TQvGpibMon& store, const char* name)
{
    ASSERT_EQ(store.LoadSys(QStringLiteral(PELORIX8_TEST_DATA_DIR "/") + QLatin1String(name)).fCode, TLoadSys::Loaded);
}

void Demo(TQvGpibMon& store)
{
    const TSimScenario demo = TSimScenario::Demo();
    for (size_t n = 0; n < demo.StepCount(); ++n) {
        const TSimStep step = demo.Step(n);
        if (step.fKind != TSimStep::TKind::Reply)
            continue;
        store.AddI(step.fMode);
        for (qsizetype j = 0; j < step.fDat.size(); ++j)
            store.AddJ(quint8(step.fDat[j]), quint8(step.fCnt[j]));
    }
}

// Addressing over two records, data with control bytes, identifies, IFC, a clear, and runs of
// commands that lead to nothing.
void CommandRuns(TQvGpibMon& store)
{
    AddRecords(store, {
                          CommandRecord("\x3F\x5F\x45\x20"), CommandRecord("\x3F\x5F\x2A"),    // UNL UNT TAD5 LAD0, UNL UNT LAD10
                          CommandRecord("\x3F\x5F\x40\x2A"), MessageRecord("a\x01\xFFz\r\n"), // bytes named [SOH] [FF] ...
                          CommandRecord("\x3F\x5F\x4A", GpibLine::Eoi),             // an identify
                          CommandRecord("\x3F\x5F\x45\x20"), CommandRecord(QByteArray(1, '\0'), GpibLine::Ifc),
                          CommandRecord("\x3F\x5F\x40\x25\x04"), // SDC to 5
                          // Talkers addressed and unaddressed without sending: runs of commands.
                          CommandRecord("\x3F\x5F\x4A\x20"), CommandRecord("\x3F\x5F"),
                          CommandRecord("\x3F\x5F\x45\x64"), CommandRecord("\x7F", GpibLine::Eoi), CommandRecord("\x3F\x5F"),
                      });
}

} // namespace

TEST(TBusTextSearch, FindsWhatTheRowsWholeTextsHold)
{
    const std::vector<std::pair<const char*, std::function<void(TQvGpibMon&)>>> captures = {
        {"hp33120a-idn.sys", [](TQvGpibMon& s) { Load(s, "hp33120a-idn.sys"); }},
        {"keithley2015-idn.sys", [](TQvGpibMon& s) { Load(s, "keithley2015-idn.sys"); }},
        {"hpgl-plot.sys", [](TQvGpibMon& s) { Load(s, "hpgl-plot.sys"); }},
        {"demo", Demo},
        {"command runs", CommandRuns},
    };
    for (const auto& [name, fill] : captures) {
        SCOPED_TRACE(name);
        TQvGpibMon store;
        fill(store);
        const TBusAnalysis bus = TBusAnalysis::Decode(store);
        ASSERT_GT(bus.Count(), 1);
        std::vector<QString> texts;
        std::set<QString> wanted = {QStringLiteral("no row has this"), QStringLiteral("]["), QStringLiteral(" ")};
        for (qint64 t = 0; t < bus.Count(); ++t) {
            texts.push_back(BusText::Text(store, bus, t));
            const QString& text = texts.back();
            // Pieces of every length up to five from a few places, in the other letter case too,
            // so that many cross the names of two bytes.
            for (qsizetype at = 0; at < std::min<qsizetype>(text.size(), 24); at += 3) {
                for (qsizetype length = 1; length <= 5 && at + length <= text.size(); ++length) {
                    wanted.insert(text.mid(at, length));
                    wanted.insert(text.mid(at, length).toLower());
                }
            }
            wanted.insert(text.right(6).toUpper());
        }
        int found = 0;
        for (const QString& w : wanted) {
            const TBusTextSearch search(store, {w});
            for (qint64 t = 0; t < bus.Count(); ++t) {
                const bool expected = texts[size_t(t)].contains(w, Qt::CaseInsensitive);
                found += expected;
                EXPECT_EQ(search.Contains(bus, t), expected) << "'" << w.toStdString() << "' in '" << texts[size_t(t)].toStdString() << "'";
            }
        }
        EXPECT_GT(found, 0);

        // The bus table's find: a row's text of at most a few bytes ("..." after a message cut
        // short), with and without regard to letter case.
        wanted.insert({QStringLiteral("..."), QStringLiteral("]."), QStringLiteral("..")});
        for (const Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
            for (const qsizetype maxBytes : {qsizetype(1), qsizetype(4), BusText::kWhole}) {
                SCOPED_TRACE(std::to_string(maxBytes) + (sensitivity == Qt::CaseSensitive ? " bytes, case sensitive" : " bytes"));
                int held = 0;
                for (const QString& w : wanted) {
                    const TBusTextSearch search(store, {w}, sensitivity, maxBytes);
                    for (qint64 t = 0; t < bus.Count(); ++t) {
                        const QString text = BusText::Text(store, bus, t, maxBytes);
                        const bool expected = text.contains(w, sensitivity);
                        held += expected;
                        EXPECT_EQ(search.Contains(bus, t), expected) << "'" << w.toStdString() << "' in '" << text.toStdString() << "'";
                    }
                }
                EXPECT_GT(held, 0);
            }
        }
    }
}

TEST(TBusTextSearch, EveryTextMustBeThere)
{
    TQvGpibMon store;
    CommandRuns(store);
    const TBusAnalysis bus = TBusAnalysis::Decode(store);
    const struct {
        QStringList fWanted;
        bool fHeld;
    } cases[] = {
        {{"unl", "tad10 lad0"}, true},
        {{"unl", "[soh]"}, false}, // each in a row of its own
        {{"[soh]", "z[cr]"}, true},
    };
    for (const auto& c : cases) {
        const TBusTextSearch search(store, c.fWanted);
        bool any = false;
        for (qint64 t = 0; t < bus.Count(); ++t) {
            bool all = true;
            for (const QString& w : c.fWanted)
                all = all && BusText::Text(store, bus, t).contains(w, Qt::CaseInsensitive);
            EXPECT_EQ(search.Contains(bus, t), all) << c.fWanted.join('+').toStdString() << " row " << t;
            any = any || all;
        }
        EXPECT_EQ(any, c.fHeld) << c.fWanted.join('+').toStdString();
    }
}
