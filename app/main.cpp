#include "editor/main.h"
#include "widgets/guard.h"
#include "widgets/paintthread.h"
#include "widgets/usersettings.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Qt's own user settings file is shared by every Qt program; the editor
    // keeps nothing there.
    isolateQtUserSettings();
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    // Painting never waits for a thread that a shortage of memory keeps from starting.
    startPaintThread();
    application::setTitle(QStringLiteral("CV Varrow"));
    // The program takes nothing from its command line but its own path.
    try {
        formMain = new TformMain();
        formMain->setAttribute(Qt::WA_DeleteOnClose);
        formMain->show();
        app.exec();
    } catch (...) {
        reportException(std::current_exception());
    }
    return 0;
}
