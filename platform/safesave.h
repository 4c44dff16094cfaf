#pragma once

#include <QByteArrayView>
#include <QString>
#include <sys/types.h>

// Gives the file at path exactly these bytes without ever losing it: the
// bytes go to a new file beside it, which replaces it only once they are
// all on disk. A symbolic link stays a link and the file at its end is
// replaced; a replaced file keeps its permission bits (and owner where the
// process may set it).
// Throws EFCreateError "Cannot create file %s" (path as given) when the file
// cannot be created or replaced: missing folder, folder or file not
// writable, a directory. Throws EWriteError "Stream write error" when the
// bytes cannot all be written (full disk). The old file is then unchanged.
void writeFileSafely(const QString &path, QByteArrayView bytes);

namespace safesave {
// Stands in for write(2) while saving, so a test can make writing fail.
// nullptr restores write(2).
using WriteFunction = ssize_t (*)(int fd, const void *data, size_t size);
void setWriteFunctionForTesting(WriteFunction write);
}
