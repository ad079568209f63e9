// The bus table's sort order: every column kind on a small capture whose order is known (numbers
// and times by value, rows without a value, texts, addresses), stability in both directions, and
// random captures checked against the texts the table shows.
#include "analysis/TBusTableOrder.h"
#include "capture/TQvGpibMon_v001.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <numeric>
#include <random>
#include <vector>

namespace {

constexpr quint8 kCmd = GpibLine::Atn | GpibLine::Ren;
constexpr quint8 kDat = GpibLine::Ren;
constexpr qint64 kNoStamp = -1;

void Add(TQvGpibMon& store, qint64 us, quint8 mode, std::initializer_list<int> bytes)
{
    store.AddI(mode);
    if (us != kNoStamp)
        store.SetLastTimeNs(us * 1000, TQvGpibMon::TTimeBase::Recording);
    const quint8 state = mode == GpibMode::Command ? kCmd : kDat;
    for (size_t j = 0; j < bytes.size(); ++j)
        store.AddJ(quint8(bytes.begin()[j]), j + 1 == bytes.size() && mode == GpibMode::Closing ? state | GpibLine::Eoi : state);
}

// Six transactions, one per row:
//   0 query    0>10     "MEAS?"   time 100   length 6
//   1 response 10>0     "1.5"     time 300   length 4   reply 700 us
//   2 message  0>5      "ZZ"      time 1000  length 3
//   3 message  0>5 10   "AB"      time 1000  length 3
//   4 serial poll of 5  0x40      time 1300  length 1    warned: RQS without SRQ
//   5 device clear of 5           no time    no length
void FillKnown(TQvGpibMon& store)
{
    Add(store, 100, GpibMode::Command, {0x3F, 0x5F, 0x40, 0x2A});
    Add(store, 200, GpibMode::Closing, {'M', 'E', 'A', 'S', '?', '\n'});
    Add(store, 300, GpibMode::Command, {0x3F, 0x5F, 0x4A, 0x20});
    Add(store, 900, GpibMode::Closing, {'1', '.', '5', '\n'});
    Add(store, 1000, GpibMode::Command, {0x3F, 0x5F, 0x40, 0x25});
    Add(store, 1050, GpibMode::Closing, {'Z', 'Z', '\n'});
    Add(store, 1000, GpibMode::Command, {0x3F, 0x5F, 0x40, 0x25, 0x2A});
    Add(store, 1200, GpibMode::Closing, {'A', 'B', '\n'});
    Add(store, 1300, GpibMode::Command, {0x3F, 0x5F, 0x18, 0x45});
    Add(store, 1400, GpibMode::Closing, {0x40});
    Add(store, 1450, GpibMode::Command, {0x19, 0x5F});
    Add(store, kNoStamp, GpibMode::Command, {0x3F, 0x25, 0x04});
}

using TOrder = std::vector<qint64>;

TEST(TBusTableOrder, EachColumnOfAKnownTable)
{
    TQvGpibMon store;
    FillKnown(store);
    const TBusAnalysis bus = TBusAnalysis::Decode(store);
    ASSERT_EQ(bus.Count(), 6);
    const struct {
        TBusColumn column;
        TOrder up;
        TOrder down;
    } cases[] = {
        {TBusColumn::Record, {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}},
        // Equal times keep record order both ways; no time comes first going up, last going down.
        {TBusColumn::Time, {5, 0, 1, 2, 3, 4}, {4, 2, 3, 1, 0, 5}},
        // 200, 700, 0, 300 us: by value.
        {TBusColumn::Delta, {0, 5, 3, 1, 4, 2}, {2, 4, 1, 3, 0, 5}},
        {TBusColumn::Kind, {5, 2, 3, 0, 1, 4}, {4, 1, 0, 2, 3, 5}},
        // Addresses by value: 5 before 10, which text order would put first.
        {TBusColumn::Talker, {5, 0, 2, 3, 4, 1}, {1, 4, 0, 2, 3, 5}},
        {TBusColumn::Listeners, {4, 1, 2, 5, 3, 0}, {0, 3, 2, 5, 1, 4}},
        {TBusColumn::End, {4, 5, 0, 1, 2, 3}, {0, 1, 2, 3, 4, 5}},
        // Equal lengths keep record order, also going down.
        {TBusColumn::Length, {5, 4, 2, 3, 1, 0}, {0, 1, 2, 3, 4, 5}},
        {TBusColumn::Text, {4, 1, 3, 0, 5, 2}, {2, 5, 0, 3, 1, 4}},
        {TBusColumn::Reply, {0, 2, 3, 4, 5, 1}, {1, 0, 2, 3, 4, 5}},
        // Only the poll has a warning (RQS without SRQ); the rows without one keep record order.
        {TBusColumn::Notes, {0, 1, 2, 3, 5, 4}, {4, 0, 1, 2, 3, 5}},
    };
    const TBusTable table(store, bus);
    for (const auto& c : cases) {
        SCOPED_TRACE(TBusTable::Heading(c.column).toStdString());
        EXPECT_EQ(BusTableOrder::Order(store, bus, c.column, Qt::AscendingOrder), c.up);
        EXPECT_EQ(BusTableOrder::Order(store, bus, c.column, Qt::DescendingOrder), c.down);
    }
}

TEST(TBusTableOrder, NaturalTextOrder)
{
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"5", "10", -1},       {"5/3", "5/10", -1},   {"5 (ACME DM-7)", "5/3", -1}, {"10", "controller", -1},
        {"007", "7", -1},      {"7", "007", 1},       {"a2b", "a10a", -1},          {"x10y2", "x10y10", -1},
        {"", "0", -1},         {"5 10", "5 7", 1},    {"abc", "abc", 0},            {"0", "", 1},
        {"99", "100", -1},     {"ab", "abc", -1},
    };
    for (const auto& c : cases) {
        const int got = BusTableOrder::CompareNatural(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
    }
}

// Random traffic: every order is a permutation; neighbours are in order by the text the table
// shows (texts by code unit, addresses naturally, record and length by their number), and rows whose
// texts are equal keep record order in both directions.
TEST(TBusTableOrder, RandomCapturesAgreeWithTheTableTexts)
{
    const quint8 modes[] = {GpibMode::Command, GpibMode::Command, GpibMode::Command, 3, GpibMode::Sent,
                            GpibMode::ClosingCrLf, GpibMode::ClosingLf, GpibMode::Closing, GpibMode::Closing2};
    const TBusColumn columns[] = {TBusColumn::Record, TBusColumn::Kind, TBusColumn::Talker, TBusColumn::Listeners,
                                  TBusColumn::End, TBusColumn::Length, TBusColumn::Text, TBusColumn::Notes};
    std::mt19937 random(8);
    for (int capture = 0; capture < 100; ++capture) {
        TQvGpibMon store;
        const int count = int(random() % 60);
        for (int r = 0; r < count; ++r) {
            const quint8 mode = modes[random() % std::size(modes)];
            store.AddI(mode);
            const int bytes = 1 + int(random() % 4);
            for (int j = 0; j < bytes; ++j) {
                const quint8 b = mode == GpibMode::Command ? quint8(0x20 + random() % 0x40) : quint8('A' + random() % 3);
                store.AddJ(b, mode == GpibMode::Command ? kCmd : quint8(kDat | (random() % 4 == 0 ? GpibLine::Eoi : 0)));
            }
        }
        const TBusAnalysis bus = TBusAnalysis::Decode(store);
        const TBusTable table(store, bus);
        for (const TBusColumn column : columns) {
            for (const Qt::SortOrder direction : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                SCOPED_TRACE(::testing::Message() << "capture " << capture << ", " << TBusTable::Heading(column).toStdString()
                                                  << (direction == Qt::AscendingOrder ? " up" : " down"));
                const TOrder order = BusTableOrder::Order(store, bus, column, direction);
                TOrder sorted = order;
                std::sort(sorted.begin(), sorted.end());
                TOrder rows(size_t(bus.Count()));
                std::iota(rows.begin(), rows.end(), qint64(0));
                ASSERT_EQ(sorted, rows);
                for (size_t i = 1; i < order.size(); ++i) {
                    const QString a = table.Text(order[i - 1], column);
                    const QString b = table.Text(order[i], column);
                    int cmp = 0;
                    if (column == TBusColumn::Record || column == TBusColumn::Length)
                        cmp = a.isEmpty() || b.isEmpty() ? int(b.isEmpty()) - int(a.isEmpty())
                                                         : (a.toLongLong() > b.toLongLong()) - (a.toLongLong() < b.toLongLong());
                    else if (column == TBusColumn::Talker || column == TBusColumn::Listeners)
                        cmp = BusTableOrder::CompareNatural(a, b);
                    else
                        cmp = QString::compare(a, b);
                    if (direction == Qt::DescendingOrder)
                        cmp = -cmp;
                    ASSERT_LE(cmp, 0) << a.toStdString() << " | " << b.toStdString();
                    if (cmp == 0) {
                        ASSERT_LT(order[i - 1], order[i]) << a.toStdString();
                    }
                }
            }
        }
    }
}

} // namespace
