// The file commands: the seven saves, the two opens and the transmit macro file.
#include "app/Main_v001.h"

#include "app/Main_v001_Status.h"
#include "app/Main_v001_Texts.h"
#include "link/TMacroFile.h"
#include "link/TMainLink_v001.h"
#include "capture/TQvGpibMon_v001.h"
#include "controls/TLogBox.h"
#include "import/TSigrokExport.h"
#include "platform/TUiServices.h"

#include <QPlainTextEdit>

using namespace MainTexts;

QString TForm1::FolderOf(const QString& path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString TForm1::NameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool TForm1::ExecuteDialog(TFileDialogKind kind, TFileDialogState& state)
{
    return fDialogs->Execute(kind, state);
}

void TForm1::SaveRemembered(const QString& title, const QString& ext, const QString& filter, QString& folder,
                            QString& name, const std::function<void(const QString&)>& save)
{
    fSaveDialog1.fTitle = title;
    fSaveDialog1.fDefaultExt = ext;
    fSaveDialog1.fFilter = filter;
    fSaveDialog1.fInitialDir = folder;
    fSaveDialog1.fFileName = name;
    if (!ExecuteDialog(TFileDialogKind::Save, fSaveDialog1))
        return;
    save(fSaveDialog1.fFileName);
}

void TForm1::Menu_SaveAs_EditDataExecute()
{
    SaveRemembered(tr(kTitle_EditData), kExt_TXT, tr(kFilter_TXT), fSaveFPath_EDT, fSaveFName_EDT,
                   [this](const QString& path) {
                       fSaveFPath_EDT = FolderOf(path);
                       fSaveFName_EDT = NameOf(path);
                       SaveAsModify(path);
                   });
}

void TForm1::SaveAsModify(const QString& path)
{
    FlushLog();
    // Cancelled by the user: the file stays as it was.
    EditDataText(true).SaveEditedData(path);
}

void TForm1::Menu_SaveAs_ASCExecute()
{
    SaveRemembered(tr(kTitle_ASC), kExt_ASC, tr(kFilter_ASC), fSaveFPath_ASC, fSaveFName_ASC, [this](const QString& path) {
        fCapture->Write()->SaveFormAsc(path);
        fSaveFPath_ASC = FolderOf(path);
        fSaveFName_ASC = NameOf(path);
    });
}

void TForm1::Menu_SaveAs_BINExecute()
{
    SaveRemembered(tr(kTitle_BIN), kExt_BIN, tr(kFilter_BIN), fSaveFPath_BIN, fSaveFName_BIN, [this](const QString& path) {
        fCapture->Write()->SaveFormBin(path);
        fSaveFPath_BIN = FolderOf(path);
        fSaveFName_BIN = NameOf(path);
    });
}

void TForm1::Menu_SaveAs_SYSExecute()
{
    SaveRemembered(tr(kTitle_SYS), kExt_SYS, tr(kFilter_SYS), fSaveFPath_SYS, fSaveFName_SYS, [this](const QString& path) {
        qint64 records = 0;
        {
            const TSharedCapture::TWrite mon = fCapture->Write();
            mon->SaveSys(path);
            records = mon->GetCountI();
        }
        fSaveFPath_SYS = FolderOf(path);
        fSaveFName_SYS = NameOf(path);
        ShowCaptureName(path);
        // An empty file is no system data to any reader: better said now than found out later.
        if (records == 0)
            UiServices().ShowMessage(tr(kMsgEmptyCapture));
    });
}

// A logic recording of the bus for PulseView and sigrok-cli; it goes where captures go, so it
// shares the system data's folder.
void TForm1::Menu_SaveAs_SRExecute()
{
    SaveRemembered(tr(kTitle_SR), kExt_SR, tr(kFilter_SR), fSaveFPath_SYS, fSaveFName_SR, [this](const QString& path) {
        ExportSigrokSession(*fCapture->Read(), path);
        fSaveFPath_SYS = FolderOf(path);
        fSaveFName_SR = NameOf(path);
    });
}

void TForm1::Menu_SaveAs_BLKExecute()
{
    // Filter, folder and name stay as the save before left them.
    fSaveDialog1.fTitle = tr(kTitle_BLK);
    fSaveDialog1.fDefaultExt = kExt_BLK;
    if (!ExecuteDialog(TFileDialogKind::Save, fSaveDialog1))
        return;
    fCapture->Write()->SaveLastBlock(fSaveDialog1.fFileName);
}

void TForm1::Menu_SaveAs_TxMacExecute()
{
    fSaveDialog1.fTitle = tr(kTitle_TxMac);
    fSaveDialog1.fDefaultExt = kExt_MAC;
    fSaveDialog1.fFilter = tr(kFilter_MAC);
    fSaveDialog1.fInitialDir = fSaveFPath_MAC;
    fSaveDialog1.fFileName.clear();
    if (!ExecuteDialog(TFileDialogKind::Save, fSaveDialog1))
        return;
    fSaveFPath_MAC = FolderOf(fSaveDialog1.fFileName);
    SaveMacro(fSaveDialog1.fFileName);
}

void TForm1::SaveMacro(const QString& path)
{
    MacroFile::Save(path, MacroLines());
}

void TForm1::Menu_Open_MacroExecute()
{
    fOpenDialog1.fTitle = tr(kTitle_Open_Macro);
    fOpenDialog1.fDefaultExt = kExt_MAC;
    fOpenDialog1.fFilter = tr(kFilter_MAC);
    fOpenDialog1.fInitialDir = fSaveFPath_MAC;
    fOpenDialog1.fFileName.clear();
    if (!ExecuteDialog(TFileDialogKind::Open, fOpenDialog1))
        return;
    fSaveFPath_MAC = FolderOf(fOpenDialog1.fFileName);
    LoadMacro(fOpenDialog1.fFileName);
}

void TForm1::LoadMacro(const QString& path)
{
    // The box keeps its lines unless the file proves to be a macro file.
    const TOutcome<TMacroLoad> loaded =
        MacroFile::Load(path, [this] { Memo2->clear(); }, [this](const QString& line) { AddLine(Memo2, line); });
    if (loaded.Is(TMacroLoad::NotAMacro))
        UiServices().ShowError(loaded.fMessage);
}

void TForm1::Menu_Open_SystemExecute()
{
    fOpenDialog1.fTitle = tr(kTitle_Open_System);
    fOpenDialog1.fDefaultExt = kExt_SYS;
    fOpenDialog1.fFilter = tr(kFilter_Open_System);
    fOpenDialog1.fInitialDir = fSaveFPath_SYS;
    fOpenDialog1.fFileName.clear();
    if (!ExecuteDialog(TFileDialogKind::Open, fOpenDialog1))
        return;
    fSaveFPath_SYS = FolderOf(fOpenDialog1.fFileName);
    LoadSystem(fOpenDialog1.fFileName);
}

void TForm1::LoadSystem(const QString& path)
{
    if (OpenIfSigrok(path))
        return;
    const TLoadSysOutcome loaded = fCapture->Write()->LoadSys(path, TSysRefusal::Keeps);
    ShowLoaded(loaded, path);
}

void TForm1::ShowLoaded(const TLoadSysOutcome& loaded, const QString& path)
{
    // A rejected file is told and leaves the capture and the window as they were.
    if (loaded.Is(TLoadSys::NotSystemData)) {
        UiServices().ShowError(loaded.fMessage);
        return;
    }
    ShowLogSimple();
    ShowCaptureName(path);
    StatusBar1->CaptureLoaded();
    ForgetRunTriggers();
    Link().AftLoop();
    // A damaged line still loads as the reading rule takes it, but never without a word.
    if (loaded.fNonNumberLines > 0)
        UiServices().ShowMessage(tr(kMsgNonNumberLines).arg(loaded.fNonNumberLines).arg(loaded.fFirstNonNumberLine));
}
