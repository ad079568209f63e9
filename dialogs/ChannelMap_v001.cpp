/*
 * Asks which recorded channel carries which GPIB line, and lets OK through only once the choices
 * hold together. The constructor builds one combo box per line, sets it from the preselected
 * positions and runs Check; after that each change of a box runs Check again. Check and
 * Assignments both read the boxes themselves, so no second copy of the choices has to be kept in
 * step. In each box index 0 means no channel and index n means fChannels[n - 1].
 */
#include "dialogs/ChannelMap_v001.h"

#include "controls/TDialogFont.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char* const kCaption = QT_TRANSLATE_NOOP("TChannelMapDialog", "チャネルの割り当て");
const char* const kIntro = QT_TRANSLATE_NOOP("TChannelMapDialog", "%1 のチャネル名から GPIB の信号線が分かりません。\nそれぞれの信号線を記録したチャネルを選んでください。");
const char* const kNone = QT_TRANSLATE_NOOP("TChannelMapDialog", "(なし)");
const char* const kOptional = QT_TRANSLATE_NOOP("TChannelMapDialog", "%1 (省略可)");
const char* const kMissing = QT_TRANSLATE_NOOP("TChannelMapDialog", "チャネルを選んでいない信号線: %1");
const char* const kTwice = QT_TRANSLATE_NOOP("TChannelMapDialog", "チャネル %1 を二つの信号線に選んでいます");
const char* const kListSeparator = QT_TRANSLATE_NOOP("TChannelMapDialog", "、");

// Two columns: the data lines, then the management and handshake lines.
constexpr int kLinesPerColumn = 8;

} // namespace

TChannelMapDialog::TChannelMapDialog(const QString& file, const QStringList& channels,
                                     const std::array<int, kGpibLineCount>& preselected, QWidget* parent)
    : QDialog(parent), fChannels(channels)
{
    setObjectName(QStringLiteral("ChannelMap"));
    setWindowTitle(tr(kCaption));
    setFont(DialogFont());

    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(tr(kIntro).arg(QFileInfo(file).fileName()), this);
    layout->addWidget(intro);

    auto* grid = new QGridLayout;
    for (int i = 0; i < kGpibLineCount; ++i) {
        const auto line = static_cast<TGpibLine>(i);
        const QString name = GpibLineName(line);
        auto* box = new QComboBox(this);
        box->setObjectName(QStringLiteral("ComboBox_") + name);
        box->addItem(tr(kNone));
        box->addItems(channels);
        const int chosen = preselected[static_cast<size_t>(i)];
        // The "(なし)" entry shifts the channels by one: a preselected 0 becomes index 1. Both -1
        // and a position past the end of the list fall back to index 0.
        box->setCurrentIndex(chosen >= 0 && chosen < channels.size() ? chosen + 1 : 0);
        auto* label = new QLabel(GpibLineRequired(line) ? name : tr(kOptional).arg(name), this);
        label->setBuddy(box);
        const int column = 2 * (i / kLinesPerColumn);
        grid->addWidget(label, i % kLinesPerColumn, column);
        grid->addWidget(box, i % kLinesPerColumn, column + 1);
        ComboBox_Line[static_cast<size_t>(i)] = box;
        // The connection comes after setCurrentIndex because Check walks all the boxes and then
        // uses Label_Problem and Button_OK, which do not exist yet inside this loop.
        connect(box, &QComboBox::currentIndexChanged, this, [this] { Check(); });
    }
    layout->addLayout(grid);

    Label_Problem = new QLabel(this);
    Label_Problem->setObjectName(QStringLiteral("Label_Problem"));
    layout->addWidget(Label_Problem);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Button_OK = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    Check();
}

std::vector<TChannelAssignment> TChannelMapDialog::Assignments() const
{
    std::vector<TChannelAssignment> assignments;
    for (int i = 0; i < kGpibLineCount; ++i) {
        const int chosen = ComboBox_Line[static_cast<size_t>(i)]->currentIndex();
        // Index 3 stands for fChannels[2]; a line left at index 0 gets no pair.
        if (chosen > 0)
            assignments.push_back({static_cast<TGpibLine>(i), fChannels[chosen - 1]});
    }
    return assignments;
}

void TChannelMapDialog::Check()
{
    QStringList missing;
    QStringList problems;
    // Counts the lines on each channel. A channel is reported when its count reaches exactly 2, so
    // a third line on it adds no second message.
    std::vector<int> uses(static_cast<size_t>(fChannels.size()), 0);
    for (int i = 0; i < kGpibLineCount; ++i) {
        const auto line = static_cast<TGpibLine>(i);
        const int chosen = ComboBox_Line[static_cast<size_t>(i)]->currentIndex();
        if (chosen == 0) {
            // An optional line may stay without a channel and raises no problem.
            if (GpibLineRequired(line))
                missing << GpibLineName(line);
        } else if (++uses[static_cast<size_t>(chosen - 1)] == 2) {
            problems << tr(kTwice).arg(fChannels[chosen - 1]);
        }
    }
    if (!missing.isEmpty())
        problems.prepend(tr(kMissing).arg(missing.join(tr(kListSeparator))));
    Label_Problem->setText(problems.join(QLatin1Char('\n')));
    Button_OK->setEnabled(problems.isEmpty());
}
