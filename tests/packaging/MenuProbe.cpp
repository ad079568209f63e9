// Loaded into an installed Pelorix8 with LD_PRELOAD: once the main window is up, prints the titles
// of its menu bar and the commands of each menu with whether they are on, then closes the window.
// The program itself is the installed one, unchanged; the probe only reads what it shows.
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <cstdio>

namespace {

void Print(const char* what, const QString& text)
{
    std::printf("%s: %s\n", what, text.toUtf8().constData());
}

void Read(QMainWindow* window)
{
    for (QAction* title : window->menuBar()->actions()) {
        Print("menu", title->text());
        if (QMenu* menu = title->menu()) {
            for (QAction* command : menu->actions())
                Print("command", command->text() + QLatin1String(command->isEnabled() ? " (on)" : " (off)"));
        }
    }
    std::fflush(stdout);
    window->close();
}

void ReadWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<QMainWindow*>(widget);
        if (!window || !window->isVisible())
            continue;
        // What the program queued before its event loop (opening the file named on its command
        // line) runs first.
        QTimer::singleShot(0, window, [window] { Read(window); });
        return;
    }
    // The window is not shown yet: look again once it is.
    QTimer::singleShot(50, ReadWindow);
}

void StartProbe()
{
    QTimer::singleShot(0, ReadWindow);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartProbe)
