#pragma once

#include <QByteArrayView>
#include <QString>
#include <sys/types.h>

// Gives the file at path exactly these bytes without ever losing it. The
// bytes go to a new file beside it, which replaces it only once they are all
// on disk, where that new file keeps everything the old one had: its only
// name, its owner, group and permission bits, in a folder the process may
// write. Otherwise (a hard-linked file, another user's file, a writable file
// in a folder that is not) the file is written in place: its new length is
// reserved on disk first, so a full disk fails before any byte changes.
// A symbolic link stays a link and the file at its end is written.
// Throws EFCreateError "Cannot create file %s" (path as given) when the file
// cannot be created or written: missing folder, file not writable, new file
// in a folder not writable, a directory, a FIFO, device or socket. Throws
// EWriteError "Stream write error" when the bytes cannot all be written
// (full disk); the old file is then unchanged, except when the disk fails
// in the middle of writing in place, after the space was reserved.
void writeFileSafely(const QString &path, QByteArrayView bytes);

namespace safesave {
// Replaces write(2) while saving, so a test can make writing fail.
// nullptr restores write(2).
using WriteFunction = ssize_t (*)(int fd, const void *data, size_t size);
void setWriteFunctionForTesting(WriteFunction write);

// Replaces posix_fallocate(3) when a file is written in place, so a
// test can make reserving the space fail (it returns an error number, 0 on
// success). nullptr restores posix_fallocate.
using ReserveFunction = int (*)(int fd, off_t offset, off_t length);
void setReserveFunctionForTesting(ReserveFunction reserve);
}
