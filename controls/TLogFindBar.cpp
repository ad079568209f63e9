/*
 * Lets the user say what to find and in which direction, but does no searching itself. The buttons
 * and the Enter key emit FindRequested, true meaning forward; Text and CaseSensitivity then tell
 * what to look for, and ShowResult takes the outcome and words it in the bar. Closing, by button
 * or Escape, hides the bar first and then emits Closed. Open brings it back with the text it held
 * before.
 */
#include "controls/TLogFindBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {
// These hold the source texts, only marked for translation. tr() looks them up when they are
// shown, so the context named here must stay the class's own name.
const char* const kFindLabel = QT_TRANSLATE_NOOP("TLogFindBar", "検索:");
const char* const kPrevious = QT_TRANSLATE_NOOP("TLogFindBar", "前へ");
const char* const kNext = QT_TRANSLATE_NOOP("TLogFindBar", "次へ");
const char* const kCaseSensitive = QT_TRANSLATE_NOOP("TLogFindBar", "大文字と小文字を区別");
const QString kClose = QStringLiteral("×");
const char* const kNotFound = QT_TRANSLATE_NOOP("TLogFindBar", "見つかりません");
const char* const kWrappedForward = QT_TRANSLATE_NOOP("TLogFindBar", "先頭から続けました");
const char* const kWrappedBackward = QT_TRANSLATE_NOOP("TLogFindBar", "末尾から続けました");
constexpr int kSpacing = 4;
// The text box holds at least this many characters.
constexpr int kEditChars = 16;
} // namespace

TLogFindBar::TLogFindBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FindBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kSpacing, kSpacing / 2, kSpacing, kSpacing / 2);
    layout->setSpacing(kSpacing);
    auto* label = new QLabel(tr(kFindLabel), this);
    fEdit = new QLineEdit(this);
    fEdit->setObjectName(QStringLiteral("FindText"));
    fEdit->setClearButtonEnabled(true);
    fEdit->setMinimumWidth(fEdit->fontMetrics().horizontalAdvance(QLatin1Char('M')) * kEditChars);
    label->setBuddy(fEdit);
    fPrevious = new QToolButton(this);
    fPrevious->setText(tr(kPrevious));
    fNext = new QToolButton(this);
    fNext->setText(tr(kNext));
    fCase = new QCheckBox(tr(kCaseSensitive), this);
    fResult = new QLabel(this);
    fClose = new QToolButton(this);
    fClose->setText(kClose);
    fClose->setAutoRaise(true);
    layout->addWidget(label);
    layout->addWidget(fEdit, 1);
    layout->addWidget(fPrevious);
    layout->addWidget(fNext);
    layout->addWidget(fCase);
    layout->addWidget(fResult);
    layout->addWidget(fClose);

    // clicked carries the button's checked state, which the lambdas drop so that the signal's bool
    // means the direction alone.
    connect(fPrevious, &QToolButton::clicked, this, [this] { emit FindRequested(false); });
    connect(fNext, &QToolButton::clicked, this, [this] { emit FindRequested(true); });
    connect(fClose, &QToolButton::clicked, this, [this] {
        hide();
        emit Closed();
    });
    // textEdited fires for the user's typing but not for setText, so SetText leaves the last
    // result standing.
    connect(fEdit, &QLineEdit::textEdited, fResult, &QLabel::clear);
}

QString TLogFindBar::Text() const
{
    return fEdit->text();
}

void TLogFindBar::SetText(const QString& text)
{
    fEdit->setText(text);
}

Qt::CaseSensitivity TLogFindBar::CaseSensitivity() const
{
    return fCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

void TLogFindBar::SetCaseSensitive(bool on)
{
    fCase->setChecked(on);
}

void TLogFindBar::Open()
{
    show();
    // With the old text selected, the first character typed replaces it.
    fEdit->selectAll();
    fEdit->setFocus(Qt::ShortcutFocusReason);
}

void TLogFindBar::ShowResult(TResult result, bool forward)
{
    switch (result) {
    case TResult::Found:
        fResult->clear();
        break;
    case TResult::Wrapped:
        // The direction counts only here: a forward search that passed the end went on from the
        // top, a backward one from the bottom.
        fResult->setText(tr(forward ? kWrappedForward : kWrappedBackward));
        break;
    case TResult::NotFound:
        fResult->setText(tr(kNotFound));
        break;
    }
}

QString TLogFindBar::ResultText() const
{
    return fResult->text();
}

// The line edit passes Enter and Escape on to its parent, so they arrive here while the user
// types.
void TLogFindBar::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit FindRequested(!(event->modifiers() & Qt::ShiftModifier));
        return;
    case Qt::Key_Escape:
        hide();
        emit Closed();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
