#include "platform/safesave.h"

#include "platform/exceptions.h"

#include <QSaveFile>

void writeFileSafely(const QString &path, QByteArrayView bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EFCreateError::cannotCreate(path);
    if (file.write(bytes.data(), bytes.size()) != bytes.size() || !file.commit())
        throw EWriteError();
}
