/*
 * Builds the main window, its menus and the objects it works with, and handles start-up, closing
 * and files dropped on it or named on the command line. The constructor runs CreateControls,
 * CreateCommands and FormCreate in that order, each relying on what the one before it made.
 * Commands pass through Bind, which wraps the handler in Guarded so that errors end in a message.
 * Whether a command is enabled depends on the run state and on its having a handler, and the state
 * of Menu_Open_System also decides whether a dropped file is taken. Closing during a run is put
 * off until the run has ended.
 */
#include "app/Main_v001.h"

#include "link/TQvMpusbapiDll_v001.h"
#include "app/Main_v001_Status.h"
#include "app/Main_v001_Texts.h"
#include "app/Main_v001_Timeline.h"
#include "link/TMainLink_v001.h"
#include "link/TMainLinkThread.h"
#include "capture/TQvGpibMon_v001.h"
#include "controls/TBusView.h"
#include "controls/TLogBox.h"
#include "controls/TLogArea.h"
#include "journal/TRunJournal.h"
#include "platform/TExceptionText.h"
#include "platform/TFileError.h"
#include "platform/TUiServices.h"
#include "platform/TWritablePlaces.h"
#include "platform/qt/TQtFileDialogs.h"
#include "platform/qt/TUiLanguage.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QUrl>

using namespace MainTexts;

namespace {
// Sizes at 96 dots per inch.
constexpr int kClientWidth = 707;
constexpr int kClientHeight = 483;
constexpr int kMenuBarHeight = 28;
constexpr int kMemo1Width = 561;
constexpr int kMemo2Width = kClientWidth - kMemo1Width - 3;
// How long live log lines may wait before they are drawn.
constexpr int kLogFlushMs = 50;

QFont FontOf(const QStringList& families, int points, bool monospace = false)
{
    QFont font;
    font.setFamilies(families);
    font.setPointSize(points);
    if (monospace)
        font.setStyleHint(QFont::Monospace);
    return font;
}
} // namespace

TForm1::TForm1(const QString& iniPath, TFileDialogBackend* dialogs, QWidget* parent)
    : QMainWindow(parent), fIniPath(iniPath), fDialogs(dialogs)
{
    if (fIniPath.isEmpty())
        fIniPath = TWritablePlaces::SettingsFile(QCoreApplication::applicationFilePath(), TXdgEnvironment::FromProcess());
    // A backend passed in stays the caller's and must outlive its use here; only the one made here
    // is owned, through fOwnDialogs. Afterwards fDialogs is set in both cases.
    if (!fDialogs) {
        fOwnDialogs = std::make_unique<TQtFileDialogs>(this);
        fDialogs = fOwnDialogs.get();
    }
    fLogTimer = new QTimer(this);
    // Single shot: each start of the timer gives one FlushLog, so lines that arrive while it waits
    // can be drawn together.
    fLogTimer->setSingleShot(true);
    fLogTimer->setInterval(kLogFlushMs);
    connect(fLogTimer, &QTimer::timeout, this, [this] { FlushLog(); });

    // CreateCommands fills the menu bar made by CreateControls, and FormCreate writes to the log
    // and memo and sets the state of the actions, so this order has to stay.
    CreateControls();
    CreateCommands();
    FormCreate();
}

TForm1::~TForm1()
{
    // FormDestroy: a run still going is stopped and waited for, and the link goes with its thread,
    // before what it works on; the channel closes its endpoints itself.
    fRunThread.reset();
    fTimeline.reset();
    fRunJournal.reset();
    fUsbEp1.reset();
    fCapture.reset();
}

void TForm1::CreateControls()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kCaption);
    setFont(FontOf({QStringLiteral("Tahoma"), QStringLiteral("Noto Sans CJK JP")}, 8));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    ActionMainMenuBar1 = new QMenuBar(this);
    ActionMainMenuBar1->setObjectName(QStringLiteral("ActionMainMenuBar1"));
    ActionMainMenuBar1->setFont(
        FontOf({QStringLiteral("メイリオ"), QStringLiteral("Meiryo"), QStringLiteral("Noto Sans CJK JP")}, 9));
    QPalette menuPalette = ActionMainMenuBar1->palette();
    // Colours are set for each state separately; one colour for all states would make disabled
    // entries look like enabled ones.
    for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text}) {
        menuPalette.setColor(QPalette::Active, role, Qt::black);
        menuPalette.setColor(QPalette::Inactive, role, Qt::black);
        menuPalette.setColor(QPalette::Disabled, role, QColor(0x6D, 0x6D, 0x6D));
    }
    ActionMainMenuBar1->setPalette(menuPalette);
    ActionMainMenuBar1->setMinimumHeight(kMenuBarHeight);
    setMenuBar(ActionMainMenuBar1);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // Keeps the user from dragging a pane down to nothing.
    Splitter1->setChildrenCollapsible(false);

    // The log box shows the views and the live log from the capture store, whatever their size; the
    // bus analysis takes its place while it is shown.
    LogPages = new QStackedWidget(Splitter1);
    LogPages->setObjectName(QStringLiteral("LogPages"));
    Memo1 = new TLogBox(LogPages);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->SetTextFont(FontOf({QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"),
                               QStringLiteral("monospace")},
                              10, true));
    BusView1 = new TBusView(LogPages);
    BusView1->setObjectName(QStringLiteral("BusView1"));
    // The signal arrives outside any command made with Bind, so this handler needs its own
    // Guarded.
    connect(BusView1, &TBusView::RecordsActivated, this,
            [this](qint64 first, qint64 last) { Guarded([&] { ShowDetailRecords(first, last); }); });
    LogPages->addWidget(Memo1);
    LogPages->addWidget(BusView1);

    Memo2 = new QPlainTextEdit(Splitter1);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    Splitter1->addWidget(CreateTimeline());
    Splitter1->addWidget(Memo2);
    // Factor 0 against 1: when the window is resized, the first pane keeps its width and the
    // second takes up the difference.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({kMemo1Width, kMemo2Width});
    setCentralWidget(Splitter1);

    // Files dropped anywhere on the window count, the two boxes included.
    setAcceptDrops(true);
    // Qt delivers drag and drop to the viewport of a scroll area, not to the area itself, so the
    // filter has to sit on the viewports. A box added to the window later needs its viewport in
    // this list too.
    for (QWidget* box : {Memo1->View()->viewport(), Memo1->Editor()->viewport(), BusView1->Table()->viewport(),
                         BusView1->DeviceTable()->viewport(), Memo2->viewport()})
        box->installEventFilter(this);

    resize(kClientWidth, kClientHeight);
    move(0, 0);
}

QAction* TForm1::NewAction(const char* name, const QString& caption)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    // Without a handler an action shows disabled; Bind enables it.
    action->setEnabled(false);
    // ApplyRunningCommands goes through fCommands, so an action made without NewAction would not
    // follow the start and end of a run unless handled separately.
    fCommands.push_back(action);
    return action;
}

void TForm1::Bind(QAction* action, void (TForm1::*handler)())
{
    // Being in fHandled is what lets SetCommandEnabled switch the action on later; connecting the
    // signal by hand would leave the action disabled at the next change of state.
    fHandled.insert(action);
    action->setEnabled(true);
    // The handler is captured by value because the connection outlives this call.
    connect(action, &QAction::triggered, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
}

void TForm1::CreateCommands()
{
    Menu_Open_System = NewAction("Menu_Open_System", tr(kCmd_Open_System));
    Menu_Open_Macro = NewAction("Menu_Open_Macro", tr(kCmd_Open_Macro));
    Menu_SaveAs_EditData = NewAction("Menu_SaveAs_EditData", tr(kCmd_SaveAs_EditData));
    Menu_SaveAs_ASC = NewAction("Menu_SaveAs_ASC", tr(kCmd_SaveAs_ASC));
    Menu_SaveAs_BIN = NewAction("Menu_SaveAs_BIN", tr(kCmd_SaveAs_BIN));
    Menu_SaveAs_SYS = NewAction("Menu_SaveAs_SYS", tr(kCmd_SaveAs_SYS));
    Menu_SaveAs_SR = NewAction("Menu_SaveAs_SR", tr(kCmd_SaveAs_SR));
    Menu_SaveAs_BLK = NewAction("Menu_SaveAs_BLK", tr(kCmd_SaveAs_BLK));
    Menu_SaveAs_TxMac = NewAction("Menu_SaveAs_TxMac", tr(kCmd_SaveAs_TxMac));
    Menu_File_Run = NewAction("Menu_File_Run", tr(kCmd_File_Run));
    Menu_File_Stop = NewAction("Menu_File_Stop", tr(kCmd_File_Stop));
    Menu_File_End = NewAction("Menu_File_End", tr(kCmd_File_End));
    Menu_Disp_SimpleLog = NewAction("Menu_Disp_SimpleLog", tr(kCmd_Disp_SimpleLog));
    Menu_Disp_NormLog = NewAction("Menu_Disp_NormLog", tr(kCmd_Disp_NormLog));
    Menu_Disp_DetailLog = NewAction("Menu_Disp_DetailLog", tr(kCmd_Disp_DetailLog));
    Menu_Disp_ASC = NewAction("Menu_Disp_ASC", tr(kCmd_Disp_ASC));
    Menu_Disp_Bus = NewAction("Menu_Disp_Bus", tr(kCmd_Disp_Bus));
    Menu_Tool_Option = NewAction("Menu_Tool_Option", tr(kCmd_Tool_Option));
    Menu_Tool_Service = NewAction("Menu_Tool_Service", tr(kCmd_Tool_Service));
    Menu_Help_About = NewAction("Menu_Help_About", tr(kCmd_Help_About));

    Bind(Menu_Open_System, &TForm1::Menu_Open_SystemExecute);
    Bind(Menu_Open_Macro, &TForm1::Menu_Open_MacroExecute);
    Bind(Menu_SaveAs_EditData, &TForm1::Menu_SaveAs_EditDataExecute);
    Bind(Menu_SaveAs_ASC, &TForm1::Menu_SaveAs_ASCExecute);
    Bind(Menu_SaveAs_BIN, &TForm1::Menu_SaveAs_BINExecute);
    Bind(Menu_SaveAs_SYS, &TForm1::Menu_SaveAs_SYSExecute);
    Bind(Menu_SaveAs_SR, &TForm1::Menu_SaveAs_SRExecute);
    Bind(Menu_SaveAs_BLK, &TForm1::Menu_SaveAs_BLKExecute);
    Bind(Menu_SaveAs_TxMac, &TForm1::Menu_SaveAs_TxMacExecute);
    Bind(Menu_File_Run, &TForm1::Menu_File_RunExecute);
    Bind(Menu_File_Stop, &TForm1::Menu_File_StopExecute);
    Bind(Menu_File_End, &TForm1::Menu_File_EndExecute);
    Bind(Menu_Disp_SimpleLog, &TForm1::Menu_Disp_SimpleLogExecute);
    Bind(Menu_Disp_NormLog, &TForm1::Menu_Disp_NormLogExecute);
    Bind(Menu_Disp_DetailLog, &TForm1::Menu_Disp_DetailLogExecute);
    Bind(Menu_Disp_ASC, &TForm1::Menu_Disp_ASCExecute);
    Bind(Menu_Disp_Bus, &TForm1::Menu_Disp_BusExecute);
    Bind(Menu_Tool_Option, &TForm1::Menu_Tool_OptionExecute);
    Bind(Menu_Tool_Service, &TForm1::Menu_Tool_ServiceExecute);

    QMenu* file = ActionMainMenuBar1->addMenu(tr(kMenuFile));
    QMenu* open = file->addMenu(tr(kMenuOpen));
    open->addAction(Menu_Open_System);
    open->addAction(Menu_Open_Macro);
    QMenu* saveAs = file->addMenu(tr(kMenuSaveAs));
    for (QAction* action : {Menu_SaveAs_EditData, Menu_SaveAs_ASC, Menu_SaveAs_BIN, Menu_SaveAs_SYS,
                            Menu_SaveAs_SR, Menu_SaveAs_BLK, Menu_SaveAs_TxMac})
        saveAs->addAction(action);
    file->addAction(Menu_File_Run);
    file->addAction(Menu_File_Stop);
    file->addAction(Menu_File_End);
    QMenu* disp = ActionMainMenuBar1->addMenu(tr(kMenuDisp));
    // The command of the view on show is checked; the live log is none of them.
    fViewGroup = new QActionGroup(this);
    // A QActionGroup is exclusive by default, so checking one of these unchecks the one before it.
    for (QAction* action : {Menu_Disp_SimpleLog, Menu_Disp_NormLog, Menu_Disp_DetailLog, Menu_Disp_ASC, Menu_Disp_Bus}) {
        action->setCheckable(true);
        fViewGroup->addAction(action);
        disp->addAction(action);
    }
    // Needs both the save menu and the display menu, so it comes after they are made; its place
    // also decides where its entries appear among the others.
    CreateBusTableCommands(saveAs, disp);
    disp->addSeparator();
    disp->addAction(Menu_Disp_Timeline);
    CreateLogColumnCommands(disp);
    CreateMarkCommands(disp);
    QMenu* tool = ActionMainMenuBar1->addMenu(tr(kMenuTool));
    tool->addAction(Menu_Tool_Option);
    tool->addAction(Menu_Tool_Service);
    CreateTriggerCommand(tool);
    QMenu* help = ActionMainMenuBar1->addMenu(tr(kMenuHelp));
    help->addAction(Menu_Help_About);
    // The drop-down menus are windows of their own and take nothing from the bar by themselves.
    for (QMenu* menu : ActionMainMenuBar1->findChildren<QMenu*>()) {
        menu->setFont(ActionMainMenuBar1->font());
        menu->setPalette(ActionMainMenuBar1->palette());
    }
}

void TForm1::SetCommandEnabled(QAction* action, bool enabled)
{
    // A request to enable an action without a handler leaves it disabled, so callers can pass
    // whole lists without checking each one.
    action->setEnabled(enabled && fHandled.contains(action));
}

// Sets the state before any capture exists: a run can be started and a file opened, while saving
// and viewing a capture are off. Actions not named here keep what NewAction and Bind gave them.
void TForm1::SetCreationCommands()
{
    // The macro save and open and the two dialogs keep their designed state.
    SetCommandEnabled(Menu_File_Run, true);
    SetCommandEnabled(Menu_File_Stop, false);
    SetCommandEnabled(Menu_File_End, true);
    for (QAction* action : {Menu_SaveAs_EditData, Menu_SaveAs_ASC, Menu_SaveAs_BIN, Menu_SaveAs_SYS,
                            Menu_SaveAs_SR, Menu_SaveAs_BLK, Menu_Disp_SimpleLog, Menu_Disp_NormLog, Menu_Disp_DetailLog,
                            Menu_Disp_ASC, Menu_Disp_Bus, Menu_Help_About})
        SetCommandEnabled(action, false);
    SetCommandEnabled(Menu_Open_System, true);
    UpdateBusTableCommands();
}

void TForm1::SetRunningCommands(bool running)
{
    // Set on both calls, with `running` true or false: it records that this point was reached, not
    // that a run is going.
    fRunReachedLoop = true;
    // The plain switching of commands is kept apart, so it can be used without marking the run or
    // clearing the capture's name.
    ApplyRunningCommands(running);
    // A run's capture has no file until it is saved.
    if (running) {
        ShowCaptureName({});
        StatusBar1->RunStarted();
    }
}

void TForm1::ApplyRunningCommands(bool running)
{
    // Stop is the mirror of the rest: during a run it alone is enabled, and afterwards it alone is
    // off. This also switches on the save and view commands that SetCreationCommands had turned
    // off. Menu_File_End is off during a run as well, but the window's own close button still
    // reaches closeEvent.
    for (QAction* action : fCommands)
        SetCommandEnabled(action, action == Menu_File_Stop ? running : !running);
    UpdateBusTableCommands();
}

// Creates the working objects first, then sets defaults, and reads the settings last.
void TForm1::FormCreate()
{
    fUsbEp1 = std::make_unique<TQvMpusbapiDll>();
    fCapture = std::make_unique<TSharedCapture>();
    CreateStatusBar();
    // The thread object is given the channel and the capture, so both must exist before it and
    // must outlive it; the destructor resets it first for the same reason.
    fRunThread = std::make_unique<TMainLinkThread>(*this, *fUsbEp1, *fCapture);
    // Link() is used from here on, so this has to follow the creation of fRunThread.
    Link().SetOpenFailureReason(&TForm1::AdapterOpenProblem);
    ConnectTimeline();

    // These are starting values: LoadSettings runs at the end, so that a value it reads is not
    // overwritten by a default.
    fhp2xx_exe = kDefault_hp2xx_exe;
    fhp2xx_opt = kDefault_hp2xx_opt;
    fhp2xx_ChkOExi = kDefault_hp2xx_ChkOExi;
    fhp2xx_OutFTyp = kDefault_hp2xx_OutFTyp;
    fSaveFPath_ASC.clear();
    fSaveFPath_BIN.clear();
    fSaveFPath_SYS.clear();
    fSaveFPath_EDT.clear();
    fSaveFPath_LBK.clear();
    fSaveFPath_MAC.clear();
    fServ_PlotDir.clear();
    fLang = TUiLanguage::kJapanese;
    // CreateControls has already moved the window to 0, 0, so the positions of both dialogs start
    // from there.
    fServ_Top = fTool_Top = y();
    fServ_Lef = fTool_Lef = x();

    LogClear();
    LogAppend(tr(kStartLine));
    // Draws the start line at once instead of leaving it to the log timer.
    FlushLog();
    Memo2->clear();

    SetCreationCommands();
    Link().qvfTxIndex = 0;
    // Kept last: it needs the defaults above as the values to fall back on.
    LoadSettings();
}

// Qt does not support exceptions that leave a slot or event handler, so commands run inside this.
// A TFileError is shown through its fault, other standard exceptions by their text. The command is
// not resumed, so whatever it did before the throw stays done.
void TForm1::Guarded(const std::function<void()>& command)
{
    try {
        command();
    } catch (const TFileError& error) {
        ShowFault(error.Fault());
    } catch (const std::exception& error) {
        UiServices().ShowSystemError(ExceptionText(error));
    }
}

void TForm1::ShowFault(const TFault& fault)
{
    // A system fault is shown as one ready line; other faults are put into a message that names
    // the file and the reason.
    if (fault.fKind == TFaultKind::System)
        UiServices().ShowSystemError(FaultLine(fault));
    else
        UiServices().ShowError(tr(kMsgFaultInFile).arg(fault.fFile, fault.fReason));
}

void TForm1::Menu_File_EndExecute()
{
    close();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The event is ignored, so the window stays open and keeps taking the run's lines. Closing
    // again in the meantime only repeats the stop request.
    if (RunInProgress()) {
        // Ask the run to stop, let it finish its closing sequence and close the endpoints, and close
        // once the window has taken its last lines.
        fCloseAfterRun = true;
        Link().RequestStop();
        event->ignore();
        return;
    }
    // Accepting the event lies outside the guard: if writing the settings throws, the user sees
    // the error and the window still closes.
    Guarded([this] { FormClose(); });
    event->accept();
}

void TForm1::FormClose()
{
    switch (fIniState) {
    case TIniState::Unreadable:
        // The user was told at creation that this file stays as it is.
        return;
    case TIniState::Incomplete: {
        // Writing now would replace what could not be read with defaults: keep a copy first.
        const QString backup = BackUpSettings();
        WriteSettings();
        // The file now holds complete settings, so a further FormClose would write without making
        // another backup.
        fIniState = TIniState::Read;
        UiServices().ShowInformation(
            tr(kMsgIniKept).arg(QDir::toNativeSeparators(fIniPath), QDir::toNativeSeparators(backup)));
        return;
    }
    // With no settings file yet, closing writes the first one.
    case TIniState::Absent:
    case TIniState::Read:
        WriteSettings();
        return;
    }
}

// Returns the local files only: links to the web are left out, and a null `mime` or one without
// URLs gives an empty list, which callers take as "nothing to open".
QStringList TForm1::DroppedPaths(const QMimeData* mime)
{
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    // Without this acceptance Qt would send no drop event to the window.
    if (AcceptsDrop(event->mimeData()))
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    const QStringList paths = DroppedPaths(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    Guarded([this, &paths] { DropFiles(paths); });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // The boxes would take a dropped file as text; the window takes it as a capture instead.
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // A drag without a local file, such as selected text, is left to the box and handled as
        // usual.
        if (DroppedPaths(drag->mimeData()).isEmpty())
            break;
        // Taken here either way, so a box never offers to take the file as text.
        if (!AcceptsDrop(drag->mimeData())) {
            drag->ignore();
            return true;
        }
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // The same test as for the drag, so dropped text still goes into the box.
        if (DroppedPaths(drop->mimeData()).isEmpty())
            break;
        // An event filter returning true ends delivery, so the box does not see the drop. Whether
        // opening is allowed is tested again in DropFiles.
        dropEvent(drop);
        return true;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TForm1::AcceptsDrop(const QMimeData* mime) const
{
    // While a run goes the drop is refused from the start, so the pointer never promises a copy.
    return Menu_Open_System->isEnabled() && !DroppedPaths(mime).isEmpty();
}

void TForm1::DropFiles(const QStringList& paths)
{
    // Tested again because OpenCommandLineFile comes here without passing AcceptsDrop, and a run
    // may have started since a drag was accepted.
    if (!Menu_Open_System->isEnabled() || paths.isEmpty())
        return;
    // Of several dropped files only the first is opened; the rest are ignored.
    const QString path = paths.constFirst();
    // A true result means the file has been dealt with there, and LoadSys must not try it as well.
    if (OpenIfSigrok(path))
        return;
    const TLoadSysOutcome loaded = fCapture->Write()->LoadSys(path, TSysRefusal::Keeps);
    // Leaves without a message and keeps the remembered folder. With any other outcome the folder
    // is remembered and ShowLoaded is told the result.
    if (loaded.Is(TLoadSys::NotAFile))
        return;
    fSaveFPath_SYS = FolderOf(path);
    ShowLoaded(loaded, path);
}

void TForm1::OpenCommandLineFile(const QString& file)
{
    // Launchers may hand over a file URL instead of a path.
    const QUrl url(file);
    const QString path = url.isLocalFile() ? url.toLocalFile() : file;
    Guarded([this, &path] {
        // Checked here because DropFiles may return without a word for something that is not a
        // file, and then a mistyped name would show no message.
        if (!QFileInfo(path).isFile()) {
            UiServices().ShowError(tr(kMsgNoSuchFile).arg(path));
            return;
        }
        // Made absolute so that the folder DropFiles remembers does not depend on the current
        // directory.
        DropFiles({QFileInfo(path).absoluteFilePath()});
    });
}
