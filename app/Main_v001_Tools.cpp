// The Tools menu: the Option and Service dialogs, created per use and shown modally. Each opens at
// its remembered offset from this window, and the offset it was left at comes back into the
// settings.
#include "app/Main_v001.h"

#include "controls/TLogBox.h"
#include "dialogs/Option_v001.h"
#include "dialogs/Service_v001.h"

#include <QScreen>

void TForm1::Menu_Tool_OptionExecute()
{
    TOptionPlace place;
    place.fMainTopLeft = pos();
    place.fScreen = screen()->size();
    place.fTool_Lef = fTool_Lef;
    place.fTool_Top = fTool_Top;
    TForm3 dialog(Link(), *fUsbEp1, place, this);
    dialog.exec();
    fTool_Lef = dialog.Place().fTool_Lef;
    fTool_Top = dialog.Place().fTool_Top;
}

void TForm1::Menu_Tool_ServiceExecute()
{
    TServiceSettings settings;
    settings.fhp2xx_exe = fhp2xx_exe;
    settings.fhp2xx_opt = fhp2xx_opt;
    settings.fhp2xx_ChkOExi = fhp2xx_ChkOExi;
    settings.fhp2xx_OutFTyp = fhp2xx_OutFTyp;
    settings.fServ_Lef = fServ_Lef;
    settings.fServ_Top = fServ_Top;
    settings.fServ_PlotDir = fServ_PlotDir;
    FlushLog();
    TForm2 dialog(*fCapture, settings, pos(), EditDataText(), this);
    dialog.exec();
    settings = dialog.Settings();
    fhp2xx_exe = settings.fhp2xx_exe;
    fhp2xx_opt = settings.fhp2xx_opt;
    fhp2xx_ChkOExi = settings.fhp2xx_ChkOExi;
    fhp2xx_OutFTyp = settings.fhp2xx_OutFTyp;
    fServ_Lef = settings.fServ_Lef;
    fServ_Top = settings.fServ_Top;
    fServ_PlotDir = settings.fServ_PlotDir;
}
