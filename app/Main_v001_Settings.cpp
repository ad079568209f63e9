// The settings the window keeps: read once at creation, written at every close.
#include "app/Main_v001.h"

#include "app/Main_v001_Texts.h"
#include "platform/TAnsiText.h"
#include "platform/TExceptionText.h"
#include "platform/TFileError.h"
#include "platform/TUiServices.h"
#include "platform/qt/TIniReports.h"
#include "settings/TQvIniFile_v002.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>

using namespace MainTexts;

namespace {
// A key replaces its default only when it is there and converts; a failed read leaves it alone.
template <typename T>
void Read(TQvIniFile& ini, const QString& key, T& field)
{
    T value{};
    if (ini.Get(key, value))
        field = value;
}
} // namespace

void TForm1::LoadSettings()
{
    try {
        QString why;
        fIniState = ReadSettings(why);
        // Starting on defaults without a word would let the user find out only at the close.
        if (fIniState == TIniState::Incomplete)
            UiServices().ShowError(tr(kMsgIniIncomplete).arg(why, QDir::toNativeSeparators(fIniPath)));
    } catch (const TFileError& error) {
        fIniState = TIniState::Unreadable;
        UiServices().ShowSystemError(error.Text() + u'\r' + tr(kMsgIniUnreadable));
    } catch (const std::exception& error) {
        fIniState = TIniState::Unreadable;
        UiServices().ShowSystemError(ExceptionText(error) + u'\r' + tr(kMsgIniUnreadable));
    }
}

TForm1::TIniState TForm1::ReadSettings(QString& why)
{
    // A missing file leaves the defaults and shows nothing; a broken key line leaves its default.
    // The close keeps a copy of a file that holds something it could not read.
    const QFileInfo info(fIniPath);
    if (!info.exists())
        return TIniState::Absent;
    // Opening it first makes a file that cannot be read (no permission, a folder of that name)
    // throw with the system's reason, rather than pass for a missing one.
    { const TAnsiTextReader probe(fIniPath, true); }
    TQvIniFile ini;
    // The load's own message says why a file was not read; the keys after it stay silent, so
    // a key an older version did not write keeps its default without a word.
    ini.SetErrDlgON(true);
    if (ini.Load(fIniPath, kIniHeader) != 1) {
        if (info.size() == 0)
            return TIniState::Absent;
        for (const TIniReport& report : ini.TakeReports())
            why = report.fText;
        return TIniState::Incomplete;
    }
    ini.SetErrDlgON(false);
    Read(ini, kKey_hp2xx_exe, fhp2xx_exe);
    Read(ini, kKey_hp2xx_opt, fhp2xx_opt);
    Read(ini, kKey_hp2xx_ChkOExi, fhp2xx_ChkOExi);
    Read(ini, kKey_hp2xx_OutFTyp, fhp2xx_OutFTyp);
    Read(ini, kKey_SaveFPath_ASC, fSaveFPath_ASC);
    Read(ini, kKey_SaveFPath_BIN, fSaveFPath_BIN);
    Read(ini, kKey_SaveFPath_SYS, fSaveFPath_SYS);
    Read(ini, kKey_SaveFPath_EDT, fSaveFPath_EDT);
    Read(ini, kKey_SaveFPath_LBK, fSaveFPath_LBK);
    Read(ini, kKey_SaveFPath_MAC, fSaveFPath_MAC);
    Read(ini, kKey_Serv_Top, fServ_Top);
    Read(ini, kKey_Serv_Lef, fServ_Lef);
    Read(ini, kKey_Tool_Top, fTool_Top);
    Read(ini, kKey_Tool_Lef, fTool_Lef);
    Read(ini, kKey_Serv_PlotDir, fServ_PlotDir);
    Read(ini, kKey_Lang, fLang);
    QString line;
    while (ini.Gets(kKey_TxMacro, line) == 1)
        AddLine(Memo2, line);
    Read(ini, kKey_SigrokChannels, fSigrokChannels);
    ReadJournalSettings(ini);
    ReadKeepSettings(ini);
    ReadTimelineSettings(ini);
    ReadLogColumnSettings(ini);
    ReadTriggerSettings(ini);
    ShowIniReports(ini);
    return TIniState::Read;
}

QString TForm1::BackUpSettings()
{
    QString backup = fIniPath + kIniBackupExt;
    for (int n = 2; QFileInfo::exists(backup); ++n)
        backup = fIniPath + kIniBackupExt + u'.' + QString::number(n);
    QFile file(fIniPath);
    if (!file.copy(backup))
        throw TFileError(backup, file.errorString());
    return backup;
}

void TForm1::WriteSettings()
{
    TQvIniFile ini;
    ini.SetTop(kIniHeader);
    ini.Add(kKey_hp2xx_exe, fhp2xx_exe);
    ini.Add(kKey_hp2xx_opt, fhp2xx_opt);
    ini.Add(kKey_hp2xx_ChkOExi, fhp2xx_ChkOExi);
    ini.Add(kKey_hp2xx_OutFTyp, fhp2xx_OutFTyp);
    ini.Add(kKey_SaveFPath_ASC, fSaveFPath_ASC);
    ini.Add(kKey_SaveFPath_BIN, fSaveFPath_BIN);
    ini.Add(kKey_SaveFPath_SYS, fSaveFPath_SYS);
    ini.Add(kKey_SaveFPath_EDT, fSaveFPath_EDT);
    ini.Add(kKey_SaveFPath_LBK, fSaveFPath_LBK);
    ini.Add(kKey_SaveFPath_MAC, fSaveFPath_MAC);
    ini.Add(kKey_Serv_Top, fServ_Top);
    ini.Add(kKey_Serv_Lef, fServ_Lef);
    ini.Add(kKey_Tool_Top, fTool_Top);
    ini.Add(kKey_Tool_Lef, fTool_Lef);
    ini.Add(kKey_Serv_PlotDir, fServ_PlotDir);
    ini.Add(kKey_Lang, fLang);
    for (const QString& line : MacroLines())
        ini.Adds(kKey_TxMacro, line);
    if (!fSigrokChannels.isEmpty())
        ini.Add(kKey_SigrokChannels, fSigrokChannels);
    WriteJournalSettings(ini);
    WriteKeepSettings(ini);
    WriteTimelineSettings(ini);
    WriteLogColumnSettings(ini);
    WriteTriggerSettings(ini);
    // The XDG folder may not be there yet; when it cannot be made, the save says so.
    QDir().mkpath(QFileInfo(fIniPath).path());
    ini.Save(fIniPath, true);
    ShowIniReports(ini);
}
