// Command bytes sent with ATN: every byte value decoded with DIO8 masked.
#include "analysis/TBusCommand.h"

#include <gtest/gtest.h>

namespace {

TEST(TBusCommand, NamesOfCommandBytes)
{
    const struct {
        int byte;
        const char* name;
    } cases[] = {
        {0x01, "GTL"},   {0x04, "SDC"},   {0x05, "PPC"},   {0x08, "GET"},   {0x09, "TCT"},   {0x11, "LLO"},
        {0x14, "DCL"},   {0x15, "PPU"},   {0x18, "SPE"},   {0x19, "SPD"},   {0x20, "LAD0"},  {0x3E, "LAD30"},
        {0x3F, "UNL"},   {0x40, "TAD0"},  {0x4A, "TAD10"}, {0x5E, "TAD30"}, {0x5F, "UNT"},   {0x60, "SAD0"},
        {0x63, "SAD3"},  {0x7F, "SAD31"},
        // Codes of the command groups with no meaning.
        {0x00, "?00"},   {0x02, "?02"},   {0x03, "?03"},   {0x06, "?06"},   {0x07, "?07"},   {0x0A, "?0A"},
        {0x0F, "?0F"},   {0x10, "?10"},   {0x12, "?12"},   {0x13, "?13"},   {0x16, "?16"},   {0x17, "?17"},
        {0x1A, "?1A"},   {0x1F, "?1F"},
        // DIO8 is not part of a command.
        {0xBF, "UNL"},   {0xDF, "UNT"},   {0x81, "GTL"},   {0x94, "DCL"},   {0xA5, "LAD5"},  {0xC4, "TAD4"},
        {0xE3, "SAD3"},  {0x82, "?02"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BusCommand::Name(quint8(c.byte)), QLatin1String(c.name)) << std::hex << c.byte;
}

TEST(TBusCommand, EveryByteHasTheMeaningOfItsLowSevenBits)
{
    for (int b = 0; b < 0x80; ++b) {
        const TBusCommand low = BusCommand::Decode(quint8(b));
        const TBusCommand high = BusCommand::Decode(quint8(b | 0x80));
        EXPECT_EQ(low.fKind, high.fKind) << b;
        EXPECT_EQ(low.fValue, high.fValue) << b;
    }
    EXPECT_EQ(BusCommand::Decode(0x25).fKind, TBusCommandKind::Listen);
    EXPECT_EQ(BusCommand::Decode(0x25).fValue, 5);
    EXPECT_EQ(BusCommand::Decode(0x5E).fKind, TBusCommandKind::Talk);
    EXPECT_EQ(BusCommand::Decode(0x5E).fValue, 30);
}

TEST(TBusCommand, ParallelPollEnableBits)
{
    // PPE: sense in bit 3, line in bits 0-2 (DIO1 to DIO8); PPD: bit 4.
    EXPECT_FALSE(BusCommand::IsPpd(0x02));
    EXPECT_EQ(BusCommand::PpeLine(0x02), 3);
    EXPECT_EQ(BusCommand::PpeSense(0x02), 0);
    EXPECT_EQ(BusCommand::PpeLine(0x0F), 8);
    EXPECT_EQ(BusCommand::PpeSense(0x0F), 1);
    EXPECT_TRUE(BusCommand::IsPpd(0x10));
}

} // namespace
