// Reply-time statistics in the real main window: the per-device summary's columns after its own,
// and the histogram of the device row the user clicks.
#include "MainFixture.h"

#include "analysis/TReplyHistogram.h"
#include "capture/TQvGpibMon_v001.h"
#include "controls/TBusModels.h"
#include "controls/TBusView.h"
#include "controls/TReplyHistogramView.h"

#include <QTableView>

namespace {

// ATN marks the bytes as bus commands; without it they are data. REN stays asserted in both.
constexpr quint8 kCmd = GpibLine::Atn | GpibLine::Ren;
constexpr quint8 kDat = GpibLine::Ren;
// Nanoseconds in a microsecond: the times below are written in µs, the store and BinOf take ns.
constexpr qint64 kUs = 1000;

// AddI opens the record first; the time and then the bytes go to the record just opened, so this
// order matters. `cnt` is the state of the control lines, the same for each byte of the record.
void Record(TQvGpibMon& store, quint8 mode, qint64 us, std::initializer_list<int> bytes, quint8 cnt)
{
    store.AddI(mode);
    store.SetLastTimeNs(us * kUs, TQvGpibMon::TTimeBase::Recording);
    for (const int b : bytes)
        store.AddJ(quint8(b), cnt);
}

// The controller asks `device` "V?" and it answers `replyUs` later.
void Exchange(TQvGpibMon& store, qint64& clockUs, int device, qint64 replyUs)
{
    // The caller's clock moves on a whole second, far beyond the longest reply (40 ms), so
    // exchanges never overlap in time.
    const qint64 at = clockUs;
    clockUs += 1000000;
    // Unlisten, untalk, then the controller (address 0) as talker and the device as listener: for
    // device 10 the last byte is 0x2A.
    Record(store, GpibMode::Command, at, {0x3F, 0x5F, 0x40, 0x20 + device}, kCmd);
    Record(store, GpibMode::ClosingLf, at + 10, {'V', '?', '\n'}, kDat);
    // The roles turned round, 10 µs after the query. `replyUs` must exceed 10, or the answer would
    // be stamped before this record.
    Record(store, GpibMode::Command, at + 20, {0x3F, 0x5F, 0x40 + device, 0x20}, kCmd);
    // The query ended at `at` + 10, so adding the same 10 here makes the distance from query to
    // answer exactly `replyUs`.
    Record(store, GpibMode::ClosingLf, at + 10 + replyUs, {'1', '\n'}, kDat);
    Record(store, GpibMode::Command, at + 20 + replyUs, {0x3F, 0x5F}, kCmd);
}

} // namespace

class TMainReplyStatsTest : public TMainWindowTest {
protected:
    // Device 10 answers in 2 ms, 5 ms and 40 ms; device 12 in 300 µs; device 14 is asked and never
    // answers.
    QString Fixture()
    {
        TQvGpibMon store;
        qint64 clockUs = 1000;
        // Out of order on purpose of the check: the middle one to arrive is 2 ms, while the median
        // is 5 ms.
        for (const qint64 us : {5000, 2000, 40000})
            Exchange(store, clockUs, 10, us);
        Exchange(store, clockUs, 12, 300);
        // 0x2E is 0x20 + 14, device 14 as listener. The bus is then released at + 20 with no
        // talker addressed, which leaves the query unanswered.
        Record(store, GpibMode::Command, clockUs, {0x3F, 0x5F, 0x40, 0x2E}, kCmd);
        Record(store, GpibMode::ClosingLf, clockUs + 10, {'V', '?', '\n'}, kDat);
        Record(store, GpibMode::Command, clockUs + 20, {0x3F, 0x5F}, kCmd);
        const QString path = Path(QStringLiteral("replies.sys"));
        store.SaveSys(path);
        return path;
    }
    TBusDeviceModel& Devices() { return *fForm->BusView1->DeviceModel(); }
    // Finds the row by the address shown, so the tests don't depend on the order of the rows.
    int RowOf(const QString& address)
    {
        for (int row = 0; row < Devices().rowCount(); ++row)
            if (Devices().Text(row, int(TBusDeviceColumn::Address)) == address)
                return row;
        // The failure is recorded without ending the test; row 0 is only a value to return.
        ADD_FAILURE() << "no row for " << address.toStdString();
        return 0;
    }
    // Index kBusDeviceColumns is the identity column, hence the + 1 before the first reply column.
    QString Cell(int row, TReplyColumn column) { return Devices().Text(row, kBusDeviceColumns + 1 + int(column)); }
};

TEST_F(TMainReplyStatsTest, TheSummaryShowsEachDevicesRepliesAfterItsOwnColumns)
{
    TForm1& form = Form();
    Drop(&form, {Fixture()});
    form.Menu_Disp_Bus->trigger();
    // With a single reply the four times are all equal; with none they are empty, not zero.
    const struct {
        const char* address;
        const char* cells[kReplyColumns];
    } cases[] = {
        {"10", {"3", "0", "2.000 ms", "5.000 ms", "40.000 ms", "40.000 ms"}},
        {"12", {"1", "0", "0.300 ms", "0.300 ms", "0.300 ms", "0.300 ms"}},
        {"14", {"0", "1", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const int row = RowOf(QString::fromLatin1(c.address));
        for (int column = 0; column < kReplyColumns; ++column)
            EXPECT_EQ(Cell(row, TReplyColumn(column)), QString::fromUtf8(c.cells[column])) << column;
    }
    // The summary's own columns stay where they were; the new ones follow the identity.
    EXPECT_EQ(Devices().columnCount(), kBusDeviceColumns + 1 + kReplyColumns);
    EXPECT_EQ(Devices().headerData(int(TBusDeviceColumn::Address), Qt::Horizontal).toString(), QStringLiteral("アドレス"));
    EXPECT_EQ(Devices().headerData(kBusDeviceColumns, Qt::Horizontal).toString(), QStringLiteral("識別 (*IDN?)"));
    EXPECT_EQ(Devices().headerData(kBusDeviceColumns + 1 + int(TReplyColumn::Median), Qt::Horizontal).toString(),
              QStringLiteral("応答時間 中央値"));
}

TEST_F(TMainReplyStatsTest, ClickingADeviceRowShowsItsHistogram)
{
    TForm1& form = Form();
    Drop(&form, {Fixture()});
    form.Menu_Disp_Bus->trigger();
    TReplyHistogramView* histogram = form.BusView1->Histogram();
    ASSERT_TRUE(histogram->isVisible());
    // No row has been clicked yet, so the bins are all zero.
    EXPECT_EQ(histogram->Counts(), ReplyHistogram::TCounts{});

    QTableView* table = form.BusView1->DeviceTable();
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
    // table.
    const auto click = [table](int row) {
        const QRect cell = table->visualRect(table->model()->index(row, int(TBusDeviceColumn::Address)));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    };
    click(RowOf(QStringLiteral("10")));
    ReplyHistogram::TCounts ten{};
    // Counted up rather than set to 1, so replies that share a bin would still add up. BinOf also
    // picks the expected bins: this checks which replies are shown, not where the bins' limits
    // lie.
    for (const qint64 us : {2000, 5000, 40000})
        ++ten[size_t(ReplyHistogram::BinOf(us * kUs))];
    EXPECT_EQ(histogram->Counts(), ten);
    EXPECT_TRUE(histogram->Title().startsWith(QStringLiteral("10 "))) << histogram->Title().toStdString();

    click(RowOf(QStringLiteral("12")));
    ReplyHistogram::TCounts twelve{};
    // Comparing the whole array also shows that device 10's bars are gone.
    twelve[size_t(ReplyHistogram::BinOf(300 * kUs))] = 1;
    EXPECT_EQ(histogram->Counts(), twelve);

    // Asked, never answered: no bars, and it says so.
    click(RowOf(QStringLiteral("14")));
    EXPECT_EQ(histogram->Counts(), ReplyHistogram::TCounts{});
    EXPECT_EQ(histogram->Title(), QStringLiteral("14 の応答時間はありません。"));
}
