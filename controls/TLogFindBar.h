#pragma once
// The find bar under a log box: the text to find, previous and next, whether letter case counts,
// and a word on how the last search went. Enter finds the next match, Shift+Enter the previous one,
// Escape closes the bar.
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

class TLogFindBar : public QWidget {
    Q_OBJECT

public:
    explicit TLogFindBar(QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);
    Qt::CaseSensitivity CaseSensitivity() const;
    void SetCaseSensitive(bool on);
    // Shows the bar with its text selected and the focus in it.
    void Open();

    enum class TResult { Found, Wrapped, NotFound };
    // Tells how the search went: nothing for a plain match, a word for the others.
    void ShowResult(TResult result, bool forward);
    QString ResultText() const;

    QLineEdit* Edit() const { return fEdit; }

signals:
    void FindRequested(bool forward);
    void Closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* fEdit;
    QToolButton* fPrevious;
    QToolButton* fNext;
    QCheckBox* fCase;
    QLabel* fResult;
    QToolButton* fClose;
};
