#pragma once
// TTriggerDialog: the triggers of the window's runs, in the words of pelorix8-cli monitor's options
// (docs/triggers.md), and how many records a run keeps in memory (monitor --keep: with a trigger,
// the last records before it and those after). The window hands in its settings and reads them
// back; OK stays disabled while a field cannot be read, and the reason shows below the fields.
//
//     TTriggerDialog dialog(settings, keepRecords, this);
//     if (dialog.exec() == QDialog::Accepted)
//         settings = dialog.Settings(), keepRecords = dialog.KeepRecords();
#include "trigger/TRunTriggers.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TTriggerDialog : public QDialog {
    Q_OBJECT

public:
    // `keepRecords`: 0 keeps every record.
    TTriggerDialog(const TRunTriggerSettings& settings, qint64 keepRecords, QWidget* parent = nullptr);

    TRunTriggerSettings Settings() const;
    qint64 KeepRecords() const;

    // ---- Controls, in the order of the keyboard's focus -----------------------------------------
    QLineEdit* Edit_StopOn;
    QSpinBox* Spin_After;
    QLineEdit* Edit_MarkOn;
    QSpinBox* Spin_MaxRecords;
    QLineEdit* Edit_MaxTime;
    QSpinBox* Spin_Keep;
    QLabel* Label_Problem;
    QPushButton* Button_OK;

private:
    void Check();
};
