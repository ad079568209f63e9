// 表示 > バス解析 in the real main window: the transactions of real captures against what
// pelorix8-cli gives for the same file, the per-device summary, the check mark of the 表示 menu,
// a row activated into the detailed log, and the edited-data save while the analysis is shown.
#include "MainFixture.h"

#include "analysis/TBusAnalysis.h"
#include "controls/TBusModels.h"
#include "controls/TBusView.h"
#include "platform/qt/TUiLanguage.h"
#include "lines/TLogText.h"

#include <QClipboard>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTableView>

namespace {

// The fields of one CSV line: quoted fields may hold commas and doubled quotes.
QStringList CsvFields(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted && c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
            field += c;
            ++i;
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char(',') && !quoted) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    return fields << field;
}

// What pelorix8-cli writes for `args`; empty (after a failure) when it did not run.
QByteArray Cli(const QStringList& args)
{
    QProcess process;
    process.start(CliPath(), args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << "pelorix8-cli failed: " << args.join(' ').toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

} // namespace

class TMainBusViewTest : public TMainWindowTest {
protected:
    TBusModel& Model() { return *fForm->BusView1->Model(); }
    TBusDeviceModel& Devices() { return *fForm->BusView1->DeviceModel(); }
    QString Cell(qint64 row, TBusColumn column) { return Model().Text(row, column); }
    QAction* Checked() const
    {
        for (QAction* action : {fForm->Menu_Disp_SimpleLog, fForm->Menu_Disp_NormLog, fForm->Menu_Disp_DetailLog,
                                fForm->Menu_Disp_ASC, fForm->Menu_Disp_Bus})
            if (action->isChecked())
                return action;
        return nullptr;
    }
};

TEST_F(TMainBusViewTest, RowsAreTheTransactionsTheCliGivesForEveryRealCapture)
{
    TForm1& form = Form();
    for (const char* name : {"hp1631d-id.sys", "hp33120a-idn.sys", "hpgl-plot.sys", "keithley2015-idn.sys"}) {
        SCOPED_TRACE(name);
        const QString file = CopyCapture(QString::fromLatin1(name));
        Drop(&form, {file});
        form.Menu_Disp_Bus->trigger();
        ASSERT_EQ(form.LogPages->currentWidget(), form.BusView1);

        QStringList csv = QString::fromUtf8(Cli({"show", file, "--view", "bus", "--format", "csv"})).split('\n');
        ASSERT_GE(csv.size(), 2);
        csv.removeFirst(); // the heading
        csv.removeLast();  // after the last line end
        ASSERT_EQ(Model().rowCount(), csv.size());
        for (int row = 0; row < Model().rowCount(); ++row) {
            SCOPED_TRACE(row);
            // index,time_us,kind,talker,listeners,end,length,text,notes
            const QStringList f = CsvFields(csv[row]);
            ASSERT_EQ(f.size(), 9);
            EXPECT_EQ(Cell(row, TBusColumn::Record), f[0]);
            EXPECT_EQ(Model().data(Model().index(row, int(TBusColumn::Kind)), Qt::ToolTipRole).toString(), f[2]);
            // The view names a party once its identity is known: "10 (HEWLETT-PACKARD 33120A)".
            if (!f[3].isEmpty()) {
                EXPECT_TRUE(Cell(row, TBusColumn::Talker).startsWith(f[3])) << Cell(row, TBusColumn::Talker).toStdString();
            }
            EXPECT_EQ(Cell(row, TBusColumn::Length), f[6]);
            // A row shows the start of a long message, then "...".
            QString text = Cell(row, TBusColumn::Text);
            if (text.endsWith(QStringLiteral("...")) && text.size() < f[7].size())
                text.chop(3);
            EXPECT_TRUE(f[7].startsWith(text)) << text.toStdString();
            EXPECT_EQ(Cell(row, TBusColumn::Notes).isEmpty(), f[8].isEmpty());
        }
        // The per-device summary lists the addresses pelorix8-cli devices lists, in its order.
        QStringList devices = QString::fromUtf8(Cli({"devices", file, "--format", "csv"})).split('\n');
        devices.removeFirst();
        devices.removeLast();
        ASSERT_EQ(Devices().rowCount(), devices.size());
        for (int row = 0; row < Devices().rowCount(); ++row) {
            const QStringList f = CsvFields(devices[row]);
            ASSERT_EQ(f.size(), 10);
            if (!f[0].isEmpty()) {
                EXPECT_EQ(Devices().Text(row, int(TBusDeviceColumn::Address)), f[0]);
            }
            EXPECT_EQ(Devices().Text(row, int(TBusDeviceColumn::TalkedBytes)), f[4]);
            EXPECT_EQ(Devices().Text(row, int(TBusDeviceColumn::HeardBytes)), f[6]);
            EXPECT_EQ(Devices().Text(row, kBusDeviceColumns), f[9]);
        }
    }
    EXPECT_TRUE(fUi.fBoxes.empty());
}

TEST_F(TMainBusViewTest, QueryResponseAndIdentityOfARealCapture)
{
    TForm1& form = Form();
    Drop(&form, {CopyCapture(QStringLiteral("hp33120a-idn.sys"))});
    form.Menu_Disp_Bus->trigger();
    ASSERT_EQ(Model().rowCount(), 2);
    const std::vector<std::pair<TBusColumn, QString>> query = {
        {TBusColumn::Record, "0"}, {TBusColumn::Kind, "問い合わせ"}, {TBusColumn::Talker, "0"},
        {TBusColumn::Listeners, "10"}, {TBusColumn::End, "CR LF"}, {TBusColumn::Length, "7"},
        {TBusColumn::Text, "*idn?[CR][LF]"}, {TBusColumn::Notes, ""},
    };
    const std::vector<std::pair<TBusColumn, QString>> response = {
        {TBusColumn::Record, "2"}, {TBusColumn::Kind, "応答"}, {TBusColumn::Talker, "10 (HEWLETT-PACKARD 33120A)"},
        {TBusColumn::Listeners, "0"}, {TBusColumn::End, "EOI+LF"}, {TBusColumn::Length, "37"},
        {TBusColumn::Text, "HEWLETT-PACKARD,33120A,0,7.0-5.0-1.0[LF]"},
    };
    for (const auto& [column, text] : query)
        EXPECT_EQ(Cell(0, column), text) << int(column);
    for (const auto& [column, text] : response)
        EXPECT_EQ(Cell(1, column), text) << int(column);
    // Kinds are told apart by colour; a capture without times hides the time columns.
    EXPECT_NE(Model().data(Model().index(0, 0), Qt::BackgroundRole), Model().data(Model().index(1, 0), Qt::BackgroundRole));
    for (TBusColumn column : {TBusColumn::Time, TBusColumn::Delta, TBusColumn::Reply})
        EXPECT_TRUE(form.BusView1->Table()->isColumnHidden(int(column)));

    const int device = Devices().Text(0, int(TBusDeviceColumn::Address)) == "10" ? 0 : 1;
    EXPECT_EQ(Devices().Text(device, int(TBusDeviceColumn::Maker)), "HEWLETT-PACKARD");
    EXPECT_EQ(Devices().Text(device, int(TBusDeviceColumn::Model)), "33120A");
    EXPECT_EQ(Devices().Text(device, int(TBusDeviceColumn::TalkedMessages)), "1");
    EXPECT_EQ(Devices().Text(device, int(TBusDeviceColumn::HeardBytes)), "7");
}

TEST_F(TMainBusViewTest, WarningsAndTimesShowInTheirColumns)
{
    // UNL UNT, then data nobody listens to, each record with its time: a warning, and times.
    WriteBytes("timed.sys", "$01   $3F $5F   $06 $06 $18F1A03C379C5220\r\n"
                            "$0C   $22 $2C $0A   $02 $02 $0A $18F1A03C379C5608\r\n");
    TForm1& form = Form();
    Drop(&form, {Path("timed.sys")});
    form.Menu_Disp_Bus->trigger();
    ASSERT_GE(Model().rowCount(), 1);
    const int row = Model().rowCount() - 1;
    EXPECT_TRUE(Cell(row, TBusColumn::Notes).contains(QStringLiteral("リスナのいないデータ (レコード 1)")))
        << Cell(row, TBusColumn::Notes).toStdString();
    EXPECT_TRUE(Model().data(Model().index(row, int(TBusColumn::Notes)), Qt::BackgroundRole).isValid());
    EXPECT_FALSE(form.BusView1->Table()->isColumnHidden(int(TBusColumn::Time)));
    EXPECT_FALSE(Cell(row, TBusColumn::Time).isEmpty());
}

TEST_F(TMainBusViewTest, TheViewShownIsCheckedInTheMenu)
{
    TForm1& form = Form();
    // At the start the log box shows the start line: no view.
    EXPECT_EQ(Checked(), nullptr);
    Drop(&form, {CopyCapture(QStringLiteral("hp1631d-id.sys"))});
    // A load shows the simple log.
    EXPECT_EQ(Checked(), form.Menu_Disp_SimpleLog);
    for (QAction* view : {form.Menu_Disp_Bus, form.Menu_Disp_NormLog, form.Menu_Disp_Bus, form.Menu_Disp_DetailLog,
                          form.Menu_Disp_ASC, form.Menu_Disp_Bus}) {
        view->trigger();
        EXPECT_EQ(Checked(), view) << view->objectName().toStdString();
        EXPECT_EQ(form.LogPages->currentWidget() == form.BusView1, view == form.Menu_Disp_Bus);
    }
    // The command of the view shown, chosen again, stays checked.
    form.Menu_Disp_Bus->trigger();
    EXPECT_EQ(Checked(), form.Menu_Disp_Bus);
    EXPECT_NE(form.BusView1->Analysis(), nullptr);
    // A file dropped on the table is loaded as one dropped on the window, and shown in the simple log.
    Drop(form.BusView1->Table()->viewport(), {CopyCapture(QStringLiteral("hp33120a-idn.sys"))});
    EXPECT_EQ(form.Capture().Read()->GetCountI(), 6);
    EXPECT_EQ(Checked(), form.Menu_Disp_SimpleLog);
    EXPECT_EQ(form.LogPages->currentWidget(), form.Memo1);
    EXPECT_EQ(form.BusView1->Analysis(), nullptr);
    // The live log of a run is none of the views; the analysis is let go of before the run
    // empties the store.
    form.Menu_Disp_Bus->trigger();
    AdapterFromFile(QStringLiteral("hp1631d-id.sys"));
    RunToEnd(form);
    EXPECT_TRUE(fUi.fBoxes.empty()) << fUi.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form.Capture().Read()->GetCountI(), 5);
    EXPECT_EQ(Checked(), nullptr);
    EXPECT_EQ(form.LogPages->currentWidget(), form.Memo1);
    EXPECT_EQ(form.BusView1->Analysis(), nullptr);
    EXPECT_EQ(Model().rowCount(), 0);
    // After the run the analysis is that of the run's capture, with its times.
    form.Menu_Disp_Bus->trigger();
    ASSERT_EQ(Model().rowCount(), 2);
    EXPECT_EQ(Cell(1, TBusColumn::Talker), QStringLiteral("4 (HP1631D)"));
    EXPECT_FALSE(Cell(1, TBusColumn::Time).isEmpty());
}

TEST_F(TMainBusViewTest, ActivatingARowShowsItsRecordsInTheDetailedLog)
{
    TForm1& form = Form();
    Drop(&form, {CopyCapture(QStringLiteral("hp33120a-idn.sys"))});
    form.Menu_Disp_Bus->trigger();
    QTableView* table = form.BusView1->Table();
    ASSERT_EQ(Model().rowCount(), 2);
    // The detailed log has a line per byte: the response's first line follows the bytes before it.
    const qint64 first = Model().FirstRecord(1);
    const qint64 last = Model().LastRecord(1);
    ASSERT_EQ(first, 2);
    qint64 start = 0;
    qint64 end = 0;
    {
        const TSharedCapture::TRead store = form.Capture().Read();
        for (qint64 i = 0; i < first; ++i)
            start += store->GetCountJ(i);
        end = start;
        for (qint64 i = first; i <= last; ++i)
            end += store->GetCountJ(i);
    }

    // A double-click on the row, once the table is laid out on screen.
    QApplication::processEvents();
    const QRect cell = table->visualRect(Model().index(1, int(TBusColumn::Text)));
    ASSERT_TRUE(cell.isValid());
    // As the desktop delivers it: a press and release, then the second press as a double-click.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(Checked(), form.Menu_Disp_DetailLog);
    ASSERT_EQ(form.LogPages->currentWidget(), form.Memo1);
    const TLogArea& view = *form.Memo1->View();
    EXPECT_EQ(view.Cursor(), (TLogPos{start, 0}));
    EXPECT_EQ(view.Anchor(), (TLogPos{end, 0}));
    EXPECT_EQ(view.TopLine(), start);
    EXPECT_EQ(view.LineText(start), form.Capture().Read()->PrnLogDetail(first).section(QLatin1Char('\r'), 0, 0));
    EXPECT_TRUE(view.LineText(start).contains(QStringLiteral("0x3F UNL")));

    // Enter on the first row does the same for the query.
    form.Menu_Disp_Bus->trigger();
    table->setFocus();
    table->setCurrentIndex(Model().index(0, 0));
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_EQ(Checked(), form.Menu_Disp_DetailLog);
    EXPECT_EQ(form.Memo1->View()->Cursor(), (TLogPos{0, 0}));
    EXPECT_EQ(form.Memo1->View()->Anchor(), (TLogPos{start, 0}));
    EXPECT_TRUE(fUi.fBoxes.empty());
}

TEST_F(TMainBusViewTest, EditedDataOfTheBusAnalysisIsTheCliListing)
{
    TForm1& form = Form();
    const QString file = CopyCapture(QStringLiteral("keithley2015-idn.sys"));
    Drop(&form, {file});
    form.Menu_Disp_Bus->trigger();
    fDialogs.fAnswers.push_back({Path(QStringLiteral("bus.txt"))});
    form.Menu_SaveAs_EditData->trigger();
    // The CLI's lines with the program's line ends, and the empty last line every edited-data file
    // ends with.
    QByteArray expected = Cli({"show", file, "--view", "bus"});
    ASSERT_FALSE(expected.isEmpty());
    expected.replace("\n", "\r\n");
    EXPECT_EQ(ReadBytes(QStringLiteral("bus.txt")), expected + "\r\n");
    // The Service dialog's edited-data conversion is handed the same text.
    const TLogBoxText text = form.EditDataText();
    EXPECT_FALSE(text.IsEmpty());
    {
        TAnsiTextWriter writer(Path(QStringLiteral("service.txt")), TAnsiTextWriter::TMode::Replace);
        ASSERT_TRUE(text.Write(writer));
        writer.Commit();
    }
    EXPECT_EQ(ReadBytes(QStringLiteral("service.txt")), expected);
    // Back to a log view, the save writes the log again.
    form.Menu_Disp_SimpleLog->trigger();
    fDialogs.fAnswers.push_back({Path(QStringLiteral("simple.txt"))});
    form.Menu_SaveAs_EditData->trigger();
    EXPECT_TRUE(ReadBytes(QStringLiteral("simple.txt")).startsWith(AnsiText::Encode(form.Capture().Read()->PrnLogQuick(0)) + "\r\n"));
    EXPECT_TRUE(fUi.fBoxes.empty());
}

TEST_F(TMainBusViewTest, CopyGivesTheSelectedRowsAsTheyAreShown)
{
    TForm1& form = Form();
    Drop(&form, {CopyCapture(QStringLiteral("hp33120a-idn.sys"))});
    form.Menu_Disp_Bus->trigger();
    QTableView* table = form.BusView1->Table();
    QApplication::clipboard()->clear();
    table->setFocus();
    table->selectAll();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    // The columns on show (no times in this capture), tab-separated, a line per row.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("0\t問い合わせ\t0\t10\tCR LF\t7\t*idn?[CR][LF]\t\n"
                             "2\t応答\t10 (HEWLETT-PACKARD 33120A)\t0\tEOI+LF\t37\tHEWLETT-PACKARD,33120A,0,7.0-5.0-1.0[LF]\t\n"));

    // More rows than a copy takes: the user is told and the clipboard keeps what it held.
    {
        const TSharedCapture::TWrite store = form.Capture().Write();
        store->Reset();
        const quint8 address[] = {0x25, 0x40};
        const quint8 atn[] = {GpibLine::Atn, GpibLine::Atn};
        const quint8 data[] = {'1'};
        const quint8 eoi[] = {GpibLine::Eoi};
        for (qint64 i = 0; i <= TBusView::kMaxCopyRows; ++i) {
            store->AddRecord(GpibMode::Command, address, atn);
            store->AddRecord(GpibMode::Closing, data, eoi);
        }
    }
    form.Menu_Disp_Bus->trigger();
    ASSERT_GT(Model().rowCount(), TBusView::kMaxCopyRows);
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    table->selectAll();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    ASSERT_EQ(fUi.fBoxes.size(), 1u);
    EXPECT_EQ(fUi.fBoxes[0].fKind, TRecordedBox::TKind::Information);
    EXPECT_TRUE(fUi.fBoxes[0].fText.contains(QStringLiteral("編集 データ")));
}

TEST_F(TMainBusViewTest, TheViewSpeaksTheWindowsLanguage)
{
    ASSERT_TRUE(TUiLanguage::Install(TUiLanguage::kEnglish));
    const auto japaneseAgain = qScopeGuard([] { TUiLanguage::Install(TUiLanguage::kJapanese); });
    TForm1& form = Form();
    Drop(&form, {CopyCapture(QStringLiteral("hp33120a-idn.sys"))});
    EXPECT_EQ(form.Menu_Disp_Bus->text(), QStringLiteral("&Bus Analysis"));
    form.Menu_Disp_Bus->trigger();
    EXPECT_EQ(Model().headerData(int(TBusColumn::Kind), Qt::Horizontal).toString(), QStringLiteral("Kind"));
    EXPECT_EQ(Cell(0, TBusColumn::Kind), QStringLiteral("Query"));
    EXPECT_EQ(Cell(1, TBusColumn::Kind), QStringLiteral("Response"));
    EXPECT_EQ(Devices().headerData(int(TBusDeviceColumn::Maker), Qt::Horizontal).toString(), QStringLiteral("Maker"));
    for (QLabel* label : form.BusView1->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("トランザクション"))) << label->text().toStdString();
}
