// Logic-analyser recordings (sigrok sessions) opened as the capture: from ファイル > 開く, by a drop
// or from the command line. A progress dialog shows the reading and can cancel it; when the channel
// names do not give the GPIB lines, a small dialog asks for them and the choice is remembered.
#include "app/Main_v001.h"

#include "app/Main_v001_Status.h"
#include "app/Main_v001_Texts.h"
#include "capture/TQvGpibMon_v001.h"
#include "dialogs/ChannelMap_v001.h"
#include "import/TSigrokImport.h"
#include "import/TSigrokImportMessage.h"
#include "link/TMainLink_v001.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressDialog>
#include <optional>

using namespace MainTexts;

namespace {

// The progress bar's steps, and how long a reading may take before the dialog shows at all.
constexpr int kProgressSteps = 1000;
constexpr int kProgressDelayMs = 400;

TSigrokImportResult ImportWithProgress(QWidget* parent, TSharedCapture& capture, const QString& path,
                                       const TSigrokImportOptions& options)
{
    // Read beside the capture, which the window goes on drawing meanwhile, and swapped in whole.
    TQvGpibMon imported;
    imported.TakeNames(*capture.Read());
    // Not a member of the window: its texts are looked up in the window's context by name.
    QProgressDialog progress(QCoreApplication::translate("TForm1", kImportProgress).arg(QFileInfo(path).fileName()),
                             QCoreApplication::translate("TForm1", kImportCancel), 0, kProgressSteps, parent);
    progress.setObjectName(QStringLiteral("ImportProgress"));
    progress.setWindowTitle(kCaption);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kProgressDelayMs);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    TSigrokImportResult result = ImportSigrokSession(path, imported, options, [&progress](quint64 done, quint64 total) {
        progress.setValue(total == 0 ? kProgressSteps : static_cast<int>(done * kProgressSteps / total));
        return !progress.wasCanceled();
    });
    if (result.Ok())
        capture.Write()->SwapRecords(imported);
    return result;
}

// Where `name` stands in `names`, letter case aside; -1 when it does not.
int PositionOf(const QStringList& names, const QString& name)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// The lines' channels as the names gave them, the remembered pairs filling the lines they left.
std::optional<std::vector<TChannelAssignment>> AskChannelMap(QWidget* parent, const TSigrokImportResult& result,
                                                             const QString& remembered)
{
    QStringList names;
    for (const TLogicChannel& channel : result.fChannels)
        names << channel.fName;
    std::array<int, kGpibLineCount> preselected;
    preselected.fill(-1);
    for (int i = 0; i < kGpibLineCount; ++i) {
        const int index = result.fMatch.fIndex[static_cast<size_t>(i)];
        for (size_t c = 0; c < result.fChannels.size(); ++c) {
            if (index >= 0 && result.fChannels[c].fIndex == index)
                preselected[static_cast<size_t>(i)] = static_cast<int>(c);
        }
    }
    if (const auto pairs = ParseChannelAssignments(remembered, nullptr)) {
        for (const TChannelAssignment& pair : *pairs) {
            int& slot = preselected[static_cast<size_t>(pair.fLine)];
            if (slot < 0)
                slot = PositionOf(names, pair.fChannel);
        }
    }
    TChannelMapDialog dialog(result.fFile, names, preselected, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Assignments();
}

} // namespace

bool TForm1::OpenIfSigrok(const QString& path)
{
    if (!LooksLikeSigrokSession(path))
        return false;
    TSigrokImportOptions options;
    TSigrokImportResult result = ImportWithProgress(this, *fCapture, path, options);
    if (result.fProblem == TSigrokImportResult::TProblem::ChannelsUnmatched) {
        const auto assignments = AskChannelMap(this, result, fSigrokChannels);
        if (!assignments)
            return true;
        options.fAssignments = *assignments;
        result = ImportWithProgress(this, *fCapture, path, options);
        if (result.Ok())
            fSigrokChannels = FormatChannelAssignments(*assignments);
    }
    if (result.fProblem == TSigrokImportResult::TProblem::Cancelled)
        return true;
    if (!result.Ok()) {
        ShowFault(SigrokImportFault(result, TMessageLanguage::Japanese));
        return true;
    }
    fSaveFPath_SYS = FolderOf(path);
    ShowLogSimple();
    ShowCaptureName(path);
    StatusBar1->CaptureLoaded();
    ForgetRunTriggers();
    Link().AftLoop();
    return true;
}
