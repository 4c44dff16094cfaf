#include "core/filesys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The bytes the system calls take; none for a text holding NUL, which no
// path can hold and which would otherwise cut it short.
std::optional<QByteArray> nativePath(const QString &path)
{
    if (path.contains(QChar(0)))
        return std::nullopt;
    return QFile::encodeName(path);
}

std::optional<mode_t> modeOf(const QString &path)
{
    const auto native = nativePath(path);
    struct stat info;
    if (!native || ::stat(native->constData(), &info) != 0)
        return std::nullopt;
    return info.st_mode;
}

// Kernel interfaces, memory file systems, union layers and snap images:
// nothing a user would pick as a drive.
bool isPseudoFileSystem(const QString &fsType)
{
    static const QStringList types = {
        QStringLiteral("autofs"), QStringLiteral("aufs"), QStringLiteral("binfmt_misc"),
        QStringLiteral("bpf"), QStringLiteral("cgroup"), QStringLiteral("cgroup2"),
        QStringLiteral("configfs"), QStringLiteral("debugfs"), QStringLiteral("devpts"),
        QStringLiteral("devtmpfs"), QStringLiteral("efivarfs"), QStringLiteral("fusectl"),
        QStringLiteral("fuse.gvfsd-fuse"), QStringLiteral("fuse.lxcfs"), QStringLiteral("fuse.portal"),
        QStringLiteral("fuse.snapfuse"), QStringLiteral("hugetlbfs"), QStringLiteral("mqueue"),
        QStringLiteral("nfsd"), QStringLiteral("nsfs"), QStringLiteral("overlay"),
        QStringLiteral("proc"), QStringLiteral("pstore"), QStringLiteral("ramfs"),
        QStringLiteral("rootfs"), QStringLiteral("rpc_pipefs"), QStringLiteral("securityfs"),
        QStringLiteral("selinuxfs"), QStringLiteral("squashfs"), QStringLiteral("sysfs"),
        QStringLiteral("tmpfs"), QStringLiteral("tracefs"),
    };
    return types.contains(fsType);
}

Volume volumeFrom(const QStorageInfo &info)
{
    return {info.rootPath(), QFile::decodeName(info.device()), QString::fromLatin1(info.fileSystemType()), info.name()};
}

bool holds(const QString &rootPath, const QString &path)
{
    if (rootPath == QStringLiteral("/"))
        return path.startsWith(u'/');
    return path == rootPath || path.startsWith(rootPath + u'/');
}

}

QChar pathDelim()
{
    return u'/';
}

QString ExtractFilePath(const QString &path)
{
    return path.left(path.lastIndexOf(pathDelim()) + 1);
}

QString ExtractFileName(const QString &path)
{
    return path.mid(path.lastIndexOf(pathDelim()) + 1);
}

bool FileExists(const QString &path)
{
    const auto mode = modeOf(path);
    return mode && !S_ISDIR(*mode);
}

FileRead readRegularFile(const QString &path, QByteArray &bytes, qint64 maxSize)
{
    const auto native = nativePath(path);
    if (!native)
        return FileRead::CannotOpen;
    // Without O_NONBLOCK, opening a FIFO waits for a writer; O_NOCTTY keeps a
    // terminal from becoming the program's own.
    const int fd = ::open(native->constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? FileRead::Missing : FileRead::CannotOpen;
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return FileRead::CannotOpen;
    if (info.st_size > maxSize)
        return FileRead::TooLarge;

    // The size is where the buffer starts: the file may change while it is
    // read, and the kernel's files tell 0. One byte more sees the end.
    QByteArray data(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        if (used == data.size()) {
            if (used > maxSize)
                return FileRead::TooLarge;
            data.resize(qsizetype(std::min<qint64>(maxSize + 1, qint64(used) + std::max<qsizetype>(used, 4096))));
        }
        const ssize_t got = ::read(fd, data.data() + used, size_t(data.size() - used));
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return FileRead::ReadError;
        }
        used += got;
    }
    if (used > maxSize)
        return FileRead::TooLarge;
    data.truncate(used);
    bytes = std::move(data);
    return FileRead::Done;
}

bool DirectoryExists(const QString &path)
{
    const auto mode = modeOf(path);
    return mode && S_ISDIR(*mode);
}

bool CreateDir(const QString &path)
{
    const auto native = nativePath(path);
    return native && ::mkdir(native->constData(), 0777) == 0;
}

QString programDirectory()
{
    return ExtractFilePath(QCoreApplication::applicationFilePath());
}

bool operator==(const Volume &a, const Volume &b)
{
    return a.rootPath == b.rootPath && a.device == b.device && a.fsType == b.fsType && a.name == b.name;
}

QList<Volume> driveVolumes(const QList<Volume> &mounts)
{
    // A later mount on the same place hides the earlier one.
    QList<Volume> visible;
    for (const Volume &mount : mounts) {
        visible.removeIf([&](const Volume &v) { return v.rootPath == mount.rootPath; });
        visible.append(mount);
    }

    // The root stays whatever it is (in containers often an overlay).
    QList<Volume> drives;
    for (const Volume &v : visible) {
        if (v.rootPath == QStringLiteral("/")
            || (!isPseudoFileSystem(v.fsType) && QFileInfo(v.rootPath).isDir()))
            drives.append(v);
    }
    std::sort(drives.begin(), drives.end(),
              [](const Volume &a, const Volume &b) { return a.rootPath < b.rootPath; });

    // Bind mounts and subvolumes repeat a device; its shortest root path
    // stands for it, so the root always stays.
    QList<Volume> unique;
    for (const Volume &v : drives) {
        const bool repeated = !v.device.isEmpty() && std::any_of(unique.cbegin(), unique.cend(), [&](const Volume &u) {
            return u.device == v.device;
        });
        if (!repeated)
            unique.append(v);
    }
    return unique;
}

QList<Volume> mountedVolumes()
{
    QList<Volume> mounts;
    for (const QStorageInfo &info : QStorageInfo::mountedVolumes())
        mounts.append(volumeFrom(info));
    QList<Volume> drives = driveVolumes(mounts);
    if (drives.isEmpty() || drives.front().rootPath != QStringLiteral("/"))
        drives.prepend(volumeFrom(QStorageInfo::root()));
    return drives;
}

Volume volumeOf(const QString &dir, const QList<Volume> &volumes)
{
    QString path = QFileInfo(dir).canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(QDir::current().absoluteFilePath(dir));
    Volume best;
    for (const Volume &v : volumes) {
        if (holds(v.rootPath, path) && v.rootPath.size() > best.rootPath.size())
            best = v;
    }
    return best;
}
