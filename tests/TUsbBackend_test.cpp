/*
 * Checks how the USB backend turns driver-style text into numbers and how it fails when there is
 * nothing to talk to. Two table tests feed selectors and endpoint names to free functions and
 * compare optional results, where an empty one means the text was refused. The last test puts the
 * same kinds of text through a backend object, then calls it with handles it never gave out.
 */
#include "platform/TUsbBackend.h"

#include <gtest/gtest.h>

namespace {

TEST(UsbSelector, ParsesHexIdsInAnyCase)
{
    // Each refused text breaks one rule: three digits, five digits, a space for the ampersand, or
    // a g among the hex digits.
    struct Case {
        const char* fText;
        std::optional<TUsbIds> fIds;
    } cases[] = {
        {"vid_04d8&pid_000c", TUsbIds{0x04d8, 0x000c}},
        {"VID_04D8&PID_000C", TUsbIds{0x04d8, 0x000c}},
        {"vid_FFFF&pid_abcd", TUsbIds{0xffff, 0xabcd}},
        {"vid_4d8&pid_000c", std::nullopt},
        {"vid_04d8&pid_000c0", std::nullopt},
        {"vid_04d8 pid_000c", std::nullopt},
        {"vid_04g8&pid_000c", std::nullopt},
        {"", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseUsbSelector(c.fText), c.fIds) << (c.fText ? c.fText : "null");
}

TEST(UsbSelector, MapsEndpointNamesByDirection)
{
    // Reading sets bit 7 of the endpoint number: 0x80 | 15 gives 0x8F, while writing leaves 1 as
    // 0x01. Numbers outside 1 to 15, a leading zero, a missing backslash and an unknown direction
    // such as 2 give no address.
    struct Case {
        const char* fName;
        quint32 fDirection;
        std::optional<quint8> fAddress;
    } cases[] = {
        {"\\MCHP_EP1", kMpusbWrite, 0x01},
        {"\\MCHP_EP1", kMpusbRead, 0x81},
        {"\\MCHP_EP15", kMpusbRead, 0x8F},
        {"\\MCHP_EP16", kMpusbRead, std::nullopt},
        {"\\MCHP_EP0", kMpusbWrite, std::nullopt},
        {"\\MCHP_EP01", kMpusbWrite, std::nullopt},
        {"MCHP_EP1", kMpusbWrite, std::nullopt},
        {"\\MCHP_EP1", 2, std::nullopt},
        {nullptr, kMpusbRead, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UsbEndpointAddress(c.fName, c.fDirection), c.fAddress)
            << (c.fName ? c.fName : "null") << " " << c.fDirection;
}

// No device with these ids exists, so every path up to the device search and every call on a
// handle that was never opened can be tested on any machine.
TEST(LibusbBackend, FailsWithoutTheDevice)
{
    TLibusbBackend backend;
    EXPECT_EQ(backend.GetDLLVersion() >> 24, 1u) << "libusb 1.x";
    EXPECT_EQ(backend.GetDeviceCount("vid_ffff&pid_fffe"), 0u);
    EXPECT_EQ(backend.GetDeviceCount("not a selector"), 0u);

    EXPECT_EQ(backend.Open(0, "vid_ffff&pid_fffe", "\\MCHP_EP1", kMpusbWrite, 0), kMpusbInvalidHandle);
    EXPECT_FALSE(backend.LastError().isEmpty());
    EXPECT_EQ(backend.Open(0, "vid_04d8", "\\MCHP_EP1", kMpusbWrite, 0), kMpusbInvalidHandle);
    EXPECT_TRUE(backend.LastError().contains(QLatin1String("vid_04d8"))) << backend.LastError().toStdString();
    // The selector is well formed here, so the error must name the endpoint instead.
    EXPECT_EQ(backend.Open(0, "vid_04d8&pid_000c", "\\MCHP_EP0", kMpusbRead, 0), kMpusbInvalidHandle);
    EXPECT_TRUE(backend.LastError().contains(QLatin1String("MCHP_EP0"))) << backend.LastError().toStdString();

    unsigned char buffer[64] = {};
    // Starting from 99 shows that the failing call itself sets the count to zero.
    quint32 count = 99;
    EXPECT_EQ(backend.Write(1, buffer, 2, &count, 500), kMpusbFail);
    EXPECT_EQ(count, 0u);
    count = 99;
    EXPECT_EQ(backend.Read(1, buffer, 64, &count, 500), kMpusbFail);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(backend.Close(1), 0u);
    EXPECT_EQ(backend.Close(kMpusbInvalidHandle), 0u);
}

} // namespace
