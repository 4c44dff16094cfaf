#include "platform/safesave.h"

#include "platform/exceptions.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

safesave::WriteFunction writeFunction = ::write;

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
// that part is best effort. The owner goes first: a change of owner clears
// the set-id bits.
void takeOwnerAndMode(int fd, const struct stat &old)
{
    [[maybe_unused]] const bool ownerKept =
        ::fchown(fd, old.st_uid, old.st_gid) == 0 || ::fchown(fd, uid_t(-1), old.st_gid) == 0;
    ::fchmod(fd, old.st_mode & 07777);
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

    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = dir + ".varrow-" + QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".tmp";
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        throw EFCreateError::cannotCreate(path);
    if (exists)
        takeOwnerAndMode(fd, old);

    const auto abandon = [&] {
        ::close(fd);
        ::unlink(temp.constData());
        throw EWriteError();
    };
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = writeFunction(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            abandon();
        data += written;
        left -= written;
    }
    if (::fsync(fd) != 0)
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
