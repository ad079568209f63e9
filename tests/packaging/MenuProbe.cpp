// Loaded into an installed Pelorix8 with LD_PRELOAD: once the main window is up, prints the titles
// of its menu bar, the commands of each menu and the first line of its log box, then closes the
// window. The program itself is the installed one, unchanged; the probe only reads what it shows.
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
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
                Print("command", command->text());
        }
    }
    if (auto* log = window->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")))
        Print("log", log->toPlainText().section(QLatin1Char('\n'), 0, 0));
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
