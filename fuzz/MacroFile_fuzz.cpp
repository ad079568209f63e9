// The transmit macro file reader as the main window runs it: the window is built once on the
// offscreen platform, and each input is opened through its Open Macro command.
#include "TFuzzSupport.h"
#include "app/Main_v001.h"
#include "platform/TFileError.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <memory>

namespace {

class TFixedDialogs : public TFileDialogBackend {
public:
    bool Execute(TFileDialogKind, TFileDialogState& state) override
    {
        state.fFileName = fPath;
        return true;
    }
    QString fPath;
};

TFixedDialogs* gDialogs = nullptr;
TForm1* gForm = nullptr;

// A text box holds on to a little memory for every different text it has laid out (Qt's own,
// about a kilobyte a load), which over millions of loads would end the run; a fresh window every
// so many inputs gives it back.
constexpr int kInputsPerWindow = 10000;

void NewWindow()
{
    delete gForm;
    // Its settings file lives beside the scratch files, not beside the executable.
    gForm = new TForm1(FuzzScratchPath("ini"), gDialogs);
    // Millions of loads would otherwise pile up in the box's undo history.
    gForm->Memo2->setUndoRedoEnabled(false);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static TSilentUiServices ui;
    static QApplication app(*argc, *argv);
    gDialogs = new TFixedDialogs;
    gDialogs->fPath = FuzzScratchPath("mac");
    NewWindow();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int inputs = 0;
    if (++inputs % kInputsPerWindow == 0)
        NewWindow();
    WriteScratch(gDialogs->fPath, data, size);
    gForm->Memo2->setPlainText(QStringLiteral("kept"));
    gForm->Menu_Open_MacroExecute();
    // A file whose first line (CRs dropped) does not start with a star leaves the box as it was.
    size_t first = 0;
    while (first < size && data[first] == '\r')
        ++first;
    if (first == size || data[first] != '*') {
        if (gForm->Memo2->toPlainText() != QStringLiteral("kept"))
            __builtin_trap();
    }
    return 0;
}
