#pragma once
// The window's two shared file dialogs, one for opening and one for saving. Each keeps what its
// last use left (folder, file name, filter and its selection, title, default extension), as the
// commands rely on: a command sets only what it wants and inherits the rest.
#include <QString>

struct TFileDialogState {
    QString fTitle;
    // Added to a typed name without an extension.
    QString fDefaultExt;
    // Pairs of description and pattern separated by '|': "Text (*.txt)|*.txt|All (*.*)|*.*".
    QString fFilter;
    // 1-based number of the selected pair.
    int fFilterIndex = 1;
    QString fInitialDir;
    // The proposed name before the dialog; the full chosen path after it.
    QString fFileName;
};

enum class TFileDialogKind { Open, Save };

// Shows a dialog modally. Tests replace it, so no test ever waits on a dialog.
class TFileDialogBackend {
public:
    virtual ~TFileDialogBackend() = default;
    // Shows the dialog of `kind` set up from `state`. When the user confirms, stores the chosen path
    // in fFileName and the selected pair in fFilterIndex and returns true; on cancel leaves `state`.
    virtual bool Execute(TFileDialogKind kind, TFileDialogState& state) = 0;
};
