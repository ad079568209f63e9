#include "platform/qt/TQtUiServices.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>

namespace {
const QString kBoxCaption = QStringLiteral("Pelorix8");

// Message texts use CR for their line breaks, as the adapter's messages were written; Qt breaks at LF.
QString BoxText(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}
} // namespace

TQtUiServices::TQtUiServices() : fPrevious(SetUiServices(this))
{
    fClock.start();
    qApp->installEventFilter(this);
}

TQtUiServices::~TQtUiServices()
{
    qApp->removeEventFilter(this);
    SetUiServices(fPrevious);
}

bool TQtUiServices::IsMainWindow(const QObject* object)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget && widget->isWindow() && widget->windowType() == Qt::Window;
}

bool TQtUiServices::EscapeReachesAMainWindow(const QObject* receiver)
{
    const auto* widget = qobject_cast<const QWidget*>(receiver);
    return widget && IsMainWindow(widget->window()) && !QApplication::activePopupWidget()
           && !QApplication::activeModalWidget();
}

QWidget* TQtUiServices::BoxParent()
{
    return QApplication::activeWindow();
}

void TQtUiServices::ShowMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, kBoxCaption, BoxText(text), QMessageBox::Ok, BoxParent());
    box.exec();
}

void TQtUiServices::ShowError(const QString& text)
{
    // An error box has always carried the stop sign, as the standard error box does.
    QMessageBox::critical(BoxParent(), kBoxCaption, BoxText(text), QMessageBox::Ok);
}

TYesToAll TQtUiServices::AskErrorYesToAll(const QString& text)
{
    const QMessageBox::StandardButton picked = QMessageBox::critical(
        BoxParent(), kBoxCaption, BoxText(text), QMessageBox::Yes | QMessageBox::YesToAll, QMessageBox::Yes);
    return picked == QMessageBox::YesToAll ? TYesToAll::YesToAll : TYesToAll::Yes;
}

bool TQtUiServices::AskYesNo(const QString& text)
{
    return QMessageBox::question(BoxParent(), kBoxCaption, BoxText(text), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes)
           == QMessageBox::Yes;
}

void TQtUiServices::ShowInformation(const QString& text)
{
    QMessageBox::information(BoxParent(), kBoxCaption, BoxText(text), QMessageBox::Ok);
}

void TQtUiServices::ShowSystemError(const QString& text)
{
    QMessageBox::critical(BoxParent(), kBoxCaption, BoxText(text), QMessageBox::Ok);
}

void TQtUiServices::ProcessMessages()
{
    QCoreApplication::processEvents();
}

bool TQtUiServices::EscapeHeld()
{
    return fEscapeHeld;
}

quint32 TQtUiServices::TickCount()
{
    return static_cast<quint32>(fClock.elapsed());
}

bool TQtUiServices::eventFilter(QObject* watched, QEvent* event)
{
    // A release anywhere means the key is up; auto-repeat releases say nothing. A press counts
    // whatever part of a main window it goes to (the bar of a menu just closed, a box, the window
    // itself) as long as no menu, popup or dialog is open to take it for itself; a repeated press
    // counts too, so holding the key stops a run even when its first press closed a menu.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            if (event->type() == QEvent::KeyRelease) {
                if (!key->isAutoRepeat())
                    fEscapeHeld = false;
            } else if (EscapeReachesAMainWindow(watched)) {
                fEscapeHeld = true;
            }
        }
    } else if (event->type() == QEvent::ApplicationDeactivate) {
        // A release that goes to another application never reaches us.
        fEscapeHeld = false;
    }
    return QObject::eventFilter(watched, event);
}
