#include "platform/qt/TQtFileDialogs.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

TQtFileDialogs::TQtFileDialogs(QWidget* parent) : fParent(parent) {}

TQtFileDialogs::~TQtFileDialogs() = default;

QStringList TQtFileDialogs::NameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // "*.*" stands for every file; taken literally here it would pass over names without a dot.
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        // Qt matches the patterns in the last parentheses and, with the details hidden, shows only
        // what stands before them: the description exactly as given.
        result << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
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
        dialog->setOption(QFileDialog::HideNameFilterDetails);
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

void TQtFileDialogs::ClearFileName(QFileDialog& dialog)
{
    // selectFile() ignores an empty name, and the dialog would propose the file its last use chose
    // (one Enter would then open that file for another command). The box and the list are the
    // widgets Qt's own dialog is built from.
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->clear();
    for (auto* view : dialog.findChildren<QAbstractItemView*>())
        view->clearSelection();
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
        if (state.fFileName.isEmpty())
            ClearFileName(dialog);
        else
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
