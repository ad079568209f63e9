// The monitor's --max-time clock: it stops a run that is still going, and says nothing once the run
// is over (the save after a run can outlast the time left).
#include "capture/TSharedCapture.h"
#include "cli/CliTriggers.h"
#include "link/TMainLink_v001.h"
#include "link/TQvMpusbapiDll_v001.h"
#include "support/TRecordingLinkHost.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(CliTriggersMaxTime, TheClockEndsWithTheRun)
{
    using namespace std::chrono_literals;
    TQvMpusbapiDll usb;
    TSharedCapture capture;
    TRecordingLinkHost host;
    TMainLink link(usb, capture, host);
    TTriggerSettings settings;
    settings.fMaxTimeNs = std::chrono::nanoseconds(50ms).count();

    // Time up while the run goes: said once.
    {
        TCliTriggers running(settings, link);
        testing::internal::CaptureStderr();
        running.Start();
        std::this_thread::sleep_for(200ms);
        running.Finish(capture);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("the run's time is up"), std::string::npos);
    }
    // The run ended before its time: nothing is said after it, however long the rest takes.
    {
        TCliTriggers ended(settings, link);
        testing::internal::CaptureStderr();
        ended.Start();
        ended.Finish(capture);
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(testing::internal::GetCapturedStderr().find("the run's time is up"), std::string::npos);
    }
}

} // namespace
