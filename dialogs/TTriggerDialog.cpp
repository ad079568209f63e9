/*
 * Edits trigger settings and a record limit, and lets OK be pressed only while the text fields can
 * be read. The constructor fills the controls from the caller's values, connects the text fields
 * to Check and runs it once. Check and Settings normalise the text in the same way, so the text
 * that was checked is the text handed back. The caller's settings are never changed here: Settings
 * and KeepRecords build their results from the controls when asked.
 */
#include "dialogs/TTriggerDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>
#include <limits>

namespace {
const char* const kCaption = QT_TRANSLATE_NOOP("TTriggerDialog", "トリガー");
const char* const kIntro = QT_TRANSLATE_NOOP(
    "TTriggerDialog",
    "条件はカンマで区切り、どれか一つが成り立てば成立します:\n"
    "srq  ifc  ren-dropped  rqs  warning  talk=5  listen=5/3  hex=0D0A  text=ERR  records=N  time=90s");
const char* const kStopOn = QT_TRANSLATE_NOOP("TTriggerDialog", "停止する条件 (&S):");
const char* const kAfter = QT_TRANSLATE_NOOP("TTriggerDialog", "停止までのレコード数 (&A):");
const char* const kMarkOn = QT_TRANSLATE_NOOP("TTriggerDialog", "マークする条件 (&M):");
const char* const kMaxRecords = QT_TRANSLATE_NOOP("TTriggerDialog", "最大レコード数 (&R):");
const char* const kMaxTime = QT_TRANSLATE_NOOP("TTriggerDialog", "最大時間 (&T):");
const char* const kKeep = QT_TRANSLATE_NOOP("TTriggerDialog", "メモリに残すレコード数 (&K):");
const char* const kNone = QT_TRANSLATE_NOOP("TTriggerDialog", "なし");
const char* const kAll = QT_TRANSLATE_NOOP("TTriggerDialog", "すべて");
const char* const kKeepHint = QT_TRANSLATE_NOOP(
    "TTriggerDialog", "これより古いレコードはメモリから消え、ジャーナルにだけ残ります。");
const char* const kTimeHint = QT_TRANSLATE_NOOP("TTriggerDialog", "例: 500ms, 90s, 15m, 2h (空欄: なし)");
// %1 what could not be read.
const char* const kBadCondition = QT_TRANSLATE_NOOP("TTriggerDialog", "読めない条件: %1");
const char* const kBadTime = QT_TRANSLATE_NOOP("TTriggerDialog", "時間は数字に ms, s, m, h を付けて書きます (1 年まで)。");
constexpr int kEditWidth = 320;

// Conditions as typed, without the blanks around each: "srq, ifc" is "srq,ifc".
QString Conditions(const QString& typed)
{
    // Empty parts are kept, so "srq, ,ifc" becomes "srq,,ifc" and it is left to the parser to
    // judge. A field with nothing but blanks gives an empty string, which Check takes as no
    // condition.
    QStringList parts = typed.split(u',');
    for (QString& part : parts)
        part = part.trimmed();
    return parts.join(u',');
}
} // namespace

TTriggerDialog::TTriggerDialog(const TRunTriggerSettings& settings, qint64 keepRecords, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TriggerDialog"));
    setWindowTitle(tr(kCaption));
    Edit_StopOn = new QLineEdit(settings.fStopOn, this);
    Edit_StopOn->setObjectName(QStringLiteral("Edit_StopOn"));
    Edit_StopOn->setMinimumWidth(kEditWidth);
    Spin_After = new QSpinBox(this);
    Spin_After->setObjectName(QStringLiteral("Spin_After"));
    Spin_After->setRange(0, std::numeric_limits<int>::max());
    // The setting is a qint64 but the spin box holds an int, so the value is limited to 2147483647
    // before the cast; a plain cast of 4294967296 would end up as 0.
    Spin_After->setValue(int(std::min<qint64>(settings.fAfter, std::numeric_limits<int>::max())));
    Edit_MarkOn = new QLineEdit(settings.fMarkOn, this);
    Edit_MarkOn->setObjectName(QStringLiteral("Edit_MarkOn"));
    Spin_MaxRecords = new QSpinBox(this);
    Spin_MaxRecords->setObjectName(QStringLiteral("Spin_MaxRecords"));
    Spin_MaxRecords->setRange(0, std::numeric_limits<int>::max());
    // The spin box shows this text in place of its minimum, so 0 reads as a word while value()
    // still returns 0.
    Spin_MaxRecords->setSpecialValueText(tr(kNone));
    Spin_MaxRecords->setValue(int(std::min<qint64>(settings.fMaxRecords, std::numeric_limits<int>::max())));
    Edit_MaxTime = new QLineEdit(settings.fMaxTime, this);
    Edit_MaxTime->setObjectName(QStringLiteral("Edit_MaxTime"));
    Edit_MaxTime->setPlaceholderText(tr(kTimeHint));
    Spin_Keep = new QSpinBox(this);
    Spin_Keep->setObjectName(QStringLiteral("Spin_Keep"));
    Spin_Keep->setRange(0, std::numeric_limits<int>::max());
    Spin_Keep->setSpecialValueText(tr(kAll));
    Spin_Keep->setToolTip(tr(kKeepHint));
    Spin_Keep->setValue(int(std::min<qint64>(keepRecords, std::numeric_limits<int>::max())));
    Label_Problem = new QLabel(this);
    Label_Problem->setObjectName(QStringLiteral("Label_Problem"));
    Label_Problem->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The button belongs to the button box; the pointer is kept because Check switches it on and
    // off.
    Button_OK = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(tr(kStopOn), Edit_StopOn);
    form->addRow(tr(kAfter), Spin_After);
    form->addRow(tr(kMarkOn), Edit_MarkOn);
    form->addRow(tr(kMaxRecords), Spin_MaxRecords);
    form->addRow(tr(kMaxTime), Edit_MaxTime);
    form->addRow(tr(kKeep), Spin_Keep);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr(kIntro), this));
    layout->addLayout(form);
    layout->addWidget(Label_Problem);
    layout->addWidget(buttons);

    // The spin boxes are not connected, since their ranges already confine them to 0 and above.
    for (QLineEdit* edit : {Edit_StopOn, Edit_MarkOn, Edit_MaxTime})
        connect(edit, &QLineEdit::textChanged, this, &TTriggerDialog::Check);
    // The initial texts were set before the connections existed, so this call is what judges them.
    // It must come after Label_Problem and Button_OK are created, as Check uses both.
    Check();
}

TRunTriggerSettings TTriggerDialog::Settings() const
{
    TRunTriggerSettings settings;
    settings.fStopOn = Conditions(Edit_StopOn->text());
    settings.fAfter = Spin_After->value();
    settings.fMarkOn = Conditions(Edit_MarkOn->text());
    settings.fMaxRecords = Spin_MaxRecords->value();
    settings.fMaxTime = Edit_MaxTime->text().trimmed();
    return settings;
}

qint64 TTriggerDialog::KeepRecords() const
{
    return Spin_Keep->value();
}

void TTriggerDialog::Check()
{
    // Holds the first problem found, in the order stop condition, mark condition, time; while it
    // stays empty, OK is enabled.
    QString problem;
    // The condition that cannot be read, by itself: the parser's reasons are the CLI's, in English.
    for (QLineEdit* edit : {Edit_StopOn, Edit_MarkOn}) {
        const QString text = Conditions(edit->text());
        QString error;
        if (text.isEmpty() || Trigger::Parse(text, &error))
            continue;
        // The whole text is the fallback, for a list that the parser rejects although each part
        // passes by itself.
        problem = tr(kBadCondition).arg(text);
        // Parts are parsed one at a time to find the one to name: if "foo" is unreadable,
        // "srq,foo,ifc" reports just "foo". Empty parts are skipped, as naming one would leave the
        // message blank after its colon.
        for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
            if (!Trigger::Parse(part, &error)) {
                problem = tr(kBadCondition).arg(part.trimmed());
                break;
            }
        }
        // Leaves after the first unreadable field, so a bad mark condition is reported only once
        // the stop condition can be read.
        break;
    }
    const QString time = Edit_MaxTime->text().trimmed();
    // The time is parsed only when both conditions passed, so its message never replaces theirs.
    // An empty time is accepted without parsing.
    if (problem.isEmpty() && !time.isEmpty() && !Trigger::ParseDuration(time))
        problem = tr(kBadTime);
    Label_Problem->setText(problem);
    Button_OK->setEnabled(problem.isEmpty());
}
