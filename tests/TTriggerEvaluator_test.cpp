// Trigger conditions over small captures: each kind on a capture made to show it (and the near
// misses it must not take), evaluated on the whole capture at once and record by record, which
// must agree: the evaluator keeps what it needs between calls and never looks back.
#include "analysis/TBusAnalysis.h"
#include "support/TCaptureRecords.h"
#include "trigger/TTriggerEvaluator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

// GoogleTest finds this printer through the namespace of TTriggerHit, so it has to stay outside
// the unnamed namespace below; there, failures would no longer print hits in this form.
void PrintTo(const TTriggerHit& hit, std::ostream* out)
{
    *out << "{record " << hit.fRecord << ", condition " << hit.fCondition << "}";
}

namespace {

using namespace GpibLine;
constexpr quint8 kCmd = GpibMode::Command;
constexpr quint8 kMore = 0;  // received data that goes on in the next record
constexpr quint8 kEnd = GpibMode::Closing;
constexpr char kCmdState = char(Atn | Ren);

// Gives every byte the same line state, which keeps the two arrays equally long. A literal passed
// here ends at its first zero byte, so a 0x00 command cannot be written this way.
TRecordSpec Cmd(const QByteArray& bytes, char state = kCmdState)
{
    return {kCmd, bytes, QByteArray(bytes.size(), state)};
}
TRecordSpec Dat(quint8 mode, const QByteArray& bytes, char state = char(Ren))
{
    return {mode, bytes, QByteArray(bytes.size(), state)};
}

// Orders hits by record and then by condition, so that a comparison does not depend on when each
// condition reported its hit. Duplicates stay in and would show up as a mismatch.
std::vector<TTriggerHit> Sorted(std::vector<TTriggerHit> hits)
{
    std::stable_sort(hits.begin(), hits.end(), [](const TTriggerHit& a, const TTriggerHit& b) {
        return a.fRecord != b.fRecord ? a.fRecord < b.fRecord : a.fCondition < b.fCondition;
    });
    return hits;
}

TTriggerEvaluator Evaluator(const QString& expression)
{
    QString error;
    const auto conditions = Trigger::Parse(expression, &error);
    // An expectation and not an assertion, because GoogleTest's fatal assertions work only in
    // functions returning void. A bad expression therefore fails the test and goes on with no
    // conditions.
    EXPECT_TRUE(conditions) << error.toStdString();
    return TTriggerEvaluator(conditions.value_or(std::vector<TTriggerCondition>{}));
}

// The hits of `expression` over `records` given all at once, and given one record at a time.
std::pair<std::vector<TTriggerHit>, std::vector<TTriggerHit>> BothWays(const QString& expression,
                                                                        const std::vector<TRecordSpec>& records)
{
    TQvGpibMon whole;
    AddRecords(whole, records);
    std::vector<TTriggerHit> atOnce;
    TTriggerEvaluator once = Evaluator(expression);
    once.Evaluate(whole, atOnce);
    once.Finish(whole, atOnce);

    TQvGpibMon growing;
    std::vector<TTriggerHit> byRecord;
    TTriggerEvaluator stepping = Evaluator(expression);
    // The store grows by one record before each call and the hits collect in one vector. A record
    // evaluated twice would leave a duplicate, and a match spread over several records can only
    // come from what the evaluator kept.
    for (const TRecordSpec& record : records) {
        AddRecords(growing, {record});
        stepping.Evaluate(growing, byRecord);
    }
    // Finish comes once, after the last Evaluate, just as in the run over the whole capture.
    stepping.Finish(growing, byRecord);
    return {Sorted(atOnce), Sorted(byRecord)};
}

// fHits has to be listed in the order Sorted gives, because the vectors are compared element by
// element. Records and conditions both count from 0.
struct TCase {
    const char* fName;
    const char* fExpression;
    std::vector<TRecordSpec> fRecords;
    std::vector<TTriggerHit> fHits; // {record, condition}
};

TEST(TTriggerEvaluator, EachConditionHitsItsRecordsAndNoOthers)
{
    // A match that spans records belongs to the record completing it. For listen=5/3, record 0 has
    // LAD5 with secondary 4 and record 1 has the talk address, so neither hits; LAD5 in record 2
    // and 0x63 in record 3 hit at 3; in record 4 another listen address comes between. For talk=5,
    // 0xC5 counts as 0x45 because the top bit is ignored. For rqs, 0x50 hits between 0x18 and
    // 0x19, while 0x41 before and 0x40 after do not.
    const std::vector<TCase> cases = {
        {"SRQ rising, twice; held is not a new assertion", "srq",
         {Cmd("\x3F"), Dat(kMore, "A"), Dat(kMore, "BC", char(Ren | Srq)), Dat(kEnd, "D", char(Ren | Srq)),
          Dat(kEnd, "E"), Dat(kEnd, "F", char(Srq))},
         {{2, 0}, {5, 0}}},
        {"IFC rising", "ifc", {Cmd("\x3F"), Cmd("\x3F\x3F", char(Atn | Ifc)), Cmd("\x3F", char(Atn | Ifc))}, {{1, 0}}},
        {"REN dropped only after it was asserted", "ren-dropped",
         {Cmd("\x3F", char(Atn)), Cmd("\x3F", kCmdState), Dat(kEnd, "A"), Cmd("\x3F", char(Atn))}, {{3, 0}}},
        {"talk=5: TAD5 with or without a secondary, not LAD5 nor TAD6", "talk=5",
         {Cmd("\x25\x46"), Cmd("\x3F\x45\x63"), Cmd("\x5F\xC5")}, {{1, 0}, {2, 0}}},
        {"listen=5/3: the secondary after LAD5, also in the next record", "listen=5/3",
         {Cmd("\x25\x64"), Cmd("\x45\x63"), Cmd("\x25"), Cmd("\x63"), Cmd("\x25\x21\x63")}, {{3, 0}}},
        {"RQS only in a serial poll, and only with bit 6", "rqs",
         {Dat(kEnd, "\x41"), Cmd("\x18\x45"), Dat(kEnd, "\x10"), Cmd("\x46"), Dat(kEnd, "\x50"), Cmd("\x19\x45"),
          Dat(kEnd, "\x40")},
         {{4, 0}}},
        {"hex across records of one message, not across messages", "hex=0D0A",
         {Cmd("\x45\x20"), Dat(kMore, "AB\r"), Dat(kEnd, "\nX"), Dat(kEnd, "Y\r"), Dat(kEnd, "\n"),
          Dat(kMore, "\r"), Cmd("\x3F"), Dat(kEnd, "\n")},
         {{2, 0}}},
        {"text spread over three records; a command record ends the message", "text=ERR",
         {Dat(kMore, "xE"), Cmd("\x45"), Dat(kEnd, "RR"), Dat(kMore, "ab E"), Dat(kMore, "R"), Dat(kEnd, "R")},
         {{5, 0}}},
        {"text in a line this program sent, on its own", "text=OK",
         {Dat(kMore, "O"), Dat(GpibMode::Sent, "K"), Dat(GpibMode::Sent, "OK")}, {{2, 0}}},
        {"warning: an unknown command byte", "warning", {Cmd("\x3F"), Cmd("\x45\x02"), Cmd("\x3F")}, {{1, 0}}},
        {"records=N: the Nth record, once", "records=3",
         {Cmd("\x3F"), Cmd("\x3F"), Cmd("\x3F"), Cmd("\x3F")}, {{2, 0}}},
        {"conditions combine with or, each telling its own hits", "listen=5,talk=5,srq",
         {Cmd("\x45"), Cmd("\x25"), Cmd("\x25\x45", char(Atn | Srq))}, {{0, 1}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fName);
        const auto [atOnce, byRecord] = BothWays(QString::fromLatin1(c.fExpression), c.fRecords);
        EXPECT_EQ(atOnce, c.fHits);
        EXPECT_EQ(byRecord, c.fHits);
    }
}

TEST(TTriggerEvaluator, TimeCountsFromTheStartGivenOrTheFirstRecord)
{
    TQvGpibMon store;
    for (const qint64 seconds : {100, 150, 189, 190, 300}) {
        store.AddRecord(kCmd, std::array<quint8, 1>{0x3F}, std::array<quint8, 1>{Atn});
        // The time goes to the record added last, so this has to follow its AddRecord directly.
        store.SetLastTimeNs(seconds * 1000000000LL, TQvGpibMon::TTimeBase::UnixEpoch);
    }
    std::vector<TTriggerHit> fromFirst;
    Evaluator(QStringLiteral("time=90s")).Evaluate(store, fromFirst);
    // Counted from the first record at 100 s, 90 s are up at 190 s: record 3 hits exactly on the
    // limit, record 2 at 189 s is one second short, and record 4 does not hit again.
    EXPECT_EQ(fromFirst, (std::vector<TTriggerHit>{{3, 0}}));

    std::vector<TTriggerHit> fromStart;
    TTriggerEvaluator started = Evaluator(QStringLiteral("time=1m,time=2m"));
    // The start is on the same clock as the record times and is set before the first Evaluate.
    // From 60 s, one minute ends at 120 s and first shows in record 1 (150 s); two minutes end at
    // 180 s and show in record 2 (189 s).
    started.SetStartNs(60 * 1000000000LL);
    started.Evaluate(store, fromStart);
    EXPECT_EQ(fromStart, (std::vector<TTriggerHit>{{1, 0}, {2, 1}}));
}

// A new capture (the run's Reset) starts the conditions again: its records are not those seen.
TEST(TTriggerEvaluator, ANewCaptureStartsAgain)
{
    TQvGpibMon store;
    TTriggerEvaluator triggers = Evaluator(QStringLiteral("records=2,text=AB"));
    AddRecords(store, {Dat(kMore, "A"), Dat(kEnd, "x")});
    std::vector<TTriggerHit> hits;
    triggers.Evaluate(store, hits);
    store.Reset();
    // The new capture has as many records as the old one, so their number alone does not tell the
    // two apart.
    AddRecords(store, {Dat(kEnd, "B"), Dat(kEnd, "AB")});
    triggers.Evaluate(store, hits);
    // The vector is not cleared between the captures: the first {1, 0} is from the old one, and
    // the second shows that records=2 can fire again after the reset.
    EXPECT_EQ(hits, (std::vector<TTriggerHit>{{1, 0}, {1, 0}, {1, 1}}));
}

// The warnings found window by window are those of a decode of the whole capture, also where a
// warning falls at a window's edge, far from the start, or in the last, unfinished batch.
TEST(TTriggerEvaluator, WarningsByWindowsAreThoseOfTheWholeCapture)
{
    std::vector<TRecordSpec> records;
    constexpr size_t kBatch = TTriggerWarnings::kBatch;
    // These are the indexes of command records that carry the unknown byte 0x02. They have to be
    // even, since the loop adds a command and a data record per round and looks up the index only
    // before the command.
    const std::vector<size_t> odd = {4, kBatch - 2, kBatch, kBatch + 2, kBatch + 320, 2 * kBatch - 2, 2 * kBatch,
                                     2 * kBatch + 2, 2 * kBatch + 200};
    while (records.size() < 2 * kBatch + 205) {
        records.push_back(std::find(odd.begin(), odd.end(), records.size()) != odd.end() ? Cmd("\x3F\x02")
                                                                                          : Cmd("\x3F\x5F\x45\x21"));
        records.push_back(Dat(kEnd, "+1.0E+00\r\n", char(Ren | Eoi)));
    }
    TQvGpibMon whole;
    AddRecords(whole, records);
    std::vector<TTriggerHit> expected;
    const TBusAnalysis bus = TBusAnalysis::Decode(whole);
    // The expected hits come from decoding the whole capture in one go. They are not sorted here,
    // so the comparison relies on the notes being in record order.
    for (const TBusNote& note : bus.Notes())
        expected.push_back({note.fRecord, 0});
    // One note per planted record: this rules out an empty expectation that would match an
    // evaluator finding nothing, and shows that the ordinary records add no warnings.
    ASSERT_EQ(expected.size(), odd.size());

    const auto [atOnce, byRecord] = BothWays(QStringLiteral("warning"), records);
    EXPECT_EQ(atOnce, expected);
    EXPECT_EQ(byRecord, expected);
}

TEST(TTriggerEvaluator, WithoutConditionsNothingIsLookedAt)
{
    TQvGpibMon store;
    // SRQ and IFC are both asserted here, so a srq or ifc condition would have had something to
    // hit.
    AddRecords(store, {Cmd("\x3F", char(Atn | Srq | Ifc))});
    TTriggerEvaluator none({});
    std::vector<TTriggerHit> hits;
    none.Evaluate(store, hits);
    none.Finish(store, hits);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_TRUE(hits.empty());
}

} // namespace
