// The bus table's commands: save the rows shown as CSV or JSON, the next and previous warning, and
// the way back from the detailed log to the row that led there.
#include "app/Main_v001.h"

#include "app/Main_v001_BusTableTexts.h"
#include "controls/TBusView.h"
#include "platform/TOutputFile.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTableView>

void TForm1::CreateBusTableCommands(QMenu* saveAs, QMenu* disp)
{
    Menu_SaveAs_BusTable = NewAction("Menu_SaveAs_BusTable", tr(kCmd_SaveAs_BusTable));
    Menu_Disp_NextWarning = NewAction("Menu_Disp_NextWarning", tr(kCmd_Disp_NextWarning));
    Menu_Disp_PrevWarning = NewAction("Menu_Disp_PrevWarning", tr(kCmd_Disp_PrevWarning));
    Menu_Disp_BusBack = NewAction("Menu_Disp_BusBack", tr(kCmd_Disp_BusBack));
    Menu_Disp_NextWarning->setShortcut(Qt::Key_F8);
    Menu_Disp_PrevWarning->setShortcut(Qt::SHIFT | Qt::Key_F8);
    Menu_Disp_BusBack->setShortcut(QKeySequence::Back);
    Bind(Menu_SaveAs_BusTable, &TForm1::Menu_SaveAs_BusTableExecute);
    Bind(Menu_Disp_NextWarning, &TForm1::Menu_Disp_NextWarningExecute);
    Bind(Menu_Disp_PrevWarning, &TForm1::Menu_Disp_PrevWarningExecute);
    Bind(Menu_Disp_BusBack, &TForm1::Menu_Disp_BusBackExecute);
    saveAs->addAction(Menu_SaveAs_BusTable);
    disp->addSeparator();
    disp->addAction(Menu_Disp_NextWarning);
    disp->addAction(Menu_Disp_PrevWarning);
    disp->addAction(Menu_Disp_BusBack);
}

void TForm1::UpdateBusTableCommands()
{
    // The bus view commands follow the 表示 commands, which the run and the creation set.
    const bool views = Menu_Disp_Bus->isEnabled();
    const bool shown = IsBusAnalysisShown();
    for (QAction* action : {Menu_SaveAs_BusTable, Menu_Disp_NextWarning, Menu_Disp_PrevWarning})
        SetCommandEnabled(action, views && shown);
    SetCommandEnabled(Menu_Disp_BusBack, views && !shown && BusView1->Analysis());
}

void TForm1::Menu_SaveAs_BusTableExecute()
{
    SaveRemembered(tr(kTitle_BusTable), kExt_CSV, tr(kFilter_BusTable), fSaveFPath_EDT, fSaveFName_BUS,
                   [this](const QString& path) {
                       fSaveFName_BUS = NameOf(path);
                       // The name's extension says the form; a name without one, the filter chosen.
                       const bool json = path.endsWith(kExt_JSON, Qt::CaseInsensitive)
                                         || (!path.endsWith(kExt_DotCSV, Qt::CaseInsensitive)
                                             && fSaveDialog1.fFilterIndex == kFilterIndex_JSON);
                       TOutputFile file(path, TOutputFile::TMode::Replace);
                       BusView1->WriteRows(json ? TBusRowFormat::Json : TBusRowFormat::Csv,
                                           [&file](const QByteArray& bytes) { file.Write(bytes); });
                       file.Commit();
                   });
}

void TForm1::Menu_Disp_NextWarningExecute()
{
    BusView1->NextWarning(true);
}

void TForm1::Menu_Disp_PrevWarningExecute()
{
    BusView1->NextWarning(false);
}

void TForm1::Menu_Disp_BusBackExecute()
{
    ShowBusAnalysis();
    BusView1->Table()->setFocus();
}
