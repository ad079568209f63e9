/*
 * Builds a row of filter fields and turns their contents into condition strings for TBusFilter.
 * Each change of a field raises Changed, which carries no data; the conditions are fetched with
 * Conditions, which reads the fields anew and also marks or unmarks the edits. Validity is decided
 * by TBusFilter::FromConditions itself, so the bar has no syntax rules of its own to keep in step.
 * ShowCount only writes the label and raises nothing.
 */
#include "controls/TBusFilterBar.h"

#include "analysis/TBusFilter.h"
#include "analysis/TBusTable.h"
#include "analysis/TBusText.h"
#include "controls/TBusView_Texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

namespace {

// QT_TRANSLATE_NOOP only marks a text for extraction; Tr looks it up at run time. Both must name
// the same context, or the translation is not found.
const char* const kDeviceLabel = QT_TRANSLATE_NOOP("TBusFilterBar", "機器:");
const char* const kKindLabel = QT_TRANSLATE_NOOP("TBusFilterBar", "種類:");
const char* const kAnyKind = QT_TRANSLATE_NOOP("TBusFilterBar", "すべて");
const char* const kWarningsOnly = QT_TRANSLATE_NOOP("TBusFilterBar", "警告のみ");
const char* const kTextLabel = QT_TRANSLATE_NOOP("TBusFilterBar", "内容:");
const char* const kFromLabel = QT_TRANSLATE_NOOP("TBusFilterBar", "時刻:");
const char* const kToLabel = QT_TRANSLATE_NOOP("TBusFilterBar", "～");
const char* const kCount = QT_TRANSLATE_NOOP("TBusFilterBar", "%1 / %2 行");
const char* const kDeviceTip = QT_TRANSLATE_NOOP("TBusFilterBar", "トーカまたはリスナのアドレス (5、2 次アドレス付きは 5/3)");
const char* const kTimeTip =
    QT_TRANSLATE_NOOP("TBusFilterBar", "表の時刻 (14:03:07.123456 など) または秒 (2.5 など)");
const char* const kBadDevice = QT_TRANSLATE_NOOP("TBusFilterBar", "アドレスではありません (0-30、または 0-30/0-31)");
const char* const kBadTime = QT_TRANSLATE_NOOP("TBusFilterBar", "時刻ではありません (HH:MM:SS.ffffff、または 2.5 などの秒)");

// Not marked for translation: these are words of the condition syntax that FromConditions reads,
// whatever the language of the window.
const char* const kDevice = "device=";
const char* const kKind = "kind=";
const char* const kWarnings = "warnings";
const char* const kText = "text~";
const char* const kFrom = "from=";
const char* const kTo = "to=";

// A field in error: a red tint, and the reason as its tool tip.
const char* const kErrorStyle = "QLineEdit { background: #FFD8D8; }";
constexpr int kAddressChars = 6;
constexpr int kTimeChars = 16;
constexpr int kTextChars = 14;
constexpr int kSpacing = 4;

QString Tr(const char* text)
{
    return QCoreApplication::translate("TBusFilterBar", text);
}

QLineEdit* NewEdit(QWidget* parent, const char* name, int chars, const char* tip)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setClearButtonEnabled(true);
    // Measured in the widget's own font, so the minimum width follows the font size.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars);
    if (tip)
        edit->setToolTip(Tr(tip));
    // Condition replaces the tool tip with the reason for an error; this copy lets it put the
    // normal one back. A field without a tip stores an empty string.
    edit->setProperty("tip", edit->toolTip());
    return edit;
}

} // namespace

TBusFilterBar::TBusFilterBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BusFilterBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kSpacing, kSpacing / 2, kSpacing, kSpacing / 2);
    layout->setSpacing(kSpacing);
    fDevice = NewEdit(this, "BusFilterDevice", kAddressChars, kDeviceTip);
    fKind = new QComboBox(this);
    fKind->setObjectName(QStringLiteral("BusFilterKind"));
    fKind->addItem(Tr(kAnyKind));
    // Kind k lies at index k + 1, after the entry for any kind. The visible name is translated,
    // while the item data holds the word that goes into the "kind=" condition. kKinds has to
    // follow the order of TBusKind.
    for (int k = 0; k < kBusKinds; ++k)
        fKind->addItem(BusViewTexts::Tr(BusViewTexts::kKinds[k]), BusText::KindName(TBusKind(k)));
    fWarnings = new QCheckBox(Tr(kWarningsOnly), this);
    fWarnings->setObjectName(QStringLiteral("BusFilterWarnings"));
    fText = NewEdit(this, "BusFilterText", kTextChars, nullptr);
    fFrom = NewEdit(this, "BusFilterFrom", kTimeChars, kTimeTip);
    fTo = NewEdit(this, "BusFilterTo", kTimeChars, kTimeTip);
    fCount = new QLabel(this);
    fCount->setObjectName(QStringLiteral("BusFilterCount"));

    const auto labelled = [this, layout](const char* text, QWidget* field) {
        auto* label = new QLabel(Tr(text), this);
        label->setBuddy(field);
        layout->addWidget(label);
        layout->addWidget(field);
    };
    labelled(kDeviceLabel, fDevice);
    labelled(kKindLabel, fKind);
    layout->addWidget(fWarnings);
    labelled(kTextLabel, fText);
    // The other widgets keep stretch 0, so spare width goes to the text field.
    layout->setStretchFactor(fText, 1);
    labelled(kFromLabel, fFrom);
    labelled(kToLabel, fTo);
    layout->addWidget(fCount);

    // Connected once the combo box is filled, because adding its first item already moves the
    // index from -1 to 0 and would raise Changed.
    for (QLineEdit* edit : {fDevice, fText, fFrom, fTo})
        connect(edit, &QLineEdit::textChanged, this, &TBusFilterBar::Changed);
    connect(fKind, &QComboBox::currentIndexChanged, this, &TBusFilterBar::Changed);
    connect(fWarnings, &QCheckBox::toggled, this, &TBusFilterBar::Changed);
}

QString TBusFilterBar::Condition(QLineEdit* edit, const char* name, const char* problem)
{
    const QString value = edit->text().trimmed();
    // " 5 " gives "device=5"; a field holding only blanks counts as empty, not as an error.
    const QString condition = value.isEmpty() ? QString() : QLatin1String(name) + value;
    // Each condition is tried alone, so that a failure can be pinned on its own field.
    const bool bad = !condition.isEmpty() && !TBusFilter::FromConditions({condition}, nullptr);
    // Set on good values too, which removes the tint left by an earlier error.
    edit->setStyleSheet(bad ? QLatin1String(kErrorStyle) : QString());
    edit->setToolTip(bad ? Tr(problem) : edit->property("tip").toString());
    return bad ? QString() : condition;
}

QStringList TBusFilterBar::Conditions()
{
    QStringList conditions;
    const auto add = [&conditions](const QString& condition) {
        if (!condition.isEmpty())
            conditions << condition;
    };
    add(Condition(fDevice, kDevice, kBadDevice));
    // Index 0 is the entry for any kind and sets no condition. The word comes from the bar's own
    // list, so it needs no check as the typed fields do.
    if (fKind->currentIndex() > 0)
        conditions << QLatin1String(kKind) + fKind->currentData().toString();
    if (fWarnings->isChecked())
        conditions << QLatin1String(kWarnings);
    add(Condition(fText, kText, nullptr));
    add(Condition(fFrom, kFrom, kBadTime));
    add(Condition(fTo, kTo, kBadTime));
    // Device 5 with the warnings box ticked gives "device=5" and "warnings". An empty list means
    // that no field is set or that those set are in error.
    return conditions;
}

void TBusFilterBar::ShowCount(qint64 shown, qint64 total)
{
    const QLocale locale;
    fCount->setText(Tr(kCount).arg(locale.toString(shown), locale.toString(total)));
}

QString TBusFilterBar::CountText() const
{
    return fCount->text();
}
