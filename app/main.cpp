#include "editor/main.h"
#include "platform/guard.h"
#include "platform/usersettings.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The program takes nothing from its command line but its own path.
    isolateQtUserSettings();
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    try {
        QApplication app(argc, argv);
        application::setTitle(QStringLiteral("CV Varrow"));
        try {
            formMain = new TformMain();
            formMain->setAttribute(Qt::WA_DeleteOnClose);
            formMain->show();
            app.exec();
        } catch (const Exception &e) {
            showExceptionBox(e.message());
        }
    } catch (const Exception &) {
    }
    return 0;
}
