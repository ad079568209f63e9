#pragma once
// TForm1, the main window: the live log box, the macro box, the menu of commands with their enable
// states, the views of the capture, the file commands and the settings the window keeps. It owns
// the endpoint channel, the capture store and the link operations that drive a monitor run.
#include "capture/TSharedCapture.h"
#include "journal/TJournalBudget.h"
#include "link/TMainLinkHost_v001.h"
#include "platform/TFault.h"
#include "platform/qt/TFileDialogs.h"
#include "trigger/TRunTriggers.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QActionGroup;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QMimeData;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QShowEvent;
class QSplitter;
class QStackedWidget;
class QTimer;
class TAnsiTextWriter;
class TLiveLogLines;
class TLogBoxText;
class TLogLines;
class TMarkListDialog;
class QMenu;
struct TLineRecords;
class TMainLink;
class TMainLinkThread;
class TMainStatusBar;
class TQvIniFile;
class TRunJournal;
struct TJournalSegments;
class TBusView;
class TLogBox;
class TMainTimeline;
class TTimelineStrip;
class TQvMpusbapiDll;
struct TLogPrefixSwitches;

class TForm1 : public QMainWindow, public TMainLinkHost {
    Q_OBJECT
public:
    // `iniPath`: the settings file; empty means the executable's path with ".ini" when that folder
    // is the program's own, else the XDG configuration folder (TWritablePlaces). `dialogs`: the
    // file dialogs to use (not owned); nullptr means the desktop's own.
    explicit TForm1(const QString& iniPath = QString(), TFileDialogBackend* dialogs = nullptr,
                    QWidget* parent = nullptr);
    ~TForm1() override;

    // ---- Controls -----------------------------------------------------------------------------
    QMenuBar* ActionMainMenuBar1;
    // The log box and the bus analysis take turns in the same place.
    QStackedWidget* LogPages;
    TLogBox* Memo1;
    TBusView* BusView1;
    // The capture over time, above the log box and the bus table (app/Main_v001_Timeline).
    TTimelineStrip* Timeline1;
    QSplitter* Splitter1;
    QPlainTextEdit* Memo2;
    // The run's figures, the capture's records, the journal (app/Main_v001_Status.h).
    TMainStatusBar* StatusBar1 = nullptr;

    // ---- Commands (one action per command, named as the command) ------------------------------
    QAction* Menu_Open_System;
    QAction* Menu_Open_Macro;
    QAction* Menu_SaveAs_EditData;
    QAction* Menu_SaveAs_ASC;
    QAction* Menu_SaveAs_BIN;
    QAction* Menu_SaveAs_SYS;
    QAction* Menu_SaveAs_SR;
    QAction* Menu_SaveAs_BLK;
    QAction* Menu_SaveAs_TxMac;
    QAction* Menu_File_Run;
    QAction* Menu_File_Stop;
    QAction* Menu_File_End;
    QAction* Menu_Disp_SimpleLog;
    QAction* Menu_Disp_NormLog;
    QAction* Menu_Disp_DetailLog;
    QAction* Menu_Disp_ASC;
    QAction* Menu_Disp_Bus;
    // 表示's switches of the log (Main_v001_LogColumns.cpp): record numbers, times, colours.
    QAction* Menu_Disp_RecordNo;
    QAction* Menu_Disp_Time;
    QAction* Menu_Disp_Colour;
    QAction* Menu_Tool_Option;
    QAction* Menu_Tool_Service;
    QAction* Menu_Help_About;
    // The bus table's (app/Main_v001_BusTable.cpp).
    QAction* Menu_SaveAs_BusTable;
    QAction* Menu_Disp_NextWarning;
    QAction* Menu_Disp_PrevWarning;
    QAction* Menu_Disp_BusBack;
    QAction* Menu_Disp_Timeline; // shows or hides Timeline1
    // Marks (Main_v001_Marks.cpp): the current record of any view marked or not, the next and the
    // previous mark, the list of marks.
    QAction* Menu_Mark_Toggle;
    QAction* Menu_Mark_Next;
    QAction* Menu_Mark_Previous;
    QAction* Menu_Mark_List;
    // The triggers of the window's runs (Main_v001_Triggers.cpp).
    QAction* Menu_Tool_Trigger;

    // ---- What the window owns -------------------------------------------------------------------
    TQvMpusbapiDll& QvUsbEp1() { return *fUsbEp1; }
    TSharedCapture& Capture() { return *fCapture; }
    TMainLink& Link();
    // From the Run command until its run has ended and the window has taken everything it showed.
    bool RunInProgress() const;
    // The Stop command was given during the run and its exchange is still to come.
    bool StopCommandPending() const;

    // ---- Settings (the dialogs read and change them directly) ------------------------------------
    QString fhp2xx_exe;
    QString fhp2xx_opt;
    bool fhp2xx_ChkOExi = true;
    QString fhp2xx_OutFTyp;
    QString fSaveFPath_ASC;
    QString fSaveFPath_BIN;
    QString fSaveFPath_SYS;
    QString fSaveFPath_EDT;
    QString fSaveFPath_LBK;
    QString fSaveFPath_MAC;
    qint32 fServ_Top = 0;
    qint32 fServ_Lef = 0;
    qint32 fTool_Top = 0;
    qint32 fTool_Lef = 0;
    // The channel mapping last chosen for a logic-analyser recording ("DIO1=D0,..."), kept after the
    // settings above; empty until one was chosen.
    QString fSigrokChannels;
    // The Service dialog's folder for plots and converted files; empty: its default.
    QString fServ_PlotDir;
    // The window's language, "ja" or "en" (TUiLanguage); the command line may choose another for
    // one run without changing it.
    QString fLang;
    // Whether runs are journalled, and how much the journals may keep.
    TJournalSettings fJournal;
    // The records a run keeps in memory (Main_v001_Keep.cpp); 0: all of them.
    qint64 fKeepRecords = 0;
    // The triggers of the window's runs, as the dialog shows them; empty: none.
    TRunTriggerSettings fTriggers;

    const QString& IniPath() const { return fIniPath; }
    // The shared dialogs' state, as their last use left it.
    const TFileDialogState& OpenDialog1() const { return fOpenDialog1; }
    const TFileDialogState& SaveDialog1() const { return fSaveDialog1; }

    // ---- Command handlers -------------------------------------------------------------------------
    void Menu_Open_SystemExecute();
    void Menu_Open_MacroExecute();
    void Menu_SaveAs_EditDataExecute();
    void Menu_SaveAs_ASCExecute();
    void Menu_SaveAs_BINExecute();
    void Menu_SaveAs_SYSExecute();
    void Menu_SaveAs_SRExecute();
    void Menu_SaveAs_BLKExecute();
    void Menu_SaveAs_TxMacExecute();
    void Menu_File_RunExecute();
    void Menu_File_StopExecute();
    void Menu_File_EndExecute();
    void Menu_Disp_SimpleLogExecute() { ShowLogSimple(); }
    void Menu_Disp_NormLogExecute() { ShowLogNormal(); }
    void Menu_Disp_DetailLogExecute() { ShowLogDetail(); }
    void Menu_Disp_ASCExecute() { ShowRxAscii(); }
    void Menu_Disp_BusExecute() { ShowBusAnalysis(); }
    void Menu_Tool_OptionExecute();
    void Menu_Tool_ServiceExecute();
    // The rows of the bus table shown, as pelorix8-cli show --view bus --format csv|json.
    void Menu_SaveAs_BusTableExecute();
    void Menu_Disp_NextWarningExecute();
    void Menu_Disp_PrevWarningExecute();
    // Back from the detailed log of a row to the bus table as it was left.
    void Menu_Disp_BusBackExecute();
    void Menu_Mark_ToggleExecute();
    void Menu_Mark_NextExecute() { GoToMark(true); }
    void Menu_Mark_PreviousExecute() { GoToMark(false); }
    void Menu_Mark_ListExecute();
    void Menu_Tool_TriggerExecute();
    // The list of marks once it has been opened; null before.
    TMarkListDialog* MarkList() const { return fMarkList; }

    // ---- Views of the capture -----------------------------------------------------------------
    void ShowLogSimple();
    void ShowLogNormal();
    void ShowLogDetail();
    void ShowRxAscii();
    // The bus analysis in place of the log box: transactions and the per-device summary.
    void ShowBusAnalysis();
    bool IsBusAnalysisShown() const;
    // The detailed log with the lines of records [first, last] selected, the cursor at the start of
    // the first and that line at the top.
    void ShowDetailRecords(qint64 first, qint64 last);
    // What 名前を付けて保存 > 編集 データ and the Service dialog write: the log box's text, or while
    // the bus analysis is shown, its text listing (the CLI's `show --view bus`); with a Cancel
    // button on its progress when `cancellable`.
    TLogBoxText EditDataText(bool cancellable = false);

    // The files dropped on the window, in the order given; only the first counts.
    void DropFiles(const QStringList& paths);
    // Opens `path` as the capture when it is a logic-analyser recording (a sigrok session): true
    // then, whatever came of it; false for any other file, which the caller loads as system data.
    bool OpenIfSigrok(const QString& path);
    // A capture named on the command line ("Pelorix8 FILE", as desktop launchers start programs):
    // loaded as a drop loads it; a file that is not there is reported.
    void OpenCommandLineFile(const QString& file);

    // The macro box's lines as typed: a long line stays one line however the box wraps it; a last
    // empty line does not count.
    QStringList MacroLines();
    // Adds `line` at the end of `memo` followed by a line end, as the boxes' line lists always added.
    static void AddLine(QPlainTextEdit* memo, const QString& line);

    // ---- TMainLinkHost ----------------------------------------------------------------------------
    void LogAppend(const QString& line) override;
    void LogRecords(const TSharedCapture& capture, const TCaptureChange& change) override;
    void LogClear() override;
    void LogSetEnabled(bool enabled) override;
    int MacroLineCount() override;
    QString MacroLine(int index) override;
    void MacroSetEnabled(bool enabled) override;
    void SetBusyCursor(bool busy) override;
    void SetRunningCommands(bool running) override;

    // Runs `command` so that no exception leaves it: file-system failures and every other error end
    // the command and are shown in the standard error box.
    static void Guarded(const std::function<void()>& command);
    // The one box for a fault: the standard error box with "FILE: reason" for the system's refusal,
    // an error box with the reason and the file for a file that is not what it should be.
    static void ShowFault(const TFault& fault);

signals:
    // A run has ended and the window is in its after-run state with the run's last lines.
    void RunFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The first show offers the journal of a run that broke off.
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void CreateControls();
    void CreateCommands();
    void CreateStatusBar();
    // The window's title: the name of the capture's file with the caption; the caption alone for a
    // capture that has no file (`path` empty: a run's).
    void ShowCaptureName(const QString& path);
    QAction* NewAction(const char* name, const QString& caption);
    // Gives `action` its handler; an action without one always shows disabled.
    void Bind(QAction* action, void (TForm1::*handler)());
    void SetCommandEnabled(QAction* action, bool enabled);
    void SetCreationCommands();
    void CreateBusTableCommands(QMenu* saveAs, QMenu* disp);
    // The bus table's commands: in reach while it is shown (the way back while it is kept).
    void UpdateBusTableCommands();
    // The enabled states of a run (only Stop) or of after a run (all but Stop).
    void ApplyRunningCommands(bool running);

    // How far the settings file was read at creation; it decides what the close does with it.
    enum class TIniState {
        Absent,     // no file, or an empty one: the close writes a new one
        Read,       // its section was read to its end
        Incomplete, // it holds something that was not read to the end: the close keeps a copy first
        Unreadable, // it could not be read at all (told at creation): the close leaves it alone
    };
    // Reads the settings file; a file that cannot be read is shown in the standard error box, one
    // that is not read to its end in an error box.
    void LoadSettings();
    // `why`: the settings reader's reason when the result is Incomplete.
    TIniState ReadSettings(QString& why);
    void WriteSettings();
    // Copies the settings file to a free name beside it and returns that name; throws TFileError.
    QString BackUpSettings();

    // Shows the shared dialog of `kind` with `state`; true when the user confirmed a path.
    bool ExecuteDialog(TFileDialogKind kind, TFileDialogState& state);
    // The save commands that remember a folder and a name; `save` writes the chosen path.
    void SaveRemembered(const QString& title, const QString& ext, const QString& filter, QString& folder,
                        QString& name, const std::function<void(const QString&)>& save);
    void SaveAsModify(const QString& path);
    // The bus analysis shown, as its text listing, with a progress dialog (a Cancel button when
    // `cancellable`); false when the user cancelled.
    bool WriteBusListing(TAnsiTextWriter& writer, bool cancellable);
    void SaveMacro(const QString& path);
    void LoadMacro(const QString& path);
    void LoadSystem(const QString& path);
    // After LoadSys of `path`: its message box when it rejected the file, then the simple log, the
    // file's name in the title and the after-run state, then a warning when lines held fields that
    // are not numbers.
    void ShowLoaded(const TLoadSysOutcome& loaded, const QString& path);

    // The live log takes each line at once; the box draws what came in batches, so drawing the
    // log never holds the run back.
    void FlushLog();
    void ScheduleLogDraw();
    // Shows a view of the capture in the log box, in place of the live log, and checks its command.
    void ShowView(std::shared_ptr<const TLogLines> lines, QAction* command);
    // Brings the log box forward, letting go of the bus analysis.
    void ShowLogPage();
    // Shows `page` (the log box or the bus view) in place of the other; the focus goes along when the
    // page left had it. False when `page` was on show already.
    bool TurnLogPage(QWidget* page);
    // Checks the 表示 command of what is shown; null: none (the live log).
    void CheckView(QAction* command);
    static QStringList DroppedPaths(const QMimeData* mime);
    // Files are dropped where a capture may be opened now.
    bool AcceptsDrop(const QMimeData* mime) const;
    // Why the adapter's endpoint did not open, for the link's message; empty when nobody knows.
    static QString AdapterOpenProblem();
    // The command that installs (or makes udev read) the rule that lets this user open the adapter.
    static QString UdevRuleCommand();
    // The folder of `path`, ending in the separator, and its file name.
    static QString FolderOf(const QString& path);
    static QString NameOf(const QString& path);

    QString fIniPath;
    TIniState fIniState = TIniState::Absent;
    std::unique_ptr<TQvMpusbapiDll> fUsbEp1;
    std::unique_ptr<TSharedCapture> fCapture;
    // The run's worker thread and the link it owns; the link's host and UI services, handing on to
    // this window.
    std::unique_ptr<TMainLinkThread> fRunThread;
    std::unique_ptr<TFileDialogBackend> fOwnDialogs;
    TFileDialogBackend* fDialogs;
    TFileDialogState fOpenDialog1;
    TFileDialogState fSaveDialog1;
    // File names (no folder) last chosen with each save command, kept for the life of the program.
    QString fSaveFName_EDT;
    QString fSaveFName_ASC;
    QString fSaveFName_BIN;
    QString fSaveFName_SYS;
    QString fSaveFName_SR;
    QString fSaveFName_BUS;
    // Set while the detailed log of a row is shown, so the bus table stays for the way back.
    bool fKeepBusAnalysis = false;

    // Every command in menu order, and those that have a handler.
    std::vector<QAction*> fCommands;
    QSet<QAction*> fHandled;
    // The log a run writes to (the start line before any run); null while a view is shown.
    std::shared_ptr<TLiveLogLines> fLiveLog;
    QTimer* fLogTimer;
    // The five 表示 commands: the one shown is checked.
    QActionGroup* fViewGroup;
    // The window was asked to close while a run was going on; it closes once the run has ended.
    bool fCloseAfterRun = false;
    // The run being ended set the window's states itself (it reached its loop).
    bool fRunReachedLoop = false;

    // ---- The timeline strip (Main_v001_Timeline.cpp) ---------------------------------------------
    // The strip above LogPages, and the column holding both.
    QWidget* CreateTimeline();
    void ConnectTimeline();
    void ReadTimelineSettings(TQvIniFile& ini);
    void WriteTimelineSettings(TQvIniFile& ini) const;
    std::unique_ptr<TMainTimeline> fTimeline;

    // ---- The run journal (Main_v001_Journal.cpp) -----------------------------------------------
    // As the Run command starts a run: the budget applied, the journal due with the run's records.
    void BeginRunJournal();
    // The run's records reached the window: the journal started with the first, a stop told.
    void JournalRecords(const TCaptureChange& change);
    // A journal that stopped, told once as a line of the run's log.
    void TellJournalFailure();
    // The journal's file and size in the status bar; at most a few times a second unless `now`.
    void ShowJournal(bool now);
    // The run has ended: the journal finished (marked so) and let go.
    void FinishRunJournal();
    void ReadJournalSettings(TQvIniFile& ini);
    void WriteJournalSettings(TQvIniFile& ini) const;
    // Asks whether to open the newest interrupted journal not offered yet, and marks them offered.
    void OfferInterruptedJournal();
    std::unique_ptr<TRunJournal> fRunJournal;
    // The capture's generation before the run: the run's own records come in a new one.
    quint64 fJournalGenerationBefore = 0;
    bool fJournalDue = false;
    QElapsedTimer fJournalShown;
    bool fJournalOfferDue = true;

    // ---- The keep limit (Main_v001_Keep.cpp) -----------------------------------------------------
    // As the Run command starts a run: the limit handed to the link, the records held for the journal.
    void BeginKeep();
    // The segments the run's journal goes into (none without a limit).
    TJournalSegments KeepSegments() const;
    // The journal holds the records itself now.
    void KeepJournalStarted();
    // The run and its journal have ended: exactly the last fKeepRecords records stay.
    void FinishKeep();
    void ReadKeepSettings(TQvIniFile& ini);
    void WriteKeepSettings(TQvIniFile& ini) const;
    std::unique_ptr<TSharedCapture::THold> fKeepHold;
    // ---- The log's record columns and colours (Main_v001_LogColumns.cpp) ------------------------
    void CreateLogColumnCommands(QMenu* disp);
    TLogPrefixSwitches LogPrefixSwitches() const;
    // The view of a 表示 log command (simple, normal, detailed log, received text) as the switches
    // say; null for any other command.
    std::shared_ptr<const TLogLines> MakeLogView(const QAction* command) const;
    // The log shown takes the switches, where it stood.
    void DressLogLines();
    void ReadLogColumnSettings(TQvIniFile& ini);
    void WriteLogColumnSettings(TQvIniFile& ini) const;
    // ---- Marks (Main_v001_Marks.cpp) -------------------------------------------------------------
    void CreateMarkCommands(QMenu* menu);
    // The records of the line or row the cursor is on; none in a view without records per line (the
    // received text) and in an edited log.
    TLineRecords CurrentRecords() const;
    // The records of the selection's first and last line or row.
    std::pair<TLineRecords, TLineRecords> SelectedRecords() const;
    // Puts the cursor on the line or row of `record` in the view on show; false when it has none.
    bool GoToRecord(qint64 record);
    // To the next (or previous) mark from the current record, round from the end to the start.
    void GoToMark(bool forward);
    // The marks may have changed: the views drawn again, the list filled again, the status bar.
    void MarksChanged();
    void ShowMarkList();
    void ShowSelectionTime();
    TMarkListDialog* fMarkList = nullptr;

    // ---- Triggers (Main_v001_Triggers.cpp) ---------------------------------------------------------
    void CreateTriggerCommand(QMenu* menu);
    // As the Run command starts a run: the run's triggers armed, watched on the run's thread.
    void BeginRunTriggers();
    // The run has ended: what the triggers still held back, and their state in the status bar.
    void FinishRunTriggers();
    // The run's time limit: stops the run once it has passed.
    void TriggerClockTick();
    // A capture was loaded or imported: the last run's trigger is no longer shown as fired.
    void ForgetRunTriggers();
    void ShowTriggerState();
    void ReadTriggerSettings(TQvIniFile& ini);
    void WriteTriggerSettings(TQvIniFile& ini) const;
    std::unique_ptr<TRunTriggers> fRunTriggers;
    QTimer* fTriggerClock = nullptr;
    QDeadlineTimer fTriggerDeadline;
};
