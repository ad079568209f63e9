#pragma once
// TTriggerDialog: the triggers of the window's runs, in the words of pelorix8-cli monitor's options
// (docs/triggers.md). The window hands in its settings and reads them back; OK stays disabled while
// a field cannot be read, and the reason shows below the fields.
//
//     TTriggerDialog dialog(settings, this);
//     if (dialog.exec() == QDialog::Accepted)
//         settings = dialog.Settings();
#include "trigger/TRunTriggers.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TTriggerDialog : public QDialog {
    Q_OBJECT

public:
    explicit TTriggerDialog(const TRunTriggerSettings& settings, QWidget* parent = nullptr);

    TRunTriggerSettings Settings() const;

    // ---- Controls, in the order of the keyboard's focus -----------------------------------------
    QLineEdit* Edit_StopOn;
    QSpinBox* Spin_After;
    QLineEdit* Edit_MarkOn;
    QSpinBox* Spin_MaxRecords;
    QLineEdit* Edit_MaxTime;
    QLabel* Label_Problem;
    QPushButton* Button_OK;

private:
    void Check();
};
