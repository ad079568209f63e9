/*
 * Routes each report taken from the settings file to a box chosen by its kind; only load and read
 * errors heed SkipON.
 */
#include "platform/qt/TIniReports.h"

#include "platform/TUiServices.h"
#include "settings/TQvIniFile_v002.h"

void ShowIniReports(TQvIniFile& ini)
{
    for (const TIniReport& report : ini.TakeReports()) {
        switch (report.fKind) {
        case TIniReport::TKind::LoadFailed:
            if (!ini.SkipON())
                UiServices().ShowError(report.fText);
            break;
        case TIniReport::TKind::ReadFailed:
            // Tested per report, as the answer counts within this loop: Yes to All on the first of
            // three read errors leaves two unshown.
            if (!ini.SkipON() && UiServices().AskErrorYesToAll(report.fText) == TYesToAll::YesToAll)
                ini.SetSkipON(true);
            // Holds until the next Load, which clears the flag.
            break;
        case TIniReport::TKind::ProgramFix:
            UiServices().ShowError(report.fText);
            break;
        case TIniReport::TKind::WriteProtected:
            UiServices().ShowMessage(report.fText);
            break;
        }
    }
}
