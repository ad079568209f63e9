#pragma once
// The shared file dialogs on the desktop: one non-native QFileDialog per kind, created at first use
// and kept, so its view and size carry over too.
#include "platform/qt/TFileDialogs.h"

#include <QStringList>
#include <memory>

class QFileDialog;
class QWidget;

class TQtFileDialogs final : public TFileDialogBackend {
public:
    explicit TQtFileDialogs(QWidget* parent);
    ~TQtFileDialogs() override;

    bool Execute(TFileDialogKind kind, TFileDialogState& state) override;

    // Qt name filters of a '|' separated filter: "description (patterns)" per pair, the patterns
    // separated by blanks, with "*.*" as "*" (every file, also one without an extension). The
    // dialogs show the description alone.
    static QStringList NameFilters(const QString& filter);

private:
    QFileDialog& Dialog(TFileDialogKind kind);
    // Proposes no file name at all.
    static void ClearFileName(QFileDialog& dialog);

    QWidget* fParent;
    std::unique_ptr<QFileDialog> fOpenDialog;
    std::unique_ptr<QFileDialog> fSaveDialog;
};
