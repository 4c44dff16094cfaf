#include "widgets/usersettings.h"

#include <QSettings>

void isolateQtUserSettings()
{
    // /dev/null is a device, never a folder: nothing below it can be created,
    // so reading finds nothing and writing fails without leaving a trace.
    const QString nowhere = QStringLiteral("/dev/null");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
}
