// The timeline strip in the real main window: built from a loaded capture, zoomed by the wheel,
// panned by a drag, a click taking the view below to the record, the strip following the view's
// scroll, the switch under 表示 and its setting, and a picture of it all.
#include "MainFixture.h"

#include "analysis/TBusAnalysis.h"
#include "analysis/TTimeline.h"
#include "capture/TQvGpibMon_v001.h"
#include "app/Main_v001_Timeline.h"
#include "controls/TBusModels.h"
#include "controls/TBusView.h"
#include "controls/TTimelineStrip.h"
#include "settings/TQvIniFile_v002.h"

#include <QDir>
#include <QImage>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QWheelEvent>
#include <functional>

namespace {

constexpr quint8 kCmd = GpibLine::Atn | GpibLine::Ren;
constexpr quint8 kDat = GpibLine::Ren;
constexpr int kDevices[] = {3, 5, 9};

// `exchanges` times: a device (of `devices` in turn) is addressed to talk and sends a line, 1 ms
// apart when `timed`; every 50th exchange with SRQ on the device's last byte.
QString WriteCapture(const QString& path, int exchanges, bool timed, const std::vector<int>& devices = {std::begin(kDevices), std::end(kDevices)})
{
    TQvGpibMon store;
    qint64 ns = 1000000000;
    const auto open = [&](quint8 mode) {
        store.AddI(mode);
        if (timed)
            store.SetLastTimeNs(ns += 1000000, TQvGpibMon::TTimeBase::UnixEpoch);
    };
    for (int i = 0; i < exchanges; ++i) {
        const int device = devices[size_t(i) % devices.size()];
        open(GpibMode::Command);
        for (const int b : {0x3F, 0x5F, 0x40 + device, 0x20})
            store.AddJ(quint8(b), kCmd);
        open(GpibMode::ClosingLf);
        store.AddJ('1', kDat);
        store.AddJ('\n', quint8(kDat | GpibLine::Eoi | (i % 50 == 0 ? GpibLine::Srq : 0)));
    }
    store.SaveSys(path);
    return path;
}

void Wheel(QWidget* widget, QPoint at, int delta)
{
    QWheelEvent wheel(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

} // namespace

class TMainTimelineTest : public TMainWindowTest {
protected:
    TTimelineStrip& Strip() { return *fForm->Timeline1; }
    // The point of the strip in the middle of record `record`'s place, in the first lane.
    QPoint PointOf(qint64 record)
    {
        const TTimeline& timeline = *Strip().Timeline();
        const double at = timeline.HasTimes() ? timeline.PositionOf(record) : timeline.PositionOf(record) + 0.5;
        return {Strip().XOf(at), Strip().PlotRect().top() + 2};
    }
};

TEST_F(TMainTimelineTest, ALoadedCaptureShowsItsDevicesAndLinesOverRecordNumbers)
{
    TForm1& form = Form();
    ASSERT_TRUE(Strip().isVisible());
    Drop(&form, {WriteCapture(Path(QStringLiteral("plain.sys")), 300, false)});
    QCoreApplication::processEvents();
    const TTimeline* timeline = Strip().Timeline();
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(timeline->RecordCount(), 600);
    EXPECT_FALSE(timeline->HasTimes());
    EXPECT_EQ(Strip().LaneNames(), (QStringList{"機器 3", "機器 5", "機器 9", "SRQ", "ATN", "IFC", "REN", "EOI"}));
    // The whole capture is on show, over record numbers.
    EXPECT_EQ(Strip().ViewStart(), 0.0);
    EXPECT_EQ(Strip().ViewSpan(), 600.0);
    // The simple log shows from the top: its records are shaded.
    EXPECT_EQ(Strip().SeenFirst(), 0);
    EXPECT_EQ(Strip().SeenLast(), form.Memo1->View()->PageLines() - 1);

    // A capture with times runs over its times, from its first record.
    Drop(&form, {WriteCapture(Path(QStringLiteral("timed.sys")), 300, true)});
    ASSERT_NE(Strip().Timeline(), timeline);
    EXPECT_TRUE(Strip().Timeline()->HasTimes());
    EXPECT_EQ(Strip().ViewSpan(), 599.0 * 1000000);
}

TEST_F(TMainTimelineTest, TheWheelZoomsAroundThePointerAndADragPans)
{
    TForm1& form = Form();
    Drop(&form, {WriteCapture(Path(QStringLiteral("plain.sys")), 3000, false)});
    const QRect plot = Strip().PlotRect();
    const QPoint at(plot.left() + plot.width() / 4, plot.center().y());
    const double under = Strip().PositionAt(at.x());

    Wheel(&Strip(), at, 120);
    EXPECT_DOUBLE_EQ(Strip().ViewSpan(), 6000 * 0.8);
    EXPECT_NEAR(Strip().PositionAt(at.x()), under, 1e-6);
    Wheel(&Strip(), at, 3 * 120);
    EXPECT_NEAR(Strip().ViewSpan(), 6000 * 0.8 * 0.8 * 0.8 * 0.8, 1e-6);
    EXPECT_NEAR(Strip().PositionAt(at.x()), under, 1e-6);
    // Out again no further than the whole capture.
    Wheel(&Strip(), at, -20 * 120);
    EXPECT_EQ(Strip().ViewStart(), 0.0);
    EXPECT_EQ(Strip().ViewSpan(), 6000.0);
    // In as far as it goes: a few records across.
    Wheel(&Strip(), at, 100 * 120);
    EXPECT_EQ(Strip().ViewSpan(), 8.0);

    Wheel(&Strip(), at, -20 * 120);
    Wheel(&Strip(), at, 5 * 120);
    const double start = Strip().ViewStart();
    const double perPixel = Strip().ViewSpan() / plot.width();
    const QStackedWidget* pages = form.LogPages;
    QWidget* shown = pages->currentWidget();
    QTest::mousePress(&Strip(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseMove(&Strip(), at + QPoint(40, 0));
    QTest::mouseRelease(&Strip(), Qt::LeftButton, Qt::NoModifier, at + QPoint(40, 0));
    EXPECT_NEAR(Strip().ViewStart(), start - 40 * perPixel, 1e-6);
    // A drag is no click: the view below stays where it was.
    EXPECT_EQ(pages->currentWidget(), shown);
    EXPECT_TRUE(form.Menu_Disp_SimpleLog->isChecked());
}

TEST_F(TMainTimelineTest, AClickTakesTheViewToTheRecordAndTheStripFollowsTheView)
{
    TForm1& form = Form();
    Drop(&form, {WriteCapture(Path(QStringLiteral("plain.sys")), 3000, false)});
    QCoreApplication::processEvents();
    // Records a few pixels wide, so a point falls in the record meant.
    Wheel(&Strip(), Strip().PlotRect().center(), 20 * 120);

    // In a log view: the detailed log, at the record's lines.
    const qint64 record = Strip().Timeline()->RecordAt(Strip().PositionAt(Strip().PlotRect().center().x()));
    QTest::mouseClick(&Strip(), Qt::LeftButton, Qt::NoModifier, PointOf(record));
    EXPECT_TRUE(form.Menu_Disp_DetailLog->isChecked());
    TLogArea* view = form.Memo1->View();
    // A command record of four bytes and a data record of two: six lines to each exchange.
    const qint64 line = (record / 2) * 6 + (record % 2) * 4;
    EXPECT_EQ(view->SelectionStart().fLine, line);
    EXPECT_LE(view->TopLine(), line);
    QCoreApplication::processEvents();
    EXPECT_LE(Strip().SeenFirst(), record);
    EXPECT_GE(Strip().SeenLast(), record);

    // Scrolling the view to its end brings the end into the strip.
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(Strip().SeenLast(), 5999);
    EXPECT_NEAR(Strip().ViewStart() + Strip().ViewSpan(), 6000.0, 1e-6);

    // In the bus table: the row of the record's transaction.
    form.Menu_Disp_Bus->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(Strip().SeenFirst(), 0);
    const qint64 target = 4001;
    Wheel(&Strip(), Strip().PlotRect().center(), -40 * 120);
    Wheel(&Strip(), PointOf(target), 20 * 120);
    QTest::mouseClick(&Strip(), Qt::LeftButton, Qt::NoModifier, PointOf(target));
    QTableView* table = form.BusView1->Table();
    const qint64 row = form.BusView1->Analysis()->TransactionOf(target);
    EXPECT_EQ(table->currentIndex().row(), row);
    EXPECT_TRUE(table->selectionModel()->isRowSelected(int(row), QModelIndex()));
    QCoreApplication::processEvents();
    EXPECT_LE(Strip().SeenFirst(), target);
    EXPECT_GE(Strip().SeenLast(), target);
}

TEST_F(TMainTimelineTest, TheNormalLogAndTheReceivedTextFollowTheStripBothWays)
{
    // 3000 exchanges: record 2k is the command record of exchange k, record 2k+1 its line of data.
    struct TCase {
        const char* fName;
        QAction* TForm1::*fCommand;
        // The records the line is made of, and the line a click on a record selects.
        std::function<std::pair<qint64, qint64>(qint64 line)> fRecordsIn;
        std::function<qint64(qint64 record)> fLineOf;
    };
    const TCase cases[] = {
        // A line per record: the command record ends its own line.
        {"normal log", &TForm1::Menu_Disp_NormLog, [](qint64 line) { return std::pair(line, line); },
         [](qint64 record) { return record; }},
        // A line per block of data: a command record has none, and the next block is as near as
        // the one before.
        {"received text", &TForm1::Menu_Disp_ASC, [](qint64 line) { return std::pair(2 * line + 1, 2 * line + 1); },
         [](qint64 record) { return record / 2; }},
    };
    TForm1& form = Form();
    Drop(&form, {WriteCapture(Path(QStringLiteral("plain.sys")), 3000, false)});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fName);
        (form.*c.fCommand)->trigger();
        QCoreApplication::processEvents();
        TLogArea* view = form.Memo1->View();
        const qint64 page = view->PageLines();
        ASSERT_GT(page, 3);
        EXPECT_EQ(Strip().SeenFirst(), c.fRecordsIn(0).first);
        EXPECT_EQ(Strip().SeenLast(), c.fRecordsIn(page - 1).second);

        // Scrolling with the keys moves the band, into the strip when the strip is zoomed away.
        Wheel(&Strip(), PointOf(10), 30 * 120);
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(Strip().SeenLast(), 5999);
        EXPECT_EQ(Strip().SeenFirst(), c.fRecordsIn(view->TopLine()).first);
        EXPECT_NEAR(Strip().ViewStart() + Strip().ViewSpan(), 6000.0, 1e-6);
        QTest::keyClick(view, Qt::Key_PageUp);
        QCoreApplication::processEvents();
        EXPECT_EQ(Strip().SeenFirst(), c.fRecordsIn(view->TopLine()).first);
        EXPECT_EQ(Strip().SeenLast(), c.fRecordsIn(view->TopLine() + page - 1).second);

        // A click selects the record's line in the same log, or the nearest line of a record.
        for (const qint64 record : {qint64(4001), qint64(4000), qint64(1234)}) {
            SCOPED_TRACE(record);
            Wheel(&Strip(), Strip().PlotRect().center(), -40 * 120);
            Wheel(&Strip(), PointOf(record), 20 * 120);
            QTest::mouseClick(&Strip(), Qt::LeftButton, Qt::NoModifier, PointOf(record));
            EXPECT_TRUE((form.*c.fCommand)->isChecked());
            EXPECT_FALSE(form.Menu_Disp_DetailLog->isChecked());
            const qint64 line = c.fLineOf(record);
            EXPECT_EQ(view->SelectionStart(), (TLogPos{line, 0}));
            EXPECT_EQ(view->SelectionEnd(), (TLogPos{line + 1, 0}));
            EXPECT_TRUE(view->hasFocus());
            QCoreApplication::processEvents();
            EXPECT_LE(view->TopLine(), line);
            EXPECT_GT(view->TopLine() + page, line);
            EXPECT_LE(Strip().SeenFirst(), c.fRecordsIn(line).first);
            EXPECT_GE(Strip().SeenLast(), c.fRecordsIn(line).second);
        }
    }
}

TEST_F(TMainTimelineTest, TheLiveLogOfAnEndedRunFollowsTheStripBothWays)
{
    TForm1& form = Form();
    QString error;
    const std::optional<TSimScenario> scenario =
        // No device at the window's own address (5), which the window would answer for.
        TSimScenario::Load(WriteCapture(Path(QStringLiteral("run.sys")), 300, false, {3, 7, 9}), &error);
    ASSERT_TRUE(scenario) << error.toStdString();
    Adapter(*scenario);
    RunToEnd(form);
    QCoreApplication::processEvents();
    ASSERT_NE(Strip().Timeline(), nullptr);
    ASSERT_EQ(Strip().Timeline()->RecordCount(), 600);
    TLogArea* view = form.Memo1->View();
    // The run's own lines come before its records and after them, and stand for none.
    const qint64 firstRecordLine = view->Lines()->LineOf(0);
    ASSERT_GT(firstRecordLine, 0);
    ASSERT_GT(view->LineCount(), firstRecordLine + 600);

    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(Strip().SeenFirst(), 0);
    EXPECT_EQ(Strip().SeenLast(), view->PageLines() - 1 - firstRecordLine);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(Strip().SeenLast(), 599);

    // A run stamps the records of one reply alike: the record is the one the strip finds there.
    Wheel(&Strip(), Strip().PlotRect().center(), 20 * 120);
    const QPoint at(Strip().PlotRect().center().x(), Strip().PlotRect().top() + 2);
    const qint64 record = Strip().Timeline()->RecordAt(Strip().PositionAt(at.x()));
    QTest::mouseClick(&Strip(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(form.Menu_Disp_DetailLog->isChecked());
    EXPECT_EQ(view->SelectionStart(), (TLogPos{firstRecordLine + record, 0}));
    EXPECT_EQ(view->LineText(firstRecordLine + record), form.Capture().Read()->PrnLogQuick(record));
    QCoreApplication::processEvents();
    EXPECT_LE(Strip().SeenFirst(), record);
    EXPECT_GE(Strip().SeenLast(), record);
}

TEST_F(TMainTimelineTest, AsARunOfManyDevicesEndsTheStripHasRoomForEveryLane)
{
    // Six devices: the strip grows from its five lines' lanes (empty while the run goes) to eleven
    // lanes as the run ends. A picture taken then must show what a load of the same capture shows.
    TForm1& form = Form();
    QString error;
    const QString path = WriteCapture(Path(QStringLiteral("six.sys")), 60, false, {1, 2, 3, 4, 6, 7});
    const std::optional<TSimScenario> scenario = TSimScenario::Load(path, &error);
    ASSERT_TRUE(scenario) << error.toStdString();
    Adapter(*scenario);
    struct TSeen {
        QRect fStrip;
        QRect fPlot;
        QRect fBelow;
    };
    const auto see = [&] { return TSeen{Strip().geometry(), Strip().PlotRect(), form.LogPages->geometry()}; };
    std::optional<TSeen> atEnd;
    QObject::connect(&form, &TForm1::RunFinished, &form, [&] {
        atEnd = see();
        form.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("MainTimelineRunEnd.png")));
    });
    RunToEnd(form);
    ASSERT_TRUE(atEnd);
    ASSERT_EQ(Strip().LaneNames().size(), 11);
    Drop(&form, {path});
    QCoreApplication::processEvents();
    const TSeen loaded = see();
    EXPECT_EQ(atEnd->fStrip, loaded.fStrip);
    EXPECT_EQ(atEnd->fPlot, loaded.fPlot);
    EXPECT_EQ(atEnd->fBelow, loaded.fBelow);
    EXPECT_GT(atEnd->fBelow.top(), atEnd->fStrip.bottom()) << "the view below covers the strip";
}

TEST_F(TMainTimelineTest, TheSwitchHidesTheStripAndIsKeptOnlyWhenOff)
{
    {
        TForm1& form = Form();
        QAction* toggle = form.Menu_Disp_Timeline;
        EXPECT_TRUE(toggle->isChecked());
        form.close();
        fForm.reset();
    }
    TQvIniFile ini;
    ASSERT_EQ(ini.Load(IniPath(), QStringLiteral("Pelorix8")), 1);
    bool on = true;
    EXPECT_FALSE(ini.Get(TimelineWindowTexts::kKey_Timeline_ON, on)) << "written while the strip is on";
    {
        TForm1& form = Form();
        form.Menu_Disp_Timeline->trigger();
        EXPECT_FALSE(form.Timeline1->isVisible());
        form.close();
        fForm.reset();
    }
    TQvIniFile off;
    ASSERT_EQ(off.Load(IniPath(), QStringLiteral("Pelorix8")), 1);
    EXPECT_TRUE(off.Get(TimelineWindowTexts::kKey_Timeline_ON, on));
    EXPECT_FALSE(on);
    TForm1& form = Form();
    EXPECT_FALSE(form.Menu_Disp_Timeline->isChecked());
    EXPECT_FALSE(form.Timeline1->isVisible());
    form.Menu_Disp_Timeline->trigger();
    EXPECT_TRUE(form.Timeline1->isVisible());
}

TEST_F(TMainTimelineTest, PictureOfTheWindowWithTheStrip)
{
    TForm1& form = Form();
    Drop(&form, {WriteCapture(Path(QStringLiteral("timed.sys")), 400, true)});
    QCoreApplication::processEvents();
    form.Timeline1->SetFlags({100, 500});
    Wheel(&Strip(), Strip().PlotRect().center(), 2 * 120);
    QCoreApplication::processEvents();
    const QImage picture = form.grab().toImage();
    const QString file = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("MainTimeline.png"));
    EXPECT_TRUE(picture.save(file)) << file.toStdString();
    // Each device's lane has its bars, in colour, within the strip.
    const QPoint origin = Strip().mapTo(&form, QPoint(0, 0));
    const QRect plot = Strip().PlotRect();
    for (int lane = 0; lane < 3; ++lane) {
        SCOPED_TRACE(lane);
        const int y = origin.y() + plot.top() + lane * 11 + 4;
        int coloured = 0;
        for (int x = origin.x() + plot.left(); x < origin.x() + plot.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            coloured += c.saturation() > 100 ? 1 : 0;
        }
        EXPECT_GT(coloured, plot.width() / 10);
    }
}
