#pragma once
// TChannelMapDialog: which channel of a logic-analyser recording carries which GPIB line, asked when
// the channel names do not say it. The main window hands in the recording's channel names and what
// to preselect, and reads the pairs back; the dialog never touches the main window:
//
//     TChannelMapDialog dialog(file, channels, preselected, this);
//     if (dialog.exec() == QDialog::Accepted)
//         assignments = dialog.Assignments();
#include "import/TGpibChannelMap.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

class TChannelMapDialog : public QDialog {
    Q_OBJECT
public:
    // `channels`: the recording's channel names in order. `preselected`: for each line, the position
    // of its channel in `channels`, -1 for none.
    TChannelMapDialog(const QString& file, const QStringList& channels,
                      const std::array<int, kGpibLineCount>& preselected, QWidget* parent = nullptr);

    // One pair per line that has a channel, in line order.
    std::vector<TChannelAssignment> Assignments() const;

    // ---- Controls -------------------------------------------------------------------------------
    // One box per line, in line order: "(なし)" first, then the channels.
    std::array<QComboBox*, kGpibLineCount> ComboBox_Line{};
    QLabel* Label_Problem;
    QPushButton* Button_OK;

private:
    // OK only when every required line has a channel and no channel carries two lines.
    void Check();

    QStringList fChannels;
};
