// 表示's switches of the log through the menu as the user types it: record numbers and times before
// the lines of the simple, normal and detailed log (and gone again, byte for byte), copied and saved
// as shown, kept in the settings; and the lines' colours, on a light and on a dark base.
#include "MainFixture.h"

#include "capture/TQvGpibMon_v001.h"
#include "controls/TLogColors.h"
#include "support/TCaptureRecords.h"

#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <map>

namespace {

// 2026-12-16 04:05:06.789012 UTC.
constexpr qint64 kMorning = 1797393906789012000LL;

class MainLogColumnsTest : public TMainWindowTest {
protected:
    void SetUp() override
    {
        // Times of day are local: the expected texts are those of UTC.
        setenv("TZ", "UTC", 1);
        tzset();
    }

    // A window showing the simple log of a capture stamped with host times: a command, a block in
    // two records (one line of the normal log), a sent line and one more block.
    TForm1& TimedForm()
    {
        TQvGpibMon mon;
        const std::vector<TRecordSpec> records = {
            {GpibMode::Command, "\x3f\x5f\x24", "\x04\x04\x04"},
            {3, "AB"},
            {GpibMode::Closing, "CD", QByteArray("\x00\x08", 2)},
            {GpibMode::Sent, "*IDN?"},
            {GpibMode::Closing, "X"},
        };
        const qint64 offsetsNs[] = {0, 1000000, 2000000, 3500000, 250000000};
        for (size_t i = 0; i < records.size(); ++i) {
            AddRecords(mon, {records[i]});
            mon.SetLastTimeNs(kMorning + offsetsNs[i], TQvGpibMon::TTimeBase::UnixEpoch);
        }
        mon.SaveSys(Path(QStringLiteral("timed.sys")));
        TForm1& form = ActiveForm();
        Drop(&form, {Path(QStringLiteral("timed.sys"))});
        EXPECT_EQ(form.Capture().Read()->GetCountI(), 5);
        EXPECT_TRUE(form.Menu_Disp_SimpleLog->isChecked());
        return form;
    }

    // The menu of access key `menu` (with Alt), then `keys`, each typed where the window system
    // delivers keys now: an open menu's window, else the main window. The window must be active.
    static void MenuKeys(TForm1& form, Qt::Key menu, std::initializer_list<Qt::Key> keys)
    {
        const auto type = [&form](Qt::Key typed, Qt::KeyboardModifiers modifiers) {
            QWindow* focus = QGuiApplication::focusWindow();
            QTest::keyClick(focus && focus->isVisible() ? focus : form.windowHandle(), typed, modifiers);
        };
        type(menu, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000));
        for (const Qt::Key key : keys) {
            QWidget* before = QApplication::activePopupWidget();
            type(key, Qt::NoModifier);
            // A submenu opens, or the menu closes once a command is chosen.
            ASSERT_TRUE(QTest::qWaitFor([before] { return QApplication::activePopupWidget() != before; }, 5000));
        }
    }
    static void View(TForm1& form, Qt::Key key) { MenuKeys(form, Qt::Key_V, {key}); }

    // The plain lines of each record, as the store renders them: the simple log's and the
    // detailed log's (one per byte, with the record it belongs to).
    static QStringList SimpleLines(TForm1& form)
    {
        QStringList lines;
        const auto mon = form.Capture().Read();
        for (qint64 i = 0; i < mon->GetCountI(); ++i)
            lines << mon->PrnLogQuick(i);
        return lines;
    }
    static std::vector<std::pair<qint64, QString>> DetailLines(TForm1& form)
    {
        std::vector<std::pair<qint64, QString>> lines;
        const auto mon = form.Capture().Read();
        for (qint64 i = 0; i < mon->GetCountI(); ++i) {
            for (const QString& line : mon->PrnLogDetail(i).split(QLatin1Char('\r'), Qt::SkipEmptyParts))
                lines.emplace_back(i, line);
        }
        return lines;
    }
};

// The record number and the time of day of each record of TimedForm.
const QStringList kPrefixes = {"     0 04:05:06.789012 ", "     1 04:05:06.790012 ", "     2 04:05:06.791012 ",
                               "     3 04:05:06.792512 ", "     4 04:05:07.039012 "};

TEST_F(MainLogColumnsTest, TheSwitchesDressTheLogsAndLeaveThemAsTheyWereWhenOff)
{
    TForm1& form = TimedForm();
    EXPECT_FALSE(form.Menu_Disp_RecordNo->isChecked());
    EXPECT_FALSE(form.Menu_Disp_Time->isChecked());
    // Each view's text of old, before any switch was touched.
    const std::pair<Qt::Key, QAction*> views[] = {
        {Qt::Key_S, form.Menu_Disp_SimpleLog}, {Qt::Key_N, form.Menu_Disp_NormLog}, {Qt::Key_D, form.Menu_Disp_DetailLog}};
    std::map<Qt::Key, QString> plain;
    for (const auto& [key, command] : views) {
        View(form, key);
        ASSERT_TRUE(command->isChecked());
        plain[key] = form.Memo1->toPlainText();
    }

    View(form, Qt::Key_S);
    View(form, Qt::Key_R);
    ASSERT_TRUE(form.Menu_Disp_RecordNo->isChecked());
    // The log shown takes it at once.
    QStringList numbered;
    const QStringList simple = SimpleLines(form);
    for (qsizetype i = 0; i < simple.size(); ++i)
        numbered << kPrefixes[i].left(7) + simple[i];
    EXPECT_EQ(LogLines(), numbered);

    View(form, Qt::Key_T);
    ASSERT_TRUE(form.Menu_Disp_Time->isChecked());
    QStringList dressed;
    for (qsizetype i = 0; i < simple.size(); ++i)
        dressed << kPrefixes[i] + simple[i];
    EXPECT_EQ(LogLines(), dressed);

    // The normal log joins records 1 and 2: the line shows record 1's number and time.
    View(form, Qt::Key_N);
    EXPECT_EQ(LogLines(), QStringList({kPrefixes[0] + simple[0], kPrefixes[1] + simple[1] + simple[2],
                                       kPrefixes[3] + simple[3], kPrefixes[4] + simple[4]}));

    // The detailed log: each byte's line shows its record's.
    View(form, Qt::Key_D);
    QStringList detail;
    for (const auto& [record, line] : DetailLines(form))
        detail << kPrefixes[record] + line;
    EXPECT_EQ(LogLines(), detail);

    // Off again: every view shows exactly its text of old.
    View(form, Qt::Key_R);
    View(form, Qt::Key_T);
    EXPECT_EQ(form.Memo1->toPlainText(), plain[Qt::Key_D]);
    for (const auto& [key, command] : views) {
        View(form, key);
        EXPECT_EQ(form.Memo1->toPlainText(), plain[key]) << command->objectName().toStdString();
    }
}

TEST_F(MainLogColumnsTest, ASwitchKeepsTheLogWhereItWas)
{
    TForm1& form = TimedForm();
    View(form, Qt::Key_D);
    TLogArea* view = form.Memo1->View();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    const TLogPos cursor = view->Cursor();
    View(form, Qt::Key_R);
    EXPECT_EQ(view->Anchor(), (TLogPos{1, 0}));
    EXPECT_EQ(view->Cursor(), cursor);
    EXPECT_TRUE(form.Menu_Disp_DetailLog->isChecked());
}

TEST_F(MainLogColumnsTest, CopyAndEditedDataWriteWhatIsShown)
{
    TForm1& form = TimedForm();
    View(form, Qt::Key_R);
    View(form, Qt::Key_T);
    View(form, Qt::Key_D);
    QStringList shown;
    for (const auto& [record, line] : DetailLines(form))
        shown << kPrefixes[record] + line;

    TLogArea* view = form.Memo1->View();
    view->setFocus();
    QApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), shown.join(QLatin1Char('\n')) + QLatin1Char('\n'));

    // ファイル > 名前を付けて保存 > 編集 データ: every line with CR LF, and one more line end.
    fDialogs.fAnswers.push_back({Path(QStringLiteral("edit.txt"))});
    MenuKeys(form, Qt::Key_F, {Qt::Key_A, Qt::Key_E});
    ASSERT_TRUE(QTest::qWaitFor([this] { return QFile::exists(Path(QStringLiteral("edit.txt"))); }, 5000));
    QByteArray file;
    for (const QString& line : shown)
        file += AnsiText::Encode(line) + "\r\n";
    EXPECT_EQ(ReadBytes(QStringLiteral("edit.txt")), file + "\r\n");
}

TEST_F(MainLogColumnsTest, TheSwitchesAreKeptOnlyWhenChanged)
{
    {
        TForm1& form = ActiveForm();
        EXPECT_TRUE(form.Menu_Disp_Colour->isChecked());
        EXPECT_TRUE(form.close());
        fForm.reset();
    }
    EXPECT_FALSE(ReadBytes(QStringLiteral("Pelorix8.ini")).contains("fLog_"));
    {
        TForm1& form = ActiveForm();
        View(form, Qt::Key_R);
        View(form, Qt::Key_C);
        EXPECT_FALSE(form.Memo1->View()->IsColoured());
        EXPECT_TRUE(form.close());
        fForm.reset();
    }
    const QByteArray written = ReadBytes(QStringLiteral("Pelorix8.ini"));
    EXPECT_TRUE(written.contains("fLog_RecordNo 1")) << written.constData();
    EXPECT_TRUE(written.contains("fLog_Colour 0")) << written.constData();
    EXPECT_FALSE(written.contains("fLog_Time")) << written.constData();

    TForm1& form = Form();
    EXPECT_TRUE(form.Menu_Disp_RecordNo->isChecked());
    EXPECT_FALSE(form.Menu_Disp_Time->isChecked());
    EXPECT_FALSE(form.Menu_Disp_Colour->isChecked());
    EXPECT_FALSE(form.Memo1->View()->IsColoured());
}

TEST_F(MainLogColumnsTest, TheLiveLogTakesTheRecordNumbersDuringARun)
{
    EndlessAdapter();
    TForm1& form = ActiveForm();
    form.Menu_File_Run->trigger();
    WaitForRunStart(form);
    ASSERT_TRUE(WaitForLogLines(form, 10));
    // The switches stay in reach while the run goes on.
    View(form, Qt::Key_R);
    ASSERT_TRUE(form.Menu_Disp_RecordNo->isChecked());
    ASSERT_TRUE(WaitForLogLines(form, form.Memo1->View()->LineCount() + 5));
    form.Menu_File_Stop->trigger();
    WaitForRunEnd(form);

    // Each record's line starts with its number; the run's own lines keep their text.
    const QStringList lines = LogLines();
    const auto mon = form.Capture().Read();
    ASSERT_GT(mon->GetCountI(), 5);
    qint64 record = 0;
    for (const QString& line : lines) {
        const QString numbered = QStringLiteral("%1 ").arg(record, 6) + mon->PrnLogQuick(record);
        if (record < mon->GetCountI() && line == numbered)
            ++record;
        else
            EXPECT_FALSE(line.startsWith(QLatin1Char(' '))) << line.toStdString();
    }
    EXPECT_EQ(record, mon->GetCountI());
}

// Pixels of the log's text that are far from grey: coloured lines.
int ColouredPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).hsvSaturationF() > 0.4F ? 1 : 0;
    }
    return count;
}

TEST_F(MainLogColumnsTest, LinesInTheirColoursOnALightAndADarkBase)
{
    TForm1& form = TimedForm();
    TLogArea* view = form.Memo1->View();
    QPalette light = view->palette();
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::Text, Qt::black);
    QPalette dark = light;
    dark.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    dark.setColor(QPalette::Text, QColor(0xE0, 0xE0, 0xE0));

    // Each kind reads on either base at least as well as a mid-grey would.
    for (const QPalette& palette : {light, dark}) {
        const qreal base = palette.color(QPalette::Base).lightnessF();
        for (const TLogLineKind kind : {TLogLineKind::Plain, TLogLineKind::Command, TLogLineKind::Data, TLogLineKind::Sent,
                                        TLogLineKind::Message})
            EXPECT_GE(std::abs(LogColors::TextColor(kind, palette, QPalette::Active).lightnessF() - base), 0.35)
                << int(kind) << " on " << base;
    }

    const QDir pictures(QCoreApplication::applicationDirPath());
    for (const auto& [palette, name] : {std::pair{light, "MainLogColours-light.png"}, std::pair{dark, "MainLogColours-dark.png"}}) {
        view->setPalette(palette);
        const QImage image = view->viewport()->grab().toImage();
        EXPECT_TRUE(image.save(pictures.filePath(QString::fromLatin1(name))));
        EXPECT_GT(ColouredPixels(image), 20) << name;
    }

    // Off: every line in the text's colour.
    View(form, Qt::Key_C);
    ASSERT_FALSE(form.Menu_Disp_Colour->isChecked());
    view->setPalette(light);
    EXPECT_EQ(ColouredPixels(view->viewport()->grab().toImage()), 0);
}

} // namespace
