// The triggers of a window's run: fed record notices as the run's thread gives them, they mark every
// trigger record in the capture and ask the run to stop N records after the first stop trigger or at
// the record limit, once.
#include "capture/TSharedCapture.h"
#include "support/TCaptureRecords.h"
#include "trigger/TRunTriggers.h"

#include <gtest/gtest.h>

namespace {

// A query's records: the commands (UNL, UNT, TAD 0, LAD 22) and the data "*IDN?\r\n".
const std::vector<TRecordSpec> kExchange = {
    {GpibMode::Command, QByteArray("\x3F\x5F\x40\x36", 4), QByteArray("\x06\x06\x06\x06", 4)},
    {GpibMode::ClosingCrLf, QByteArray("*IDN?\r\n")},
};

struct TRun {
    std::vector<qint64> fMarks;
    std::optional<qint64> fFiredAt;
    qint64 fStoppedAt = -1; // records when the stop was asked for
    int fStops = 0;
};

// Adds the records of `exchanges` queries one at a time, the triggers told after each, as the run does.
TRun RunTriggers(const TRunTriggerSettings& settings, int exchanges)
{
    TSharedCapture capture;
    TRun run;
    QString error;
    std::optional<TRunTriggerPlan> plan = Trigger::Plan(settings, &error);
    EXPECT_TRUE(plan) << error.toStdString();
    if (!plan)
        return run;
    TRunTriggers triggers(std::move(*plan), capture, [&] {
        ++run.fStops;
        run.fStoppedAt = capture.State().fRecords;
    });
    triggers.Start(0);
    const auto listening = capture.Listen([&](const TCaptureChange&) { triggers.Records(); });
    capture.Write()->Reset();
    for (int i = 0; i < exchanges; ++i)
        for (const TRecordSpec& record : kExchange)
            AddRecords(*capture.Write(), {record});
    triggers.Finish();
    for (const TRecordMark& mark : capture.Read()->Marks().All())
        run.fMarks.push_back(mark.fRecord);
    run.fFiredAt = triggers.FiredAt();
    return run;
}

} // namespace

TEST(TRunTriggers, MarkTheirRecordsAndStopTheRunOnceWhenTheyShould)
{
    struct TCase {
        const char* fWhat;
        TRunTriggerSettings fSettings;
        std::vector<qint64> fMarks;
        std::optional<qint64> fFiredAt;
        qint64 fStoppedAt;
    };
    const TCase cases[] = {
        {"stop at the trigger", {QStringLiteral("text=IDN"), 0, {}, 0, {}}, {1}, 1, 2},
        {"stop 3 records after it", {QStringLiteral("text=IDN"), 3, {}, 0, {}}, {1}, 1, 5},
        {"either condition: the first that holds", {QStringLiteral("records=4,listen=22"), 0, {}, 0, {}}, {0}, 0, 1},
        {"marks go on, every one", {{}, 0, QStringLiteral("records=2,records=5"), 0, {}}, {1, 4}, std::nullopt, -1},
        {"a mark beside the trigger", {QStringLiteral("records=3"), 2, QStringLiteral("listen=22"), 0, {}}, {0, 2, 4, 6, 8}, 2, 5},
        {"the record limit alone", {{}, 0, {}, 7, {}}, {}, std::nullopt, 7},
        {"a condition that never holds", {QStringLiteral("srq"), 0, {}, 0, {}}, {}, std::nullopt, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fWhat);
        const TRun run = RunTriggers(c.fSettings, 5);
        EXPECT_EQ(run.fMarks, c.fMarks);
        EXPECT_EQ(run.fFiredAt, c.fFiredAt);
        EXPECT_EQ(run.fStoppedAt, c.fStoppedAt);
        EXPECT_EQ(run.fStops, c.fStoppedAt < 0 ? 0 : 1) << "the stop is asked for once";
    }
}

TEST(TRunTriggers, SettingsThatCannotBeReadGiveNoPlan)
{
    QString error;
    for (const TRunTriggerSettings& settings :
         {TRunTriggerSettings{QStringLiteral("talk=40"), 0, {}, 0, {}}, TRunTriggerSettings{{}, 0, QStringLiteral("bogus"), 0, {}},
          TRunTriggerSettings{{}, 0, {}, 0, QStringLiteral("ten")}}) {
        EXPECT_FALSE(Trigger::Plan(settings, &error)) << settings.fStopOn.toStdString() << settings.fMarkOn.toStdString();
        EXPECT_FALSE(error.isEmpty());
        error.clear();
    }
    const std::optional<TRunTriggerPlan> plan =
        Trigger::Plan({QStringLiteral("srq,ifc"), 4, {}, 0, QStringLiteral("90s")}, &error);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->fStopOn.size(), 2u);
    EXPECT_EQ(plan->fAfter, 4);
    EXPECT_EQ(plan->fMaxTimeNs, qint64(90) * 1000000000);
}
