// The trigger expression: what each condition reads as, and the reason a bad one is refused.
#include "trigger/TTriggerCondition.h"

#include <gtest/gtest.h>

namespace {

// Eleven conditions go through one expression so that their order is checked as well: Parse has to
// return them as written, since a hit names its condition by that index.
TEST(TTriggerCondition, ReadsEachKindWithItsValue)
{
    QString error;
    const auto conditions = Trigger::Parse(QStringLiteral("srq,ifc,ren-dropped,rqs,warning,talk=5,listen=30/31,"
                                                          "hex=0d0A,text=ERR,records=12,time=2h"),
                                           &error);
    // Both assertions end the test on failure, because everything below dereferences the result
    // and indexes it up to 10.
    ASSERT_TRUE(conditions) << error.toStdString();
    ASSERT_EQ(conditions->size(), 11u);
    // Bytes stands twice because hex= and text= give the same kind and differ only in how their
    // value is read.
    const std::vector<TTriggerKind> kinds = {TTriggerKind::Srq, TTriggerKind::Ifc, TTriggerKind::RenDropped,
                                             TTriggerKind::Rqs, TTriggerKind::Warning, TTriggerKind::Talk,
                                             TTriggerKind::Listen, TTriggerKind::Bytes, TTriggerKind::Bytes,
                                             TTriggerKind::Records, TTriggerKind::Time};
    for (size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ((*conditions)[i].fKind, kinds[i]) << i;
    // Without a slash the secondary address is kNone; 30/31 fills both parts.
    EXPECT_EQ((*conditions)[5].fAddress, (TBusAddress{5, TBusAddress::kNone}));
    EXPECT_EQ((*conditions)[6].fAddress, (TBusAddress{30, 31}));
    // Hex digits are read in either case, so 0d0A becomes CR LF, while fText keeps the condition
    // exactly as typed.
    EXPECT_EQ((*conditions)[7].fBytes, QByteArray("\r\n"));
    EXPECT_EQ((*conditions)[8].fBytes, QByteArray("ERR"));
    EXPECT_EQ((*conditions)[9].fValue, 12);
    EXPECT_EQ((*conditions)[10].fValue, 2 * 3600 * 1000000000LL);
    EXPECT_EQ((*conditions)[7].fText, QStringLiteral("hex=0d0A"));
}

TEST(TTriggerCondition, Durations)
{
    // A bare number counts as seconds, so 7 gives 7000000000 ns. The longest duration taken is
    // 8784h, which is 366 days; one hour more is refused, as are zero, signs, fractions and
    // unknown units.
    const std::vector<std::pair<const char*, std::optional<qint64>>> cases = {
        {"90s", 90000000000LL}, {"15m", 900000000000LL}, {"2h", 7200000000000LL}, {"250ms", 250000000LL},
        {"7", 7000000000LL},    {"0s", std::nullopt},    {"1.5s", std::nullopt},  {"-3s", std::nullopt},
        {"5d", std::nullopt},   {"s", std::nullopt},     {"8785h", std::nullopt}, {"8784h", 8784 * 3600000000000LL},
    };
    for (const auto& [text, ns] : cases)
        EXPECT_EQ(Trigger::ParseDuration(QString::fromLatin1(text)), ns) << text;
}

TEST(TTriggerCondition, RefusesWhatItCannotReadAndSaysWhy)
{
    // Condition names are case-sensitive. A primary address ends at 30 and a secondary at 31, so
    // talk=31 and listen=5/32 fail just past their limits. In the text case U+00B5 still fits one
    // byte and U+4E00 does not.
    const std::vector<std::pair<QString, const char*>> cases = {
        {QString(), "no condition given"},
        {QStringLiteral("srq,,ifc"), "an empty condition"},
        {QStringLiteral("srq,"), "an empty condition"},
        {QStringLiteral("srqs"), "'srqs' is not a condition"},
        {QStringLiteral("SRQ"), "'SRQ' is not a condition"},
        {QStringLiteral("srq=1"), "'srq=1' takes no value"},
        {QStringLiteral("talk="), "'talk=' needs a value"},
        {QStringLiteral("talk=31"), "'talk=31': not an address"},
        {QStringLiteral("listen=5/32"), "'listen=5/32': not an address"},
        {QStringLiteral("listen=a"), "'listen=a': not an address"},
        {QStringLiteral("hex=0D0"), "'hex=0D0': not an even number of hex digits"},
        {QStringLiteral("hex=0G"), "'hex=0G': not an even number"},
        {QStringLiteral("text=\u00B5\u4E00"), "must be characters U+0001-U+00FF"},
        {QStringLiteral("records=0"), "'records=0': not a record count"},
        {QStringLiteral("records=-1"), "not a record count"},
        {QStringLiteral("time=10x"), "'time=10x': not a duration"},
    };
    for (const auto& [expression, message] : cases) {
        // Declared inside the loop so that a message left by one case cannot satisfy the next. The
        // match is by substring, which lets the table hold only part of a message.
        QString error;
        EXPECT_FALSE(Trigger::Parse(expression, &error)) << expression.toStdString();
        EXPECT_TRUE(error.contains(QString::fromLatin1(message))) << expression.toStdString() << ": " << error.toStdString();
    }
}

} // namespace
