// The bus table in the real main window, driven by the keys and clicks a user gives: sorting by a
// heading, the filter bar, find, the next warning, Ctrl+End, the way to the detailed log and back,
// and the save of the rows shown against what pelorix8-cli writes for the same filter.
#include "MainFixture.h"

#include "analysis/TBusAnalysis.h"
#include "controls/TBusFilterBar.h"
#include "controls/TBusModels.h"
#include "controls/TBusView.h"
#include "controls/TLogFindBar.h"
#include "platform/qt/TUiLanguage.h"
#include "support/TCaptureRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <set>

namespace {

// Seven transactions, two records each, record i at i seconds:
//   0 query     0 -> 5     "*IDN?"
//   1 response  5 -> 0     "ACME,DM-7"
//   2 message   0 -> 10    "VOLT 1"
//   3 message   nobody listens (a warning), from its data record on
//   4 query     0 -> 10    "MEAS?"
//   5 response  10 -> 0    "1.25"
//   6 message   nobody listens (a warning), likewise
// `times` over: the same again, the records numbered on.
void Fill(TQvGpibMon& store, int times)
{
    const std::vector<TRecordSpec> records = {
        CommandRecord("\x3F\x25\x40"),     MessageRecord("*IDN?\n"), CommandRecord("\x3F\x5F\x45\x20"), MessageRecord("ACME,DM-7\n"),
        CommandRecord("\x3F\x5F\x40\x2A"), MessageRecord("VOLT 1\n"), CommandRecord("\x3F\x5F"),        MessageRecord("xx\n"),
        CommandRecord("\x3F\x5F\x2A\x40"), MessageRecord("MEAS?\n"), CommandRecord("\x3F\x5F\x4A\x20"), MessageRecord("1.25\n"),
        CommandRecord("\x3F\x5F"),         MessageRecord("yy\n"),
    };
    qint64 i = 0;
    for (int n = 0; n < times; ++n) {
        for (const TRecordSpec& record : records) {
            AddRecords(store, {record});
            store.SetLastTimeNs(1797465598000000000LL + i++ * 1'000'000'000, TQvGpibMon::TTimeBase::UnixEpoch);
        }
    }
}

QByteArray Cli(const QStringList& args)
{
    QProcess process;
    process.start(CliPath(), args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << "pelorix8-cli failed: " << args.join(' ').toStdString() << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

using TRecords = std::vector<std::string>;

} // namespace

class TMainBusTableTest : public TMainWindowTest {
protected:
    // The window on the bus analysis of the fixture, the table with the focus.
    TForm1& ShowFixture(int times = 1)
    {
        // Times of day as the fixture's comments give them.
        setenv("TZ", "UTC", 1);
        tzset();
        {
            TQvGpibMon store;
            Fill(store, times);
            store.SaveSys(Path(QStringLiteral("bus.sys")));
        }
        TForm1& form = ActiveForm();
        Drop(&form, {Path(QStringLiteral("bus.sys"))});
        form.Menu_Disp_Bus->trigger();
        EXPECT_EQ(form.LogPages->currentWidget(), form.BusView1);
        QApplication::processEvents();
        Table()->setFocus();
        return form;
    }
    TBusView& View() { return *fForm->BusView1; }
    QTableView* Table() { return View().Table(); }
    TBusModel& Model() { return *View().Model(); }
    TBusFilterBar& Bar() { return *View().FilterBar(); }
    // The record column of every row shown, in order.
    TRecords Shown()
    {
        TRecords records;
        for (int row = 0; row < Model().rowCount(); ++row)
            records.push_back(Model().Text(row, TBusColumn::Record).toStdString());
        return records;
    }
    std::string CurrentRecord() { return Model().Text(Table()->currentIndex().row(), TBusColumn::Record).toStdString(); }
    TRecords SelectedRecords()
    {
        TRecords records;
        for (const QModelIndex& index : Table()->selectionModel()->selectedRows())
            records.push_back(Model().Text(index.row(), TBusColumn::Record).toStdString());
        return records;
    }
    void ClickHeading(TBusColumn column)
    {
        QHeaderView* header = Table()->horizontalHeader();
        const int section = int(column);
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
};

TEST_F(TMainBusTableTest, AHeadingClickedSortsUpThenDownThenBackToRecordOrder)
{
    ShowFixture();
    const TRecords recordOrder = {"0", "2", "4", "7", "8", "10", "13"};
    ASSERT_EQ(Shown(), recordOrder);
    // Talkers compare as numbers (the controller without an address after them); equal keys keep
    // record order in both directions.
    // The heading shows the order: its section (-1: none) and its direction.
    const struct {
        TBusColumn fColumn;
        TRecords fOrder;
        int fIndicated;
        Qt::SortOrder fIndicator;
    } clicks[] = {
        {TBusColumn::Talker, {"0", "4", "8", "2", "10", "7", "13"}, int(TBusColumn::Talker), Qt::AscendingOrder},
        {TBusColumn::Talker, {"7", "13", "10", "2", "0", "4", "8"}, int(TBusColumn::Talker), Qt::DescendingOrder},
        {TBusColumn::Talker, recordOrder, -1, Qt::AscendingOrder},
        {TBusColumn::Length, {"7", "13", "10", "0", "8", "4", "2"}, int(TBusColumn::Length), Qt::AscendingOrder},
        {TBusColumn::Record, recordOrder, int(TBusColumn::Record), Qt::AscendingOrder},
        {TBusColumn::Record, {"13", "10", "8", "7", "4", "2", "0"}, int(TBusColumn::Record), Qt::DescendingOrder},
        {TBusColumn::Record, recordOrder, -1, Qt::AscendingOrder},
    };
    QHeaderView* header = Table()->horizontalHeader();
    for (const auto& c : clicks) {
        ClickHeading(c.fColumn);
        EXPECT_EQ(Shown(), c.fOrder) << int(c.fColumn);
        EXPECT_EQ(header->sortIndicatorSection(), c.fIndicated) << int(c.fColumn);
        if (c.fIndicated >= 0) {
            EXPECT_EQ(header->sortIndicatorOrder(), c.fIndicator) << int(c.fColumn);
        }
    }
    // The selected row stays selected, and in sight, through a sort.
    Table()->selectRow(4); // record 8
    ClickHeading(TBusColumn::Talker);
    EXPECT_EQ(SelectedRecords(), TRecords{"8"});
    EXPECT_EQ(CurrentRecord(), "8");
    EXPECT_EQ(header->sortIndicatorSection(), int(TBusColumn::Talker));
    EXPECT_TRUE(fUi.fBoxes.empty());
}

TEST_F(TMainBusTableTest, TheFilterBarsFieldsCombineAndTellHowManyRowsAreShown)
{
    ShowFixture();
    EXPECT_EQ(Bar().CountText(), QStringLiteral("7 / 7 行"));
    // Each step is typed into the bar on top of the ones before it.
    const struct {
        const char* fStep;
        std::function<void(TBusFilterBar&)> fDo;
        TRecords fShown;
    } steps[] = {
        {"device 10 (talker or listener)", [](TBusFilterBar& bar) { Type(bar.DeviceEdit(), "10"); }, {"4", "8", "10"}},
        {"and kind query", [](TBusFilterBar& bar) {
             bar.KindBox()->setFocus();
             // The kinds follow "every kind" in the order of the analysis: query is the second.
             QTest::keyClick(bar.KindBox(), Qt::Key_Down);
             QTest::keyClick(bar.KindBox(), Qt::Key_Down);
         }, {"8"}},
        {"any kind again", [](TBusFilterBar& bar) {
             QTest::keyClick(bar.KindBox(), Qt::Key_Home);
         }, {"4", "8", "10"}},
        {"no device: everything", [](TBusFilterBar& bar) { Type(bar.DeviceEdit(), ""); }, {"0", "2", "4", "7", "8", "10", "13"}},
        {"warnings only", [](TBusFilterBar& bar) {
             QTest::mouseClick(bar.WarningsBox(), Qt::LeftButton, Qt::NoModifier, QPoint(4, bar.WarningsBox()->height() / 2));
         }, {"7", "13"}},
        {"and from 8 s on", [](TBusFilterBar& bar) { Type(bar.FromEdit(), "8"); }, {"13"}},
        {"no warnings condition", [](TBusFilterBar& bar) {
             bar.WarningsBox()->setFocus();
             QTest::keyClick(bar.WarningsBox(), Qt::Key_Space);
         }, {"8", "10", "13"}},
        {"and up to a time of day", [](TBusFilterBar& bar) { Type(bar.ToEdit(), "23:59:58.000000"); }, {}},
        {"a later one", [](TBusFilterBar& bar) { Type(bar.ToEdit(), "00:00:06"); }, {"8"}},
        {"no time range; text, letter case aside", [](TBusFilterBar& bar) {
             Type(bar.FromEdit(), "");
             Type(bar.ToEdit(), "");
             Type(bar.TextEdit(), "me,dm");
         }, {"2"}},
        {"a text across byte names", [](TBusFilterBar& bar) { Type(bar.TextEdit(), "?[lf]"); }, {"0", "8"}},
        {"a device that is no address is left out", [](TBusFilterBar& bar) { Type(bar.DeviceEdit(), "31"); }, {"0", "8"}},
    };
    for (const auto& s : steps) {
        s.fDo(Bar());
        EXPECT_EQ(Shown(), s.fShown) << s.fStep;
        EXPECT_EQ(Bar().CountText(), QStringLiteral("%1 / 7 行").arg(s.fShown.size())) << s.fStep;
    }
    EXPECT_FALSE(Bar().DeviceEdit()->styleSheet().isEmpty());
    EXPECT_TRUE(Bar().DeviceEdit()->toolTip().contains(QStringLiteral("アドレスではありません")));
    Type(Bar().DeviceEdit(), "5");
    EXPECT_TRUE(Bar().DeviceEdit()->styleSheet().isEmpty());
    EXPECT_EQ(Shown(), TRecords{"0"});

    // Sorted and filtered at once; the filter and the order stay when the analysis is shown again.
    Type(Bar().TextEdit(), "");
    Type(Bar().DeviceEdit(), "0");
    ClickHeading(TBusColumn::Talker);
    ClickHeading(TBusColumn::Talker);
    const TRecords downByTalker = {"10", "2", "0", "4", "8"};
    EXPECT_EQ(Shown(), downByTalker);
    fForm->Menu_Disp_NormLog->trigger();
    fForm->Menu_Disp_Bus->trigger();
    EXPECT_EQ(Shown(), downByTalker);
    EXPECT_EQ(Bar().CountText(), QStringLiteral("5 / 7 行"));
    EXPECT_TRUE(fUi.fBoxes.empty());
}

TEST_F(TMainBusTableTest, FindAndTheWarningKeysGoFromRowToRow)
{
    TForm1& form = ShowFixture();
    TLogFindBar* find = View().FindBar();
    EXPECT_FALSE(find->isVisible());
    QTest::keyClick(Table(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(find->isVisible());
    ASSERT_TRUE(find->Edit()->hasFocus());
    QTest::keyClicks(find->Edit(), "meas");
    QTest::keyClick(find->Edit(), Qt::Key_Return);
    EXPECT_EQ(SelectedRecords(), TRecords{"8"});
    // F3 and Shift+F3 in the table: the next row with the text, on from the other end. Texts in any
    // column on show count: the window's own word for the kind as well.
    Table()->setFocus();
    const struct {
        const char* fText;
        Qt::KeyboardModifiers fModifiers;
        const char* fRecord;
        QString fResult;
    } finds[] = {
        {nullptr, Qt::NoModifier, "8", QStringLiteral("先頭から続けました")},
        {"応答", Qt::NoModifier, "10", QString()},
        {nullptr, Qt::NoModifier, "2", QStringLiteral("先頭から続けました")},
        {nullptr, Qt::ShiftModifier, "10", QStringLiteral("末尾から続けました")},
        {"nowhere", Qt::NoModifier, "10", QStringLiteral("見つかりません")},
    };
    for (const auto& f : finds) {
        if (f.fText)
            find->SetText(QString::fromUtf8(f.fText));
        QTest::keyClick(Table(), Qt::Key_F3, f.fModifiers);
        EXPECT_EQ(SelectedRecords(), TRecords{f.fRecord}) << (f.fText ? f.fText : "again");
        EXPECT_EQ(find->ResultText(), f.fResult) << (f.fText ? f.fText : "again");
    }

    // F8 and Shift+F8 go to the next and previous row with a warning; past the last, nothing moves.
    const struct {
        Qt::KeyboardModifiers fModifiers;
        const char* fRecord;
    } warnings[] = {
        {Qt::NoModifier, "13"}, {Qt::NoModifier, "13"}, {Qt::ShiftModifier, "7"}, {Qt::ShiftModifier, "7"},
    };
    for (const auto& w : warnings) {
        QTest::keyClick(Table(), Qt::Key_F8, w.fModifiers);
        EXPECT_EQ(SelectedRecords(), TRecords{w.fRecord});
    }
    // The 表示 menu's commands do the same, and only while the table is shown.
    ASSERT_TRUE(form.Menu_Disp_NextWarning->isEnabled());
    form.Menu_Disp_NextWarning->trigger();
    EXPECT_EQ(SelectedRecords(), TRecords{"13"});
    form.Menu_Disp_PrevWarning->trigger();
    EXPECT_EQ(SelectedRecords(), TRecords{"7"});
    form.Menu_Disp_SimpleLog->trigger();
    EXPECT_FALSE(form.Menu_Disp_NextWarning->isEnabled());
    EXPECT_FALSE(form.Menu_Disp_PrevWarning->isEnabled());
    EXPECT_TRUE(fUi.fBoxes.empty());
}

TEST_F(TMainBusTableTest, KindsSortByTheWordsTheTableShows)
{
    // A message, a trigger (GET) and a message again: in Japanese トリガ comes before メッセージ,
    // in English Message before Trigger (the CLI's words, message before trigger, in both).
    {
        TQvGpibMon store;
        AddRecords(store, {CommandRecord("\x3F\x5F\x40\x25"), MessageRecord("X\n"), CommandRecord("\x3F\x5F\x25\x08"), CommandRecord("\x3F\x5F\x40\x25"), MessageRecord("Y\n")});
        store.SaveSys(Path(QStringLiteral("kinds.sys")));
    }
    const struct {
        QString fLanguage;
        QStringList fUp;
    } languages[] = {
        {TUiLanguage::kJapanese, {QStringLiteral("トリガ"), QStringLiteral("メッセージ"), QStringLiteral("メッセージ")}},
        {TUiLanguage::kEnglish, {QStringLiteral("Message"), QStringLiteral("Message"), QStringLiteral("Trigger")}},
    };
    const auto japaneseAgain = qScopeGuard([] { TUiLanguage::Install(TUiLanguage::kJapanese); });
    for (const auto& l : languages) {
        SCOPED_TRACE(l.fLanguage.toStdString());
        ASSERT_TRUE(TUiLanguage::Install(l.fLanguage));
        fForm.reset();
        TForm1& form = ActiveForm();
        Drop(&form, {Path(QStringLiteral("kinds.sys"))});
        form.Menu_Disp_Bus->trigger();
        ASSERT_EQ(Model().rowCount(), 3);
        const auto kinds = [this] {
            QStringList shown;
            for (int row = 0; row < Model().rowCount(); ++row)
                shown << Model().Text(row, TBusColumn::Kind);
            return shown;
        };
        ClickHeading(TBusColumn::Kind);
        EXPECT_EQ(kinds(), l.fUp);
        ClickHeading(TBusColumn::Kind);
        QStringList down = l.fUp;
        std::reverse(down.begin(), down.end());
        EXPECT_EQ(kinds(), down);
    }
}

TEST_F(TMainBusTableTest, FindTakesTheFirstRowWhoseCellsShownHoldTheText)
{
    // The find makes only the cells that can hold the text; it must find what searching every
    // cell shown finds: over the fixture (with times) and real captures (a plot's messages cut
    // short with "..."), for pieces of every cell, in both letter cases, and texts of no cell.
    {
        // Messages and a run of commands longer than a row shows, each cut where its 200th byte
        // ends.
        TQvGpibMon store;
        QByteArray message;
        for (int i = 0; i < 300; ++i)
            message += char(i % 3 ? 'a' + i % 26 : '.');
        QByteArray commands;
        for (int i = 0; i < 240; ++i)
            commands += char(i % 2 ? 0x20 + i % 31 : 0x40 + i % 31);
        AddRecords(store, {CommandRecord("\x3F\x5F\x40\x25"), MessageRecord(message), CommandRecord(commands), CommandRecord("\x3F\x5F\x45\x20"),
                           MessageRecord(message.mid(1, 199) + "END"), CommandRecord("\x3F\x5F\x40\x25"), MessageRecord(message.left(200))});
        store.SaveSys(Path(QStringLiteral("long.sys")));
    }
    const char* const captures[] = {nullptr, "hp33120a-idn.sys", "hpgl-plot.sys", "keithley2015-idn.sys", "long.sys"};
    bool cut = false;
    for (const char* capture : captures) {
        SCOPED_TRACE(capture ? capture : "fixture");
        TForm1& form = ShowFixture(3);
        if (capture) {
            const QString name = QString::fromLatin1(capture);
            Drop(&form, {QFile::exists(Path(name)) ? Path(name) : CopyCapture(name)});
            form.Menu_Disp_Bus->trigger();
        }
        std::vector<TBusColumn> shown;
        for (int column = 0; column < kBusColumns; ++column) {
            if (!Table()->isColumnHidden(column))
                shown.push_back(TBusColumn(column));
        }
        const int rows = std::min(Model().rowCount(), 150);
        ASSERT_GT(rows, 1);
        std::vector<std::vector<QString>> cells(static_cast<size_t>(rows));
        std::set<QString> wanted = {QStringLiteral("..."), QStringLiteral("NO SUCH TEXT"), QStringLiteral(":"),
                                    QStringLiteral(" ms"), QStringLiteral("+1"), QStringLiteral("-"), QStringLiteral("]")};
        for (int row = 0; row < rows; ++row) {
            for (const TBusColumn column : shown) {
                const QString text = Model().Text(row, column);
                cells[size_t(row)].push_back(text);
                cut = cut || (column == TBusColumn::Text && text.endsWith(QStringLiteral("...")));
                for (qsizetype length = 1; length <= 4 && length <= text.size(); ++length) {
                    wanted.insert(text.right(length));
                    wanted.insert(text.mid(text.size() / 2, length).toLower());
                }
            }
        }
        int found = 0;
        for (const QString& w : wanted) {
            for (const Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
                std::optional<qint64> first;
                for (int row = 0; row < rows && !first; ++row) {
                    for (const QString& cell : cells[size_t(row)]) {
                        if (cell.contains(w, sensitivity))
                            first = row;
                    }
                }
                const auto result = Model().Find(0, true, w, sensitivity, shown);
                // Past the rows looked at here, any row will do.
                if (first || (result && result->fRow < rows)) {
                    EXPECT_EQ(result ? std::optional(result->fRow) : std::nullopt, first)
                        << "'" << w.toStdString() << "'" << (sensitivity == Qt::CaseSensitive ? ", case sensitive" : "");
                }
                found += first.has_value();
            }
        }
        EXPECT_GT(found, 20);
    }
    EXPECT_TRUE(cut) << "no message cut short";
}

TEST_F(TMainBusTableTest, CtrlEndGoesToTheLastRowWithTheRecordColumnInSight)
{
    ShowFixture(40);
    ASSERT_EQ(Model().rowCount(), 280);
    // The table is narrower than its columns: it scrolls sideways.
    ASSERT_GT(Table()->horizontalScrollBar()->maximum(), 0);
    const struct {
        int fKey;
        int fRow;
        const char* fRecord;
    } keys[] = {{Qt::Key_End, 279, "559"}, {Qt::Key_Home, 0, "0"}, {Qt::Key_End, 279, "559"}};
    for (const auto& k : keys) {
        QTest::keyClick(Table(), Qt::Key(k.fKey), Qt::ControlModifier);
        EXPECT_EQ(Table()->currentIndex().row(), k.fRow);
        EXPECT_EQ(SelectedRecords(), TRecords{k.fRecord});
        EXPECT_EQ(Table()->horizontalScrollBar()->value(), 0);
        const QRect cell = Table()->visualRect(Model().index(k.fRow, int(TBusColumn::Record)));
        EXPECT_TRUE(Table()->viewport()->rect().contains(cell)) << k.fRow;
    }
    EXPECT_EQ(Table()->verticalScrollBar()->value(), Table()->verticalScrollBar()->maximum());
}

TEST_F(TMainBusTableTest, BackFromTheDetailedLogKeepsTheSelectedRowAndTheScroll)
{
    TForm1& form = ShowFixture(40);
    // A row in the middle, a filter and an order on: the way back keeps all of them.
    ClickHeading(TBusColumn::Record);
    ClickHeading(TBusColumn::Record);
    QScrollBar* scroll = Table()->verticalScrollBar();
    scroll->setValue(scroll->maximum() / 2);
    const int row = Table()->rowAt(Table()->viewport()->height() / 2);
    Table()->selectRow(row);
    const int scrolled = scroll->value();
    const std::string record = CurrentRecord();
    ASSERT_GT(scrolled, 0);
    // Enter shows the row's records in the detailed log; the way back is Alt+Left or the 表示 menu.
    const std::vector<std::function<void()>> ways = {
        [&] { QTest::keyClick(form.Memo1->View(), Qt::Key_Left, Qt::AltModifier); },
        [&] { form.Menu_Disp_BusBack->trigger(); },
        [&] { form.Menu_Disp_Bus->trigger(); },
    };
    EXPECT_FALSE(form.Menu_Disp_BusBack->isEnabled());
    for (size_t way = 0; way < ways.size(); ++way) {
        SCOPED_TRACE(way);
        QTest::keyClick(Table(), Qt::Key_Return);
        ASSERT_EQ(form.LogPages->currentWidget(), form.Memo1);
        EXPECT_TRUE(form.Menu_Disp_BusBack->isEnabled());
        EXPECT_TRUE(form.Menu_Disp_DetailLog->isChecked());
        ways[way]();
        ASSERT_EQ(form.LogPages->currentWidget(), form.BusView1);
        EXPECT_EQ(SelectedRecords(), TRecords{record});
        EXPECT_EQ(CurrentRecord(), record);
        EXPECT_EQ(scroll->value(), scrolled);
        EXPECT_TRUE(Table()->hasFocus());
    }
    // Another view lets the table go: the way back is no more, and the table starts afresh.
    form.Menu_Disp_SimpleLog->trigger();
    EXPECT_FALSE(form.Menu_Disp_BusBack->isEnabled());
    EXPECT_EQ(form.BusView1->Analysis(), nullptr);
    form.Menu_Disp_Bus->trigger();
    EXPECT_EQ(scroll->value(), 0);
    EXPECT_TRUE(fUi.fBoxes.empty());
}

TEST_F(TMainBusTableTest, SavedRowsAreWhatTheCliWritesForTheSameFilter)
{
    TForm1& form = ShowFixture();
    const QString file = Path(QStringLiteral("bus.sys"));
    EXPECT_TRUE(form.Menu_SaveAs_BusTable->isEnabled());
    const struct {
        const char* fDevice;
        bool fWarnings;
        const char* fText;
        QStringList fCliFilter;
    } filters[] = {
        {"", false, "", {}},
        {"10", false, "", {"--filter", "device=10"}},
        {"", true, "", {"--filter", "warnings"}},
        {"0", false, "e", {"--filter", "device=0,text~e"}},
    };
    int n = 0;
    for (const auto& f : filters) {
        SCOPED_TRACE(f.fCliFilter.join(' ').toStdString());
        Type(Bar().DeviceEdit(), QString::fromLatin1(f.fDevice));
        Type(Bar().TextEdit(), QString::fromLatin1(f.fText));
        if (Bar().WarningsBox()->isChecked() != f.fWarnings)
            QTest::mouseClick(Bar().WarningsBox(), Qt::LeftButton, Qt::NoModifier, QPoint(4, Bar().WarningsBox()->height() / 2));
        // The name's extension says the form; without one, the filter chosen in the dialog.
        const struct {
            QString fName;
            int fFilterIndex;
            const char* fFormat;
        } saves[] = {
            {QStringLiteral("rows%1.csv").arg(n), 0, "csv"},
            {QStringLiteral("rows%1.json").arg(n), 0, "json"},
            {QStringLiteral("rows%1").arg(n), 2, "json"},
        };
        ++n;
        for (const auto& s : saves) {
            fDialogs.fAnswers.push_back({Path(s.fName), s.fFilterIndex});
            form.Menu_SaveAs_BusTable->trigger();
            const QByteArray expected =
                Cli(QStringList{"show", file, "--view", "bus", "--format", QString::fromLatin1(s.fFormat)} + f.fCliFilter);
            ASSERT_FALSE(expected.isEmpty());
            EXPECT_EQ(ReadBytes(s.fName), expected) << s.fName.toStdString();
        }
    }
    // Shown in another order, the rows are saved in that order.
    Type(Bar().DeviceEdit(), QString());
    Type(Bar().TextEdit(), QString());
    QTest::mouseClick(Bar().WarningsBox(), Qt::LeftButton, Qt::NoModifier, QPoint(4, Bar().WarningsBox()->height() / 2));
    ASSERT_TRUE(Bar().WarningsBox()->isChecked());
    ClickHeading(TBusColumn::Record);
    ClickHeading(TBusColumn::Record);
    fDialogs.fAnswers.push_back({Path(QStringLiteral("down.csv"))});
    form.Menu_SaveAs_BusTable->trigger();
    const QList<QByteArray> up = Cli({"show", file, "--view", "bus", "--format", "csv", "--filter", "warnings"}).split('\n');
    const QList<QByteArray> down = ReadBytes(QStringLiteral("down.csv")).split('\n');
    ASSERT_EQ(down.size(), 4); // the heading, two rows, and nothing after the last line end
    EXPECT_EQ(down[0], up[0]);
    EXPECT_EQ(down[1], up[2]);
    EXPECT_EQ(down[2], up[1]);
    // Only while the table is shown.
    form.Menu_Disp_NormLog->trigger();
    EXPECT_FALSE(form.Menu_SaveAs_BusTable->isEnabled());
    EXPECT_TRUE(fUi.fBoxes.empty());
}

TEST_F(TMainBusTableTest, TheBarAndTheCommandsSpeakTheWindowsLanguage)
{
    ASSERT_TRUE(TUiLanguage::Install(TUiLanguage::kEnglish));
    const auto japaneseAgain = qScopeGuard([] { TUiLanguage::Install(TUiLanguage::kJapanese); });
    TForm1& form = ShowFixture();
    QStringList texts = {Bar().CountText(), form.Menu_SaveAs_BusTable->text(), form.Menu_Disp_NextWarning->text(),
                         form.Menu_Disp_PrevWarning->text(), form.Menu_Disp_BusBack->text()};
    for (QLabel* label : Bar().findChildren<QLabel*>())
        texts << label->text();
    for (QWidget* field : Bar().findChildren<QWidget*>())
        texts << field->toolTip();
    texts << Bar().WarningsBox()->text() << Bar().KindBox()->itemText(0) << Bar().KindBox()->itemText(2);
    Type(Bar().DeviceEdit(), "99");
    texts << Bar().DeviceEdit()->toolTip();
    static const QRegularExpression japanese(QStringLiteral("[\\x{3000}-\\x{30ff}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains(japanese)) << text.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("7 / 7 rows")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Query")));
}
