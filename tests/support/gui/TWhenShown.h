#pragma once
// Acting on a modal dialog that the code under test opens and waits on. A test must never hang on
// such a dialog: when the expected one has not shown within the limit (another dialog showed
// instead, or none), or it is still open that long after the test acted on it (a failed check
// returned before closing it), the test fails with a message naming the dialog, and whatever modal
// dialog is showing is closed, so the code under test returns and the test ends.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace WhenShownDetail {

inline std::string Describe(const QWidget* widget)
{
    return std::string(widget->metaObject()->className()) + " \"" + widget->windowTitle().toStdString() + "\"";
}

// Closes the modal widget on top, as the user would dismiss it.
inline void CloseModal(QWidget* widget)
{
    if (auto* dialog = qobject_cast<QDialog*>(widget))
        dialog->done(QDialog::Rejected);
    else
        widget->close();
}

} // namespace WhenShownDetail

// Runs `act` on the modal widget of type T as soon as one shows. The watch belongs to `owner` and
// goes with it.
template <typename T>
void WhenShown(QObject* owner, std::function<void(T&)> act,
               std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const std::string expected = T::staticMetaObject.className();
    auto* timer = new QTimer(owner);
    timer->setInterval(5);
    auto clock = std::make_shared<QElapsedTimer>();
    auto actedOn = std::make_shared<QPointer<QWidget>>();
    auto acted = std::make_shared<bool>(false);
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget* const modal = QApplication::activeModalWidget();
        if (!*acted) {
            if (auto* widget = qobject_cast<T*>(modal)) {
                *acted = true;
                *actedOn = widget;
                clock->restart();
                act(*widget);
                return;
            }
            if (clock->elapsed() < limit.count())
                return;
            if (modal) {
                ADD_FAILURE() << "no " << expected << " showed within " << limit.count() << " ms; "
                              << WhenShownDetail::Describe(modal) << " showed instead and is closed";
                WhenShownDetail::CloseModal(modal);
            } else {
                ADD_FAILURE() << "no " << expected << " showed within " << limit.count() << " ms";
            }
            timer->stop();
            timer->deleteLater();
            return;
        }
        QWidget* const widget = actedOn->data();
        if (!widget || !widget->isVisible()) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        if (clock->elapsed() < limit.count())
            return;
        ADD_FAILURE() << WhenShownDetail::Describe(widget) << " was still open " << limit.count()
                      << " ms after the test acted on it, and is closed";
        WhenShownDetail::CloseModal(widget);
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
}
