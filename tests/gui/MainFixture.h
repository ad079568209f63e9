#pragma once
// The real main window on the offscreen platform, with its settings file in a temporary folder,
// every box recorded, the file dialogs answered from a script and the simulated adapter behind the
// driver API.
#include "app/Main_v001.h"
#include "controls/TLogBox.h"
#include "controls/TLogArea.h"
#include "platform/TAnsiText.h"
#include "platform/TMpusbApi.h"
#include "simulator/TSimAdapter.h"
#include "simulator/TSimScenario.h"
#include "support/TRecordingUiServices.h"
#include "support/TTempDir.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QUrl>
#include <QWindow>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Answers the shared file dialogs from a queue and keeps what each showed.
class TScriptedFileDialogs : public TFileDialogBackend {
public:
    struct TAnswer {
        QString fPath;          // empty: the user cancels
        int fFilterIndex = 0;   // 0: the selection stays
    };
    struct TShown {
        TFileDialogKind fKind;
        TFileDialogState fState;
    };

    bool Execute(TFileDialogKind kind, TFileDialogState& state) override
    {
        fShown.push_back({kind, state});
        if (fAnswers.empty()) {
            ADD_FAILURE() << "unexpected file dialog: " << state.fTitle.toStdString();
            return false;
        }
        const TAnswer answer = fAnswers.front();
        fAnswers.pop_front();
        if (answer.fPath.isEmpty())
            return false;
        state.fFileName = answer.fPath;
        if (answer.fFilterIndex)
            state.fFilterIndex = answer.fFilterIndex;
        return true;
    }

    std::deque<TAnswer> fAnswers;
    std::vector<TShown> fShown;
};

// Points XDG_DATA_HOME at `folder` for its life, so a window's runs journal there and no journal
// of the user's own is offered.
class TDataHomeOverride {
public:
    explicit TDataHomeOverride(const QString& folder) : fWas(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder));
    }
    ~TDataHomeOverride() { fWas.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", fWas); }
    TDataHomeOverride(const TDataHomeOverride&) = delete;
    TDataHomeOverride& operator=(const TDataHomeOverride&) = delete;

private:
    const QByteArray fWas;
};

class TMainWindowTest : public TTempDirTest {
protected:
    // The window, shown and active, so keys typed into the window system reach it.
    TForm1& ActiveForm()
    {
        TForm1& form = Form();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        return form;
    }
    void TearDown() override
    {
        fForm.reset();
        SetMpusbBackend(nullptr);
    }

    QString IniPath() const { return Path(QStringLiteral("Pelorix8.ini")); }

    // Writes the settings file in the program's own encoding and line ends.
    void WriteIni(const QStringList& lines) const
    {
        QByteArray bytes;
        for (const QString& line : lines)
            bytes += AnsiText::Encode(line) + "\r\n";
        WriteBytes(QStringLiteral("Pelorix8.ini"), bytes);
    }

    TForm1& Form()
    {
        if (!fForm) {
            fForm = std::make_unique<TForm1>(IniPath(), &fDialogs);
            fForm->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(fForm.get()));
        }
        return *fForm;
    }

    // The simulated adapter playing `scenario`, with no waiting anywhere: replies come at once and
    // the adapter's clock moves a second per look, so every gap of the scenario has passed.
    TSimAdapter& Adapter(TSimScenario scenario)
    {
        fAdapter = std::make_unique<TSimAdapter>(std::move(scenario));
        fAdapter->SetLatencyMs(0);
        fAdapter->SetClock([this] { return fAdapterClock += 1000; });
        SetMpusbBackend(fAdapter.get());
        fUi.fTickStep = 1;
        return *fAdapter;
    }
    TSimAdapter& AdapterFromFile(const QString& name)
    {
        QString error;
        const std::optional<TSimScenario> scenario = TSimScenario::Load(TestDataPath(name), &error);
        EXPECT_TRUE(scenario) << error.toStdString();
        return Adapter(scenario ? *scenario : TSimScenario{});
    }

    QStringList LogLines() const
    {
        QString text = fForm->Memo1->toPlainText();
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text.split(QLatin1Char('\n'));
    }

    void Drop(QObject* target, const QStringList& paths)
    {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        mime.setUrls(urls);
        // As a drag does it: the target takes the drag on entering, then gets the drop.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }

    // Copies a capture of the test data into the temporary folder and gives its path there.
    QString CopyCapture(const QString& name, const QString& as = QString())
    {
        const QString target = Path(as.isEmpty() ? name : as);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(TestDataPath(name), target));
        return target;
    }

    // The simulated adapter on a bus that never goes quiet: a command and a data record over and
    // over, one exchange a millisecond, until the run is stopped.
    TSimAdapter& EndlessAdapter()
    {
        QString error;
        std::optional<TSimScenario> scenario = TSimScenario::Parse(
            {QStringLiteral("$01   $3F $5F $40 $36   $06 $06 $06 $06"),
             QStringLiteral("$0A   $2A $49 $44 $4E $3F $0D $0A   $02 $02 $02 $02 $02 $02 $02")},
            &error);
        EXPECT_TRUE(scenario) << error.toStdString();
        scenario->fLoop = true;
        TSimAdapter& adapter = Adapter(std::move(*scenario));
        adapter.SetLatencyMs(1);
        return adapter;
    }

    // ファイル > the command of access key `key`, typed where the window system delivers keys now
    // (an open menu's window, else the main window). The window must be active.
    static void FileMenuKey(TForm1& form, Qt::Key key)
    {
        const auto type = [&form](Qt::Key typed, Qt::KeyboardModifiers modifiers) {
            QWindow* focus = QGuiApplication::focusWindow();
            QTest::keyClick(focus && focus->isVisible() ? focus : form.windowHandle(), typed, modifiers);
        };
        type(Qt::Key_F, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000));
        type(key, Qt::NoModifier);
    }

    // A run goes on a worker thread; these wait for it in the window's event loop.
    static constexpr int kRunWaitMs = 60000;
    void RunToEnd(TForm1& form)
    {
        form.Menu_File_Run->trigger();
        WaitForRunEnd(form);
    }
    void WaitForRunEnd(TForm1& form)
    {
        EXPECT_TRUE(QTest::qWaitFor([&form] { return !form.RunInProgress(); }, kRunWaitMs));
    }
    // Until the run has started its log (the commands take their running state at once, the run
    // disables the macro box after clearing the log).
    void WaitForRunStart(TForm1& form)
    {
        EXPECT_TRUE(QTest::qWaitFor([&form] { return !form.Memo2->isEnabled(); }, kRunWaitMs));
    }
    // Until the live log shows at least `lines` lines (the empty one after the last line end counts).
    bool WaitForLogLines(TForm1& form, qint64 lines)
    {
        return QTest::qWaitFor([&form, lines] { return form.Memo1->View()->LineCount() >= lines; }, kRunWaitMs);
    }

    // The journals of the window's runs: the data place's runs/ under the test's folder.
    QString RunsFolder() const { return Path(QStringLiteral("data/pelorix8/runs")); }

    TDataHomeOverride fDataHome{Path(QStringLiteral("data"))};
    TRecordingUiServices fUi;
    TScriptedFileDialogs fDialogs;
    std::unique_ptr<TForm1> fForm;
    std::unique_ptr<TSimAdapter> fAdapter;
    quint64 fAdapterClock = 0;
};

// Where the window system delivers a key now: the focused window (an open menu is one of its own),
// else the main window. (The offscreen platform may leave a closed menu's window focused.)
inline QWindow* KeyWindow(TForm1& form)
{
    QWindow* focus = QGuiApplication::focusWindow();
    return focus && focus->isVisible() ? focus : form.windowHandle();
}

// A key pressed and let go where the window system would deliver it.
inline void Type(TForm1& form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(KeyWindow(form), key, modifiers);
}

// Which commands are enabled, in the order of the table the window follows.
enum class TColumn { Creation, Running, AfterRun };

inline std::vector<std::pair<QAction*, bool>> ExpectedColumn(TForm1& form, TColumn column)
{
    const bool running = column == TColumn::Running;
    const bool afterRun = column == TColumn::AfterRun;
    return {
        {form.Menu_File_Run, !running},
        {form.Menu_File_Stop, running},
        {form.Menu_File_End, !running},
        {form.Menu_SaveAs_EditData, afterRun},
        {form.Menu_SaveAs_ASC, afterRun},
        {form.Menu_SaveAs_BIN, afterRun},
        {form.Menu_SaveAs_SYS, afterRun},
        {form.Menu_SaveAs_SR, afterRun},
        {form.Menu_SaveAs_BLK, afterRun},
        {form.Menu_SaveAs_TxMac, !running},
        {form.Menu_Open_System, !running},
        {form.Menu_Open_Macro, !running},
        {form.Menu_Disp_SimpleLog, afterRun},
        {form.Menu_Disp_NormLog, afterRun},
        {form.Menu_Disp_DetailLog, afterRun},
        {form.Menu_Disp_ASC, afterRun},
        {form.Menu_Disp_Bus, afterRun},
        {form.Menu_Tool_Option, !running},
        {form.Menu_Tool_Service, !running},
        {form.Menu_Help_About, false},
    };
}

#define EXPECT_COLUMN(form, column)                                                                  \
    for (const auto& [action, enabled] : ExpectedColumn(form, column))                               \
    EXPECT_EQ(action->isEnabled(), enabled) << action->objectName().toStdString()
