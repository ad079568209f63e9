// The bus decoder: one small capture per bus feature, every warning and its absence on normal
// traffic, the real captures as an engineer reads them, times, and its promise that every record
// belongs to exactly one transaction.
#include "analysis/TBusAnalysis.h"
#include "analysis/TBusIdentity.h"
#include "analysis/TBusTable.h"
#include "analysis/TBusText.h"
#include "capture/TQvGpibMon_v001.h"
#include "simulator/TSimScenario.h"
#include "support/TCaptureRecords.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

// REN is in both states, so going from commands to data and back is no change of REN. A record
// without it reads as "REN released", which the test of clear, trigger and REN brings about on
// purpose with records built by hand.
constexpr quint8 kCmd = GpibLine::Atn | GpibLine::Ren;
constexpr quint8 kDat = GpibLine::Ren;

// A command record: each byte with ATN and REN, plus `extra` lines.
TRecordSpec Cmd(std::initializer_list<int> bytes, quint8 extra = 0)
{
    QByteArray dat;
    for (const int b : bytes)
        dat.append(char(b));
    // Dat and Cnt run in parallel, one state byte for each data byte, so the state array takes its
    // length from the data.
    return {GpibMode::Command, dat, QByteArray(dat.size(), char(kCmd | extra))};
}

// A data record: each byte with REN plus `extra`, the last one also with `lastExtra` (EOI unless said).
TRecordSpec Dat(const QByteArray& dat, quint8 mode = GpibMode::Closing, quint8 lastExtra = GpibLine::Eoi, quint8 extra = 0)
{
    // With the defaults the last byte carries EOI and the message is ended. Tests of a terminator
    // alone, or of a message left open, pass 0 as `lastExtra`.
    QByteArray cnt(dat.size(), char(kDat | extra));
    // back() must not be called on an empty array; an empty record simply has no state bytes.
    if (!cnt.isEmpty())
        cnt.back() = char(kDat | extra | lastExtra);
    return {mode, dat, cnt};
}

// One line per transaction: kind, first record, talker>listeners, end, #length, | text, ! notes.
std::vector<std::string> Rows(const TQvGpibMon& store, const TBusAnalysis& bus)
{
    // The rows are built from the cells of TBusTable, so the expected strings check the decoder
    // and the wording of the table together.
    const TBusTable table(store, bus);
    std::vector<std::string> rows;
    for (qint64 r = 0; r < table.RowCount(); ++r) {
        // The '>' is written even when nobody talks or listens: a device clear to all reads
        // "device-clear 0 > | DCL". End, length and notes are left out when empty, so a row
        // without " ! " also states that there is no warning.
        QString row = table.Text(r, TBusColumn::Kind) + QLatin1Char(' ') + table.Text(r, TBusColumn::Record) + QLatin1Char(' ')
                      + table.Text(r, TBusColumn::Talker) + QLatin1Char('>') + table.Text(r, TBusColumn::Listeners);
        if (!table.Text(r, TBusColumn::End).isEmpty())
            row += QLatin1Char(' ') + table.Text(r, TBusColumn::End);
        if (!table.Text(r, TBusColumn::Length).isEmpty())
            row += QStringLiteral(" #") + table.Text(r, TBusColumn::Length);
        row += QStringLiteral(" | ") + table.Text(r, TBusColumn::Text);
        if (!table.Text(r, TBusColumn::Notes).isEmpty())
            row += QStringLiteral(" ! ") + table.Text(r, TBusColumn::Notes);
        rows.push_back(row.toStdString());
    }
    return rows;
}

std::vector<std::string> Decoded(const std::vector<TRecordSpec>& records)
{
    TQvGpibMon store;
    AddRecords(store, records);
    return Rows(store, TBusAnalysis::Decode(store));
}

using TRows = std::vector<std::string>;

// ---- One capture per bus feature ----------------------------------------------------------------

TEST(TBusAnalysis, SerialPollSpellsOutTheStatusAndWhoAskedForService)
{
    // SRQ asserted, then one poll session over devices 5 and 6: 5 answers with RQS and MAV.
    const TRows rows = Decoded({
        Cmd({0x3F, 0x5F, 0x18, 0x45}, GpibLine::Srq), // UNL UNT SPE TAD5
        Dat("\x50", GpibMode::Closing, 0),
        Cmd({0x46}),                                   // TAD6
        Dat(QByteArray(1, '\0'), GpibMode::Closing, 0),
        Cmd({0x19, 0x5F}),                             // SPD UNT
    });
    // 0x50 is 0x40 (RQS) plus 0x10 (MAV). Each device polled gets its own row, starting at the
    // record that addresses it: 0 for device 5, 2 for device 6. SPD UNT in record 4 ends the
    // session and makes no row of its own.
    EXPECT_EQ(rows, (TRows{
                        "serial-poll 0 5> #1 | 0x50: RQS (asked for service), MAV (message available)",
                        "serial-poll 2 6> #1 | 0x00: no service requested",
                    }));

    TQvGpibMon store;
    AddRecords(store, {Cmd({0x3F, 0x5F, 0x18, 0x45}, GpibLine::Srq), Dat("\x70", GpibMode::Closing, 0), Cmd({0x19, 0x5F})});
    const TBusAnalysis bus = TBusAnalysis::Decode(store);
    // The key is primary and secondary address; kNone stands for no secondary, so this is plain 5
    // and not an extended address such as 5/3.
    const TBusDevice* device = bus.Device({5, TBusAddress::kNone});
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->fPolls, 1);
    EXPECT_EQ(device->fServiceRequests, 1);
    // 0x70 is 0x40 + 0x20 + 0x10, hence RQS, ESB and MAV, named from the highest bit down.
    EXPECT_EQ(BusText::Text(store, bus, 0), "0x70: RQS (asked for service), ESB (event status), MAV (message available)");
}

TEST(TBusAnalysis, ParallelPollConfigureAndAnswer)
{
    // In PPE 0x62 the low three bits, 2, choose the line counted from DIO1, so DIO3, and bit 0x08
    // is the sense, here 0. IDY is ATN together with EOI, which is why record 2 passes Eoi as an
    // extra line. Its byte is the answer: 0x24 has bits 2 and 5 set, DIO3 and DIO6.
    const TRows rows = Decoded({
        Cmd({0x3F, 0x25, 0x05, 0x62}),      // UNL LAD5 PPC PPE: DIO3, sense 0
        Cmd({0x3F}),                        // UNL closes it
        Cmd({0x24}, GpibLine::Eoi),         // IDY: DIO3 answered
        Cmd({0x3F, 0x27, 0x05, 0x70}),      // PPD to 7
        Cmd({0x15}),                        // PPU
    });
    // Record 1 has no row because its UNL belongs to the configuration begun in record 0. PPU
    // reaches every device, so the last row names no listener.
    EXPECT_EQ(rows, (TRows{
                        "poll-config 0 >5 | PPE to 5: DIO3 sense 0",
                        "parallel-poll 2 > | IDY, answer 0x24: DIO3 DIO6",
                        "poll-config 3 >7 | PPD to 7",
                        "poll-config 4 > | PPU",
                    }));
}

// A secondary (0x60 to 0x7E) belongs to the primary address just before it: 0x45 0x63 is talker
// 5/3, 0x27 0x61 listener 7/1. In the second capture "AB" has no end and record 2 starts a new
// row, yet there is no warning of a cut message, as the talker is the same. Talker 5/4 sends
// nothing before UNT, and that warning names record 5, where it is unaddressed.
TEST(TBusAnalysis, SecondaryAddresses)
{
    EXPECT_EQ(Decoded({
                  Cmd({0x3F, 0x5F, 0x45, 0x63, 0x27, 0x61}), // UNL UNT TAD5 SAD3 LAD7 SAD1
                  Dat("AB\n"),
                  Cmd({0x3F, 0x5F}),
              }),
              (TRows{"message 0 5/3>7/1 EOI+LF #3 | AB[LF]"}));
    // The same extended talker addressed again keeps talking; another secondary is another device.
    EXPECT_EQ(Decoded({
                  Cmd({0x3F, 0x5F, 0x45, 0x63, 0x27}),
                  Dat("AB", 3, 0),
                  Cmd({0x3F, 0x27, 0x45, 0x63}),
                  Dat("C\n"),
                  Cmd({0x45, 0x64}),
                  Cmd({0x3F, 0x5F}),
              }),
              (TRows{"message 0 5/3>7 not ended #2 | AB", "message 2 5/3>7 EOI+LF #2 | C[LF]",
                     "commands 4 > | TAD5 SAD4 UNL UNT ! talker 5/4 addressed and unaddressed without sending (record 5)"}));
}

// Command codes have seven bits, so DIO8 must be masked off before a byte is looked up: 0xBF &
// 0x7F is 0x3F (UNL), 0xC4 becomes 0x44 (TAD4) and 0xA0 becomes 0x20 (LAD0).
TEST(TBusAnalysis, CommandsWithDio8SetMeanTheirLowSevenBits)
{
    EXPECT_EQ(Decoded({
                  Cmd({0xBF, 0xDF, 0xC4, 0xA0}), // UNL UNT TAD4 LAD0, DIO8 set
                  Dat("OK\n"),
                  Cmd({0xBF, 0xDF}),
              }),
              (TRows{"message 0 4>0 EOI+LF #3 | OK[LF]"}));
}

// Without any command before it the talker is "talk-only"; once commands have been seen, data
// without a talker is the controller's. The first record ends nothing, so both make one message of
// 11 + 5 = 16 bytes.
TEST(TBusAnalysis, TalkOnlyDataBeforeAnyAddressing)
{
    EXPECT_EQ(Decoded({
                  Dat("PA 100,200;", 3, 0),
                  Dat("PD;\r\n", GpibMode::ClosingCrLf, 0),
              }),
              (TRows{"message 0 talk-only> CR LF #16 | PA 100,200;PD;[CR][LF]"}));
}

TEST(TBusAnalysis, AMessageEndIsReadAcrossTheRecordsItIsSplitInto)
{
    // The adapter hands a message over in records of at most 30 bytes, so its terminator may be cut
    // in two.
    const QByteArray full(29, 'A');
    // In the first case the CR is byte 30 of record 0 and the LF the only byte of record 1, so "CR
    // LF" comes out only if the decoder looks back over the border. The third case is its
    // counterpart: the byte before the LF is an 'A', so the end is a bare LF. In the last one
    // Dat's default sets EOI, which is reported in preference to the CR.
    const struct {
        const char* name;
        std::vector<TRecordSpec> records;
        const char* end;
    } cases[] = {
        {"CR last of a full record, LF alone in the next", {Dat(full + "\r", 3, 0), Dat("\n", GpibMode::ClosingCrLf, 0)},
         "CR LF"},
        {"CR LF both in the next record", {Dat(full + "A", 3, 0), Dat("\r\n", GpibMode::ClosingCrLf, 0)}, "CR LF"},
        {"LF alone after a full record without CR", {Dat(full + "A", 3, 0), Dat("\n", GpibMode::ClosingLf, 0)}, "LF"},
        {"LF alone with EOI after a CR", {Dat(full + "\r", 3, 0), Dat("\n", GpibMode::ClosingCrLf)}, "EOI+LF"},
    };
    for (const auto& c : cases) {
        TQvGpibMon store;
        AddRecords(store, c.records);
        const TBusAnalysis bus = TBusAnalysis::Decode(store);
        // Both records must have been joined into one transaction; the checks below read row 0
        // only.
        ASSERT_EQ(bus.Count(), 1) << c.name;
        const TBusTable table(store, bus);
        EXPECT_EQ(table.Text(0, TBusColumn::End).toStdString(), c.end) << c.name;
        // The length counts terminators and spans both records, 30 + 1 = 31 bytes in the first
        // case.
        EXPECT_EQ(table.Text(0, TBusColumn::Length), QString::number(c.records[0].fDat.size() + c.records[1].fDat.size()))
            << c.name;
    }
}

// Record 0 has no talk address, so its data counts as the controller's; 0x40 in record 2 makes
// address 0 the talker. The answer must still be matched to that query. The name "HP 33" appears
// from the response that reveals it onward, so the query row before it shows a plain 10.
TEST(TBusAnalysis, AQueryFromAControllerThatSometimesTalksWithoutItsAddress)
{
    // Data without a talker belongs to the controller; later it talks as address 0 and device 10
    // answers it: still a query and its response, and the answer names the device.
    EXPECT_EQ(Decoded({
                  Cmd({0x3F, 0x2A}), // UNL LAD10
                  Dat("A\n", GpibMode::Closing, 0),
                  Cmd({0x3F, 0x2A, 0x40}), // UNL LAD10 TAD0
                  Dat("*idn?\n", GpibMode::Closing, 0),
                  Cmd({0x3F, 0x5F, 0x4A, 0x20}), // UNL UNT TAD10 LAD0
                  Dat("HP,33\n"),
              }),
              (TRows{"message 0 controller>10 LF #2 | A[LF]", "query 2 0>10 LF #6 | *idn?[LF]",
                     "response 4 10 (HP 33)>0 EOI+LF #6 | HP,33[LF]"}));
}

// The byte sent while IFC is still asserted (record 3) joins the IFC row and is noted there, not
// taken for a new message. Afterwards the addresses are sent again, because IFC unaddresses every
// device.
TEST(TBusAnalysis, IfcInTheMiddleOfATransfer)
{
    EXPECT_EQ(Decoded({
                  Cmd({0x3F, 0x5F, 0x45, 0x20}),          // UNL UNT TAD5 LAD0
                  Dat("ABC", 3, 0),                       // cut by IFC: no warning, IFC says why
                  Cmd({0x00}, GpibLine::Ifc),             // IFC
                  Dat("D", 3, 0, GpibLine::Ifc),          // a byte still sent during IFC
                  Cmd({0x3F, 0x5F, 0x45, 0x20}),
                  Dat("XYZ\n"),
              }),
              (TRows{
                  "message 0 5>0 not ended #3 | ABC",
                  "ifc 2 > | IFC ! bytes on the bus during IFC (record 3)",
                  "message 4 5>0 EOI+LF #4 | XYZ[LF]",
              }));
}

// UNL LAD5 in record 1 makes no row by itself: it is the start of the SDC that follows, so
// "device-clear 1" covers records 1 and 2. Listeners stay addressed until UNL, which is how one
// GET reaches both 5 and 7. The last two records avoid Cmd, which sets REN on each byte; their UNL
// is reported as the change of REN it comes with.
TEST(TBusAnalysis, ClearTriggerLocalLockoutTakeControlAndRen)
{
    EXPECT_EQ(Decoded({
                  Cmd({0x14}),                   // DCL
                  Cmd({0x3F, 0x25}),             // UNL LAD5: waits for what it leads to
                  Cmd({0x04}),                   // SDC
                  Cmd({0x3F, 0x25, 0x27, 0x08}), // UNL LAD5 LAD7 GET
                  Cmd({0x11}),                   // LLO
                  Cmd({0x3F, 0x25, 0x01}),       // UNL LAD5 GTL
                  Cmd({0x5F, 0x49, 0x09}),       // UNT TAD9 TCT
                  {GpibMode::Command, "\x3F", QByteArray(1, char(GpibLine::Atn))}, // UNL with REN released
                  {GpibMode::Command, "\x3F", QByteArray(1, char(kCmd))},          // and asserted again
              }),
              (TRows{
                  "device-clear 0 > | DCL",
                  "device-clear 1 >5 | SDC to 5",
                  "trigger 3 >5 7 | GET to 5 7",
                  "lockout 4 > | LLO",
                  "local 5 >5 | GTL to 5",
                  "take-control 6 9> | TCT to 9",
                  "local 7 > | REN released, every device local",
                  "remote 8 > | REN asserted",
              }));
}

// The sent line has neither EOI nor a terminator, and its spec gives no state bytes, so its end is
// told from the record's mode and shown as "by adapter". It still counts as the response to *IDN?,
// which gives device 5 its name.
TEST(TBusAnalysis, SentLinesAreAnswersEndedByTheAdapter)
{
    // The controller asks the adapter (5), which answers with its macro line.
    EXPECT_EQ(Decoded({
                  Cmd({0x3F, 0x5F, 0x40, 0x25}),
                  Dat("*IDN?\r\n", GpibMode::ClosingCrLf, 0),
                  Cmd({0x3F, 0x5F, 0x45, 0x20}),
                  {GpibMode::Sent, "ACME,PX8,1,2"},
              }),
              (TRows{
                  "query 0 0>5 CR LF #7 | *IDN?[CR][LF]",
                  "response 2 5 (ACME PX8)>0 by adapter #12 | ACME,PX8,1,2",
              }));
}

// ---- Warnings --------------------------------------------------------------------------------------

TEST(TBusAnalysis, EachWarningPointsAtItsRecord)
{
    // Each capture is the shortest that raises its warning, and the number in brackets is the
    // record to look at. For an idle talker that is the record that unaddresses it, for a cut
    // message the last data record. In the last case the unknown 0x02 does not upset the
    // addressing: LAD5 after it still takes effect, so the data has a listener.
    const struct {
        const char* name;
        std::vector<TRecordSpec> records;
        TRows rows;
    } cases[] = {
        {"no listener", {Cmd({0x3F, 0x5F}), Dat("X\n")},
         {"message 0 controller> EOI+LF #2 | X[LF] ! data with no listener (record 1)"}},
        {"talker idle", {Cmd({0x3F, 0x5F, 0x4A, 0x20}), Cmd({0x3F, 0x5F})},
         {"commands 0 > | UNL UNT TAD10 LAD0 UNL UNT ! talker 10 addressed and unaddressed without sending (record 1)"}},
        {"message cut",
         {Cmd({0x3F, 0x5F, 0x45, 0x20}), Dat("ABC", 3, 0), Cmd({0x3F, 0x5F, 0x46, 0x20}), Dat("Z\n")},
         {"message 0 5>0 not ended #3 | ABC ! message cut without EOI or terminator (record 1)",
          "message 2 6>0 EOI+LF #2 | Z[LF]"}},
        {"RQS without SRQ", {Cmd({0x3F, 0x5F, 0x18, 0x45}), Dat("\x40", GpibMode::Closing, 0), Cmd({0x19, 0x5F})},
         {"serial-poll 0 5> #1 | 0x40: RQS (asked for service) ! RQS while SRQ was not asserted (record 1)"}},
        {"unknown command", {Cmd({0x3F, 0x02, 0x25}), Dat("X\n")},
         {"message 0 controller>5 EOI+LF #2 | X[LF] ! unknown command byte 0x02 (record 0)"}},
    };
    // Whole rows are compared, so an additional warning fails a case just as a missing one does.
    for (const auto& c : cases)
        EXPECT_EQ(Decoded(c.records), c.rows) << c.name;
}

// Messages to device 5, SRQ asserted from the second one on and held across `held` of them.
std::vector<TRecordSpec> SrqHeldAcross(int held)
{
    std::vector<TRecordSpec> records;
    // Runs to `held` inclusive, which gives held + 1 messages of two records each. Message 0 is
    // free of SRQ, so the line is first asserted in record 2; held = 1 gives four records, with
    // SRQ in 2 and 3.
    for (int i = 0; i <= held; ++i) {
        records.push_back(Cmd({0x3F, 0x5F, 0x25}, i >= 1 ? GpibLine::Srq : 0));
        records.push_back(Dat("X\n", GpibMode::Closing, GpibLine::Eoi, i >= 1 ? GpibLine::Srq : 0));
    }
    return records;
}

TEST(TBusAnalysis, SrqHeldWithoutAPollIsReportedOnceWhereItBegan)
{
    // Held exactly as long as allowed: not yet unserved.
    TQvGpibMon patient;
    // The limit itself is still allowed. Together with the capture one message longer below, this
    // pins the comparison on both sides.
    AddRecords(patient, SrqHeldAcross(kSrqPatience));
    EXPECT_TRUE(TBusAnalysis::Decode(patient).Notes().empty());

    // One transaction longer.
    std::vector<TRecordSpec> records = SrqHeldAcross(kSrqPatience + 1);
    TQvGpibMon store;
    AddRecords(store, records);
    const TBusAnalysis bus = TBusAnalysis::Decode(store);
    ASSERT_EQ(bus.Notes().size(), 1u);
    // The capture is sized from kSrqPatience but the 10 is written out, so changing that constant
    // is likely to need a new text here.
    EXPECT_EQ(BusText::Warning(bus.Notes()[0]), "SRQ held across 10 transactions with no poll (record 2)");
    // Record 2, where SRQ began, lies in transaction 1, since records 0 and 1 are the first
    // message.
    EXPECT_EQ(bus.TransactionOf(bus.Notes()[0].fRecord), 1);
    // The flags hold one bit per kind of warning, at the position of its enum value. Comparing for
    // equality shows that no other warning is set.
    EXPECT_EQ(bus.At(1).fWarnings, TBusWarningFlags(1u << int(TBusWarning::SrqUnserved)));

    // Polled in time: nothing to report.
    records.insert(records.begin() + 8, {Cmd({0x3F, 0x5F, 0x18, 0x45}, GpibLine::Srq), Dat("\x40", GpibMode::Closing, 0),
                                         Cmd({0x19, 0x5F})});
    // The poll went in after four messages (records 0 to 7) and takes records 8 to 10. From 11 on
    // SRQ is cleared, as a device releases the line once it has been polled; left asserted, it
    // would count as a further request.
    for (size_t r = 11; r < records.size(); ++r) {
        for (char& state : records[r].fCnt)
            state = char(state & ~GpibLine::Srq);
    }
    TQvGpibMon served;
    AddRecords(served, records);
    EXPECT_TRUE(TBusAnalysis::Decode(served).Notes().empty());
}

// The warnings of a stretch decoded where it lies in a capture are those of the stretch copied out
// and decoded as a capture of its own, told by the records of the whole.
TEST(TBusAnalysis, AStretchDecodedInPlaceWarnsAsItsCopy)
{
    // Command is listed twice to make addressing more frequent. The generator has a fixed seed and
    // is used with plain %, so the same captures come up with every standard library.
    const quint8 modes[] = {GpibMode::Command, GpibMode::Command, 3, GpibMode::Sent, GpibMode::ClosingLf, GpibMode::Closing, 0};
    std::mt19937 random(21);
    size_t warned = 0;
    for (int capture = 0; capture < 200; ++capture) {
        TQvGpibMon store;
        const qint64 count = 1 + qint64(random() % 60);
        for (qint64 r = 0; r < count; ++r) {
            const quint8 mode = modes[random() % std::size(modes)];
            std::vector<quint8> dat(random() % 5);
            std::vector<quint8> cnt(dat.size());
            for (size_t j = 0; j < dat.size(); ++j) {
                dat[j] = quint8(random());
                // The mask keeps the five bus lines, in any mix, so ATN may appear in data records
                // and be absent from commands. Sent records get 0.
                cnt[j] = mode == GpibMode::Sent ? 0 : quint8(random() & 0x1F);
            }
            store.AddRecord(mode, dat, cnt);
        }
        const qint64 first = qint64(random() % quint64(count));
        // The stretch is [first, end) and holds at least one record. With count = 10 and first = 3
        // the random part is 0 to 6, so end lies between 4 and 10.
        const qint64 end = first + 1 + qint64(random() % quint64(count - first));
        TQvGpibMon copy;
        for (qint64 r = first; r < end; ++r) {
            const TQvGpibData rec = store.Data(r);
            copy.AddRecord(rec.Mode, rec.Dat, rec.Cnt);
        }
        const TBusAnalysis alone = TBusAnalysis::Decode(copy);
        // A stretch may start in the middle of a message or a poll. DecodeNotes must not use what
        // came before `first`, since the copy knows nothing of it.
        const std::vector<TBusNote> inPlace = TBusAnalysis::DecodeNotes(store, first, end);
        // Fatal on a difference, because the loop below indexes both lists with the same n.
        ASSERT_EQ(inPlace.size(), alone.Notes().size()) << capture;
        for (size_t n = 0; n < inPlace.size(); ++n) {
            const TBusNote& note = alone.Notes()[n];
            // The copy counts records from 0, the stretch from `first`: a note at record 2 of a
            // copy taken from record 3 on must read 5 in place.
            EXPECT_EQ(inPlace[n].fRecord, first + note.fRecord) << capture;
            EXPECT_EQ(inPlace[n].fKind, note.fKind) << capture;
            EXPECT_EQ(inPlace[n].fByte, note.fByte) << capture;
            EXPECT_EQ(inPlace[n].fAddress, note.fAddress) << capture;
        }
        warned += inPlace.size();
    }
    // Comparing empty lists would prove nothing, so the random captures must have raised more than
    // 200 warnings in all.
    EXPECT_GT(warned, 200u);
}

// ---- Real traffic ------------------------------------------------------------------------------------

TEST(TBusAnalysis, RealCapturesReadAsQueryResponseAndIdentity)
{
    // The HP1631D answers "ID" with a single word, which is taken as the model and leaves the
    // maker empty. Its response shows no listener, yet no warning is expected. The plotter capture
    // has no identity, so its device is none.
    const struct {
        const char* file;
        TRows rows;
        TBusAddress device;
        const char* maker;
        const char* model;
    } cases[] = {
        {"hp33120a-idn.sys",
         {"query 0 0>10 CR LF #7 | *idn?[CR][LF]",
          "response 2 10 (HEWLETT-PACKARD 33120A)>0 EOI+LF #37 | HEWLETT-PACKARD,33120A,0,7.0-5.0-1.0[LF]"},
         {10, TBusAddress::kNone}, "HEWLETT-PACKARD", "33120A"},
        {"keithley2015-idn.sys",
         {"query 0 0>23 CR LF #7 | *idn?[CR][LF]",
          "response 2 23 (KEITHLEY INSTRUMENTS INC. MODEL 2015)>0 EOI+LF #57 | "
          "KEITHLEY INSTRUMENTS INC.,MODEL 2015,0993190,B15  /A02  [LF]"},
         {23, TBusAddress::kNone}, "KEITHLEY INSTRUMENTS INC.", "MODEL 2015"},
        {"hp1631d-id.sys",
         {"query 0 controller>4 EOI+LF #3 | ID[LF]", "response 2 4 (HP1631D)> EOI #7 | HP1631D"},
         {4, TBusAddress::kNone}, "", "HP1631D"},
        {"hpgl-plot.sys",
         {"message 0 4>5 CR LF #45 | IN;SP1;PU0,0;PD1000,0,1000,1000,0,1000,0,0;[CR][LF]",
          "message 3 4>5 CR LF #22 | PU500,500;CI300;SP0;[CR][LF]"},
         {}, "", ""},
    };
    for (const auto& c : cases) {
        TQvGpibMon store;
        ASSERT_EQ(store.LoadSys(QStringLiteral(PELORIX8_TEST_DATA_DIR "/") + QLatin1String(c.file)).fCode, TLoadSys::Loaded);
        const TBusAnalysis bus = TBusAnalysis::Decode(store);
        EXPECT_EQ(Rows(store, bus), c.rows) << c.file;
        EXPECT_TRUE(bus.Notes().empty()) << c.file;
        // The rows and the absence of warnings have been checked by now; only the identity and the
        // counters need a device.
        if (c.device.IsNone())
            continue;
        const TBusDevice* device = bus.Device(c.device);
        ASSERT_NE(device, nullptr) << c.file;
        EXPECT_EQ(device->fMaker, QLatin1String(c.maker)) << c.file;
        EXPECT_EQ(device->fModel, QLatin1String(c.model)) << c.file;
        // One query heard and one response talked: the two rows of the capture, seen from the
        // device.
        EXPECT_EQ(device->fTalkedMessages, 1) << c.file;
        EXPECT_EQ(device->fHeardMessages, 1) << c.file;
    }
}

TEST(TBusAnalysis, DemoScenarioIsNormalTraffic)
{
    // The demo as a run records it: the adapter (address 5) answers with its macro line when it is
    // addressed to talk.
    TQvGpibMon store;
    // Has to come before the records are added, since TxEnb, read after each one below, depends on
    // the adapter's own address.
    store.SetMyAds(5);
    const TSimScenario demo = TSimScenario::Demo();
    for (size_t n = 0; n < demo.StepCount(); ++n) {
        const TSimStep step = demo.Step(n);
        if (step.fKind != TSimStep::TKind::Reply)
            continue;
        store.AddI(step.fMode);
        for (qsizetype j = 0; j < step.fDat.size(); ++j)
            store.AddJ(quint8(step.fDat[j]), quint8(step.fCnt[j]));
        // TxEnb on the newest record means that the adapter has just been addressed to talk, so
        // its line goes in at this point. It becomes record 24, between the addressing in 23 and
        // the plot that starts at 25.
        if (store.Data(store.GetCountI() - 1).TxEnb)
            AddRecords(store, {{GpibMode::Sent, "PELORIX8,PX8,0,1.0"}});
    }
    const TBusAnalysis bus = TBusAnalysis::Decode(store);
    EXPECT_TRUE(bus.Notes().empty());
    TRows rows = Rows(store, bus);
    // Fatal, as back() and pop_back() below need a row to work on. The 13 are the twelve listed in
    // full and the plot.
    ASSERT_EQ(rows.size(), 13u);
    // The plot is 404 bytes long, so only the start of its row is compared, up to "PU", and the
    // row is then taken off the list.
    EXPECT_EQ(rows.back().substr(0, 51), "message 25 18>5 (PELORIX8 PX8) EOI #404 | IN;SP1;PU");
    rows.pop_back();
    EXPECT_EQ(rows, (TRows{
                                    "query 0 0>22 CR LF #7 | *IDN?[CR][LF]",
                                    "response 2 22 (ACME INSTRUMENTS DM-7)>0 LF #32 | ACME INSTRUMENTS,DM-7,0412,1.04[LF]",
                                    "query 5 0>10 CR LF #7 | *IDN?[CR][LF]",
                                    "response 7 10 (ACME CT-3)>0 EOI #15 | ACME,CT-3,7,2.1",
                                    "query 9 0>22 (ACME INSTRUMENTS DM-7) LF #14 | MEAS:VOLT:DC?[LF]",
                                    "response 11 22 (ACME INSTRUMENTS DM-7)>0 EOI #13 | +1.234567E+00",
                                    "query 13 0>22 (ACME INSTRUMENTS DM-7) LF #14 | MEAS:VOLT:DC?[LF]",
                                    "response 15 22 (ACME INSTRUMENTS DM-7)>0 EOI #13 | +1.234912E+00",
                                    "query 17 0>22 (ACME INSTRUMENTS DM-7) LF #14 | MEAS:VOLT:DC?[LF]",
                                    "response 19 22 (ACME INSTRUMENTS DM-7)>0 EOI #13 | +1.233805E+00",
                                    "query 21 0>5 CR LF #7 | *IDN?[CR][LF]",
                                    "response 23 5 (PELORIX8 PX8)>0 by adapter #18 | PELORIX8,PX8,0,1.0",
                                }));
}

TEST(TBusAnalysis, IdentityQueriesAndAnswers)
{
    using BusIdentity::TQuery;
    // Letter case, trailing blanks and line ends do not matter, and in a message of several
    // commands the last one decides: "*RST;*IDN?" is an identity query, "*IDN?;*OPC?" is not. ID
    // counts with or without the question mark.
    EXPECT_EQ(BusIdentity::QueryOf("*idn?\r\n"), TQuery::Idn);
    EXPECT_EQ(BusIdentity::QueryOf("*RST;*IDN? \n"), TQuery::Idn);
    EXPECT_EQ(BusIdentity::QueryOf("ID\n"), TQuery::Id);
    EXPECT_EQ(BusIdentity::QueryOf("id?"), TQuery::Id);
    EXPECT_EQ(BusIdentity::QueryOf("*IDN?;*OPC?"), TQuery::None);
    EXPECT_EQ(BusIdentity::QueryOf("MEAS:VOLT?"), TQuery::None);

    // An empty store serves here only for its MapDat, which gives control characters their names.
    const TQvGpibMon store;
    const BusIdentity::TIdentity idn = BusIdentity::Parse(TQuery::Idn, " ACME , DM-7,0412,1.04\r\n", store.MapDat);
    EXPECT_EQ(idn.fMaker, "ACME");
    EXPECT_EQ(idn.fModel, "DM-7");
    // The fields are trimmed one by one, the whole text only at its ends, so the blanks around the
    // first comma stay in it.
    EXPECT_EQ(idn.fText, "ACME , DM-7,0412,1.04");
    // Without a comma everything is the maker and the model stays empty. The byte 0x01 is spelled
    // [SOH].
    const BusIdentity::TIdentity odd = BusIdentity::Parse(TQuery::Idn, QByteArray("X\x01Y", 3), store.MapDat);
    EXPECT_EQ(odd.fMaker, "X[SOH]Y");
    EXPECT_EQ(odd.fModel, "");
    // The answer to ID has no fields, so the text without its line end is the model.
    EXPECT_EQ(BusIdentity::Parse(TQuery::Id, "HP1631D\n", store.MapDat).fModel, "HP1631D");
}

// ---- Times -------------------------------------------------------------------------------------------

TEST(TBusAnalysis, TimesOfDayGapsAndReplyTimes)
{
    // The Time column shows local time, so the zone is fixed for the expected clock texts; tzset()
    // makes the C library take up the changed variable.
    setenv("TZ", "UTC", 1);
    tzset();
    TQvGpibMon store;
    ASSERT_EQ(store.LoadSys(QStringLiteral(PELORIX8_TEST_DATA_DIR "/hp33120a-idn.sys")).fCode, TLoadSys::Loaded);
    // The same records again, each stamped: 2026-12-16 04:05:06.789012 UTC, then the offsets below.
    const qint64 start = 1797393906789012000LL;
    // One offset per record, in microseconds, so the file may not have more than six. Row 1 starts
    // at record 2: 2000 us after the start gives 06.791012 and a delta of +2.000 ms. The reply
    // time is 13500 - 1000 = 12500 us, from record 1 to record 3.
    const qint64 offsetsUs[] = {0, 1000, 2000, 13500, 14000, 15000};
    TQvGpibMon timed;
    for (qint64 i = 0; i < store.GetCountI(); ++i) {
        const TQvGpibData rec = store.Data(i);
        timed.AddI(rec.Mode);
        for (size_t j = 0; j < rec.Dat.size(); ++j)
            timed.AddJ(rec.Dat[j], rec.Cnt[j]);
        // Stamps the record added last, so it has to follow this record's AddI and come before the
        // next one. The offsets become nanoseconds here.
        timed.SetLastTimeNs(start + offsetsUs[i] * 1000, TQvGpibMon::TTimeBase::UnixEpoch);
    }
    const TBusAnalysis bus = TBusAnalysis::Decode(timed);
    const TBusTable table(timed, bus);
    EXPECT_EQ(table.Text(0, TBusColumn::Time), "04:05:06.789012");
    EXPECT_EQ(table.Text(0, TBusColumn::Delta), "");
    EXPECT_EQ(table.Text(1, TBusColumn::Time), "04:05:06.791012");
    EXPECT_EQ(table.Text(1, TBusColumn::Delta), "+2.000 ms");
    // From the end of the query (record 1) to the first byte of the answer (record 3).
    EXPECT_EQ(table.Text(1, TBusColumn::Reply), "+12.500 ms");
    EXPECT_EQ(table.Text(0, TBusColumn::Reply), "");

    // Without times there are none to show.
    const TBusAnalysis untimed = TBusAnalysis::Decode(store);
    // Row 1 is the one that showed both a time and a reply above, so empty cells here come from
    // the missing stamps.
    EXPECT_EQ(TBusTable(store, untimed).Text(1, TBusColumn::Time), "");
    EXPECT_EQ(TBusTable(store, untimed).Text(1, TBusColumn::Reply), "");

    // Digits below a microsecond are cut off, not rounded: .345678901 stays .345678. For times
    // before 0 the cut goes downward: -2 ns falls in microsecond -1, which is second -1 plus
    // .999999, and is written "-1.999999".
    EXPECT_EQ(BusText::Clock(12345678901, TQvGpibMon::TTimeBase::Recording), "12.345678");
    // Before the start of a recording: the microsecond and the second it falls in.
    EXPECT_EQ(BusText::Clock(-2, TQvGpibMon::TTimeBase::Recording), "-1.999999");
    // A span is cut toward zero, unlike the clock: -1999 ns is -0.001 ms, not -0.002. The sign is
    // always written, and 2000100000 ns is already given in seconds.
    EXPECT_EQ(BusText::Span(-1999), "-0.001 ms");
    EXPECT_EQ(BusText::Span(850000), "+0.850 ms");
    EXPECT_EQ(BusText::Span(2000100000), "+2.000100 s");
}

// ---- The promise ---------------------------------------------------------------------------------------

TEST(TBusAnalysis, EveryRecordBelongsToExactlyOneTransaction)
{
    const quint8 modes[] = {GpibMode::Command, GpibMode::Command, GpibMode::Command, 3, GpibMode::Sent,
                            GpibMode::ClosingCrLf, GpibMode::ClosingLf, GpibMode::Closing, GpibMode::Closing2, 0};
    std::mt19937 random(14);
    for (int capture = 0; capture < 300; ++capture) {
        TQvGpibMon store;
        // May be 0: an empty capture must decode to no transactions, and both vectors compared at
        // the end are then empty.
        const int count = int(random() % 40);
        for (int r = 0; r < count; ++r) {
            const quint8 mode = modes[random() % std::size(modes)];
            store.AddI(mode);
            const int bytes = int(random() % 5);
            for (int j = 0; j < bytes; ++j)
                store.AddJ(quint8(random()), mode == GpibMode::Sent ? 0 : quint8(random() & 0x1F));
        }
        const TBusAnalysis bus = TBusAnalysis::Decode(store);
        std::vector<int> owners(size_t(count), 0);
        for (qint64 t = 0; t < bus.Count(); ++t) {
            ASSERT_LE(bus.FirstRecord(t), bus.LastRecord(t)) << capture;
            for (qint64 r = bus.FirstRecord(t); r <= bus.LastRecord(t); ++r) {
                // Counts how many transactions claim each record, while TransactionOf is checked
                // as the way back from record to transaction.
                ++owners[size_t(r)];
                ASSERT_EQ(bus.TransactionOf(r), t);
            }
            for (const TBusNote& note : bus.Notes(t))
                EXPECT_TRUE(note.fRecord >= bus.FirstRecord(t) && note.fRecord <= bus.LastRecord(t)) << capture;
            const TBusTable table(store, bus);
            // The texts are not compared; the calls show that each column can be worded for any
            // transaction that random bytes lead to.
            for (int column = 0; column < kBusColumns; ++column)
                table.Text(t, TBusColumn(column));
        }
        // A 0 would be a record that no transaction holds, a 2 one held by two transactions.
        EXPECT_EQ(owners, std::vector<int>(size_t(count), 1)) << capture;
    }
}

} // namespace
