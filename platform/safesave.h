#pragma once

#include <QByteArrayView>
#include <QString>

// Replaces the file at path with bytes, or leaves it as it was.
// Throws EFCreateError or EWriteError (platform/exceptions.h).
void writeFileSafely(const QString &path, QByteArrayView bytes);
