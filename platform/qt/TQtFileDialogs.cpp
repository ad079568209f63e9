#include "platform/qt/TQtFileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

TQtFileDialogs::TQtFileDialogs(QWidget* parent) : fParent(parent) {}

TQtFileDialogs::~TQtFileDialogs() = default;

QStringList TQtFileDialogs::NameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i];
        const QString pattern = parts[i + 1];
        // Qt takes the patterns from the parentheses; most descriptions already show them there.
        const QString shown = QStringLiteral("(%1)").arg(pattern);
        result << (description.endsWith(shown) ? description : description + QLatin1Char(' ') + shown);
    }
    return result;
}

QFileDialog& TQtFileDialogs::Dialog(TFileDialogKind kind)
{
    std::unique_ptr<QFileDialog>& dialog = kind == TFileDialogKind::Open ? fOpenDialog : fSaveDialog;
    if (!dialog) {
        dialog = std::make_unique<QFileDialog>(fParent);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        // Replacing a file without asking is how the program has always saved.
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        if (kind == TFileDialogKind::Open) {
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
            dialog->setFileMode(QFileDialog::ExistingFile);
        } else {
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            dialog->setFileMode(QFileDialog::AnyFile);
        }
    }
    return *dialog;
}

bool TQtFileDialogs::Execute(TFileDialogKind kind, TFileDialogState& state)
{
    QFileDialog& dialog = Dialog(kind);
    dialog.setWindowTitle(state.fTitle);
    dialog.setDefaultSuffix(state.fDefaultExt);
    const QStringList filters = NameFilters(state.fFilter);
    dialog.setNameFilters(filters);
    if (state.fFilterIndex >= 1 && state.fFilterIndex <= filters.size())
        dialog.selectNameFilter(filters[state.fFilterIndex - 1]);
    // A proposed name with a folder of its own opens there; otherwise the initial folder counts.
    const QFileInfo proposed(state.fFileName);
    if (!state.fFileName.isEmpty() && proposed.isAbsolute()) {
        dialog.setDirectory(proposed.absolutePath());
        dialog.selectFile(proposed.fileName());
    } else {
        if (!state.fInitialDir.isEmpty())
            dialog.setDirectory(state.fInitialDir);
        dialog.selectFile(state.fFileName);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    state.fFileName = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    const qsizetype picked = filters.indexOf(dialog.selectedNameFilter());
    if (picked >= 0)
        state.fFilterIndex = static_cast<int>(picked) + 1;
    return true;
}
