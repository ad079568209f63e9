/*
 * Collects a search text, a direction and the case choice from the user and reports them without
 * searching. FindRequested carries the direction, Text and CaseSensitivity supply the rest, and
 * the outcome comes back through ShowResult into a label in the same row. The words are shown as
 * written here, with no translation step. Closing hides the bar rather than deleting it, so the
 * text and the case choice are still there at the next Open.
 */
#include "controls/TQvLogFindBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {
const QString kFindLabel = QStringLiteral("検索:");
const QString kPrevious = QStringLiteral("前へ");
const QString kNext = QStringLiteral("次へ");
const QString kCaseSensitive = QStringLiteral("大文字と小文字を区別");
const QString kClose = QStringLiteral("×");
const QString kNotFound = QStringLiteral("見つかりません");
const QString kWrappedForward = QStringLiteral("先頭から続けました");
const QString kWrappedBackward = QStringLiteral("末尾から続けました");
constexpr int kSpacing = 4;
// The text box holds at least this many characters.
constexpr int kEditChars = 16;
} // namespace

TQvLogFindBar::TQvLogFindBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FindBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kSpacing, kSpacing / 2, kSpacing, kSpacing / 2);
    layout->setSpacing(kSpacing);
    auto* label = new QLabel(kFindLabel, this);
    fEdit = new QLineEdit(this);
    fEdit->setObjectName(QStringLiteral("FindText"));
    fEdit->setClearButtonEnabled(true);
    fEdit->setMinimumWidth(fEdit->fontMetrics().horizontalAdvance(QLatin1Char('M')) * kEditChars);
    label->setBuddy(fEdit);
    fPrevious = new QToolButton(this);
    fPrevious->setText(kPrevious);
    fNext = new QToolButton(this);
    fNext->setText(kNext);
    fCase = new QCheckBox(kCaseSensitive, this);
    fResult = new QLabel(this);
    fClose = new QToolButton(this);
    fClose->setText(kClose);
    fClose->setAutoRaise(true);
    layout->addWidget(label);
    // The text box alone has a stretch factor, so it takes the width the other widgets leave.
    layout->addWidget(fEdit, 1);
    layout->addWidget(fPrevious);
    layout->addWidget(fNext);
    layout->addWidget(fCase);
    layout->addWidget(fResult);
    layout->addWidget(fClose);

    connect(fPrevious, &QToolButton::clicked, this, [this] { emit FindRequested(false); });
    connect(fNext, &QToolButton::clicked, this, [this] { emit FindRequested(true); });
    connect(fClose, &QToolButton::clicked, this, [this] {
        hide();
        emit Closed();
    });
    // A result belongs to the text it was found for, so typing clears it; setting the text from
    // code does not.
    connect(fEdit, &QLineEdit::textEdited, fResult, &QLabel::clear);
}

QString TQvLogFindBar::Text() const
{
    return fEdit->text();
}

void TQvLogFindBar::SetText(const QString& text)
{
    fEdit->setText(text);
}

Qt::CaseSensitivity TQvLogFindBar::CaseSensitivity() const
{
    return fCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

void TQvLogFindBar::SetCaseSensitive(bool on)
{
    fCase->setChecked(on);
}

void TQvLogFindBar::Open()
{
    show();
    fEdit->selectAll();
    fEdit->setFocus(Qt::ShortcutFocusReason);
}

void TQvLogFindBar::ShowResult(TResult result, bool forward)
{
    switch (result) {
    case TResult::Found:
        fResult->clear();
        break;
    case TResult::Wrapped:
        // A wrap is worded by where the search went on: forward from the top, backward from the
        // bottom.
        fResult->setText(forward ? kWrappedForward : kWrappedBackward);
        break;
    case TResult::NotFound:
        fResult->setText(kNotFound);
        break;
    }
}

QString TQvLogFindBar::ResultText() const
{
    return fResult->text();
}

void TQvLogFindBar::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shift turns the direction round: plain Enter emits true, Shift+Enter false. Returning
        // leaves the event accepted, so the key goes no further up the parents.
        emit FindRequested(!(event->modifiers() & Qt::ShiftModifier));
        return;
    case Qt::Key_Escape:
        hide();
        emit Closed();
        return;
    default:
        // The base class ignores keys it has no use for, which lets the parent widgets have them.
        QWidget::keyPressEvent(event);
    }
}
