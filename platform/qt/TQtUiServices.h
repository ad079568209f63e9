#pragma once
// The desktop's side of the UI services: Qt message boxes, the event pump, the Escape key as held
// over a main window, and a monotonic millisecond clock.
#include "platform/TUiServices.h"

#include <QElapsedTimer>
#include <QObject>
#include <atomic>

class QWidget;

class TQtUiServices final : public QObject, public TUiServices {
    Q_OBJECT
public:
    // Installs itself as the process-wide services and watches the application's key events; the
    // destructor puts the previous services back. A QApplication must exist.
    TQtUiServices();
    ~TQtUiServices() override;

    void ShowMessage(const QString& text) override;
    void ShowError(const QString& text) override;
    TYesToAll AskErrorYesToAll(const QString& text) override;
    bool AskYesNo(const QString& text) override;
    void ShowInformation(const QString& text) override;
    void ShowSystemError(const QString& text) override;
    void ProcessMessages() override;
    bool EscapeHeld() override;
    quint32 TickCount() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window the boxes belong to: the active one, so a box over a dialog stays over it.
    static QWidget* BoxParent();
    // A top-level window of its own, not a dialog, a menu or another popup.
    static bool IsMainWindow(const QObject* object);
    // `receiver` is part of a main window and no menu, popup or dialog is open.
    static bool EscapeReachesAMainWindow(const QObject* receiver);

    QElapsedTimer fClock;
    // Set on the GUI thread, read by a monitor run on its worker.
    std::atomic<bool> fEscapeHeld{false};
    TUiServices* fPrevious;
};
