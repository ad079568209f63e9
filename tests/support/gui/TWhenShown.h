#pragma once
// Runs `act` on the modal widget of type T as soon as it shows, so no test waits on a modal dialog
// or box. The timer belongs to `owner` and goes with it.
#include <QApplication>
#include <QObject>
#include <QTimer>
#include <functional>

template <typename T>
void WhenShown(QObject* owner, std::function<void(T&)> act)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        if (auto* widget = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            act(*widget);
        }
    });
    timer->start();
}
