#pragma once
// A small file system of a test's own, where mounting is allowed (root):
// it can be filled to the last byte or turned read-only.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class TmpfsMount
{
public:
    TmpfsMount(const QString &dir, const char *options)
        : m_dir(QFile::encodeName(dir))
        , m_mounted(::mount("tmpfs", m_dir.constData(), "tmpfs", 0, options) == 0)
    {
    }
    ~TmpfsMount()
    {
        if (m_mounted)
            ::umount2(m_dir.constData(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    bool mounted() const { return m_mounted; }
    bool makeReadOnly()
    {
        return ::mount("tmpfs", m_dir.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // Writes a file until the file system is full; true when it got there.
    bool fill()
    {
        const int fd = ::open((m_dir + "/filler").constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'f');
        ssize_t written;
        while ((written = ::write(fd, block.constData(), size_t(block.size()))) > 0) {
        }
        const bool full = written < 0 && errno == ENOSPC;
        ::close(fd);
        return full;
    }

private:
    QByteArray m_dir;
    bool m_mounted;
};
