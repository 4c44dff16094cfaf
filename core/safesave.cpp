#include "core/safesave.h"

#include "core/exceptions.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int reserve(int fd, off_t offset, off_t length)
{
    return ::posix_fallocate(fd, offset, length);
}

safesave::WriteFunction writeFunction = ::write;
safesave::ReserveFunction reserveFunction = reserve;

// The file a chain of symbolic links ends at (the path itself when it is no
// link); empty when the chain does not end.
QByteArray finalTarget(QByteArray path)
{
    for (int hops = 0; hops < 40; ++hops) {
        char buffer[PATH_MAX];
        const ssize_t size = ::readlink(path.constData(), buffer, sizeof buffer);
        if (size < 0)
            return path;
        QByteArray link(buffer, size);
        if (!link.startsWith('/'))
            link.prepend(path.left(path.lastIndexOf('/') + 1));
        path = link;
    }
    return {};
}

// The new file is given the old one's owner and mode. Handing a file to
// another owner needs privileges (the group alone may still be allowed), so
// keepsOwnerAndMode checks what it got. The owner goes first: a change of
// owner clears the set-id bits.
void takeOwnerAndMode(int fd, const struct stat &old)
{
    [[maybe_unused]] const bool ownerKept =
        ::fchown(fd, old.st_uid, old.st_gid) == 0 || ::fchown(fd, uid_t(-1), old.st_gid) == 0;
    ::fchmod(fd, old.st_mode & 07777);
}

// Whether the new file got what takeOwnerAndMode gave it: a file that
// could not keep its owner, group or mode must not replace the old one.
bool keepsOwnerAndMode(int fd, const struct stat &old)
{
    struct stat now;
    return ::fstat(fd, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid
        && (now.st_mode & 07777) == (old.st_mode & 07777);
}

bool writeAll(int fd, QByteArrayView bytes)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = writeFunction(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// Writes over the file itself, which keeps its inode, links, owner and
// mode. The space is reserved before the first byte changes, so that a
// full disk leaves the old bytes as they were.
void writeInPlace(const QString &path, const QByteArray &target, QByteArrayView bytes)
{
    // O_NONBLOCK: a FIFO put in the file's place must not block the open.
    const int fd = ::open(target.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw EFCreateError::cannotCreate(path);
    struct stat old;
    if (::fstat(fd, &old) != 0 || !S_ISREG(old.st_mode)) {
        ::close(fd);
        throw EFCreateError::cannotCreate(path);
    }
    const auto giveUp = [&] {
        // Reserving may have lengthened the file, also when it failed part
        // of the way: the file gets its old length back.
        struct stat now;
        [[maybe_unused]] const bool lengthKept =
            ::fstat(fd, &now) == 0 && (now.st_size == old.st_size || ::ftruncate(fd, old.st_size) == 0);
        ::close(fd);
        throw EWriteError();
    };
    const off_t length = off_t(bytes.size());
    if (length > 0 && reserveFunction(fd, 0, length) != 0)
        giveUp();
    if (!writeAll(fd, bytes))
        giveUp();
    const bool written = ::ftruncate(fd, length) == 0 && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written)
        throw EWriteError();
}

void syncDirectory(const QByteArray &dir)
{
    const int fd = ::open(dir.isEmpty() ? "." : dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void safesave::setWriteFunctionForTesting(WriteFunction write)
{
    writeFunction = write ? write : ::write;
}

void safesave::setReserveFunctionForTesting(ReserveFunction reserve)
{
    reserveFunction = reserve ? reserve : ::reserve;
}

void writeFileSafely(const QString &path, QByteArrayView bytes)
{
    const QByteArray target = finalTarget(QFile::encodeName(path));
    if (target.isEmpty() || target.endsWith('/'))
        throw EFCreateError::cannotCreate(path);
    const QByteArray dir = target.left(target.lastIndexOf('/') + 1);

    struct stat old;
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        throw EFCreateError::cannotCreate(path);
    // A file the user could not write stays refused, although replacing it
    // needs only the folder to be writable.
    if (exists && (!S_ISREG(old.st_mode) || ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0))
        throw EFCreateError::cannotCreate(path);

    // The file's other names would keep the old bytes.
    if (exists && old.st_nlink > 1)
        return writeInPlace(path, target, bytes);

    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = dir + ".varrow-" + QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".tmp";
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        // A file may be writable in a folder that is not.
        if (exists)
            return writeInPlace(path, target, bytes);
        throw EFCreateError::cannotCreate(path);
    }
    if (exists) {
        takeOwnerAndMode(fd, old);
        if (!keepsOwnerAndMode(fd, old)) {
            ::close(fd);
            ::unlink(temp.constData());
            return writeInPlace(path, target, bytes);
        }
    }

    const auto abandon = [&] {
        ::close(fd);
        ::unlink(temp.constData());
        throw EWriteError();
    };
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0)
        abandon();
    if (::close(fd) != 0) {
        ::unlink(temp.constData());
        throw EWriteError();
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        ::unlink(temp.constData());
        throw EFCreateError::cannotCreate(path);
    }
    syncDirectory(dir);
}
