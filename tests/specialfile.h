#pragma once
// Names that are not regular files (a FIFO, character devices, a Unix
// socket) and a guard that turns a reader that wrongly takes one for a file
// into a failing test rather than a hanging one or a machine out of memory.

#include <QFile>
#include <QString>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

enum class Special { Fifo, Zero, Null, Socket };

struct SpecialKind {
    const char *name;
    Special kind;
};

inline constexpr SpecialKind specialKinds[] = {
    {"FIFO", Special::Fifo},
    {"/dev/zero", Special::Zero},
    {"/dev/null", Special::Null},
    {"Unix socket", Special::Socket},
};

// One row per kind, for a _data() table whose only column is "kind".
inline void addSpecialRows()
{
    QTest::addColumn<Special>("kind");
    for (const auto &[name, kind] : specialKinds)
        QTest::newRow(name) << kind;
}

// Makes one at path. A device is a node of the test's own (like /dev/zero or
// /dev/null), so that a writer that wrongly replaced it replaces nothing of
// the system's. False when it cannot be made here (a node needs root).
inline bool makeSpecialFile(Special kind, const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
    case Special::Fifo:
        return ::mkfifo(native.constData(), 0644) == 0;
    case Special::Zero:
        return ::mknod(native.constData(), S_IFCHR | 0644, makedev(1, 5)) == 0;
    case Special::Null:
        return ::mknod(native.constData(), S_IFCHR | 0644, makedev(1, 3)) == 0;
    case Special::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(native.size()) >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        // The socket's name stays in the folder after it is closed.
        const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
        ::close(fd);
        return bound;
    }
    }
    return false;
}

// The name a user would pick: the system's own device, or one made in dir.
// Only reading may be tried on it. Empty when it cannot be made here.
inline QString specialFileIn(Special kind, const QString &dir)
{
    switch (kind) {
    case Special::Zero:
        return QStringLiteral("/dev/zero");
    case Special::Null:
        return QStringLiteral("/dev/null");
    case Special::Fifo:
    case Special::Socket: {
        const QString path = dir + (kind == Special::Fifo ? QStringLiteral("/pipe") : QStringLiteral("/socket"));
        return makeSpecialFile(kind, path) ? path : QString();
    }
    }
    return {};
}

// While it lives: a reader blocked opening the FIFO is released after a few
// seconds by a writer that opens and closes the other end (it then reads an
// empty file), and the address space is capped a little above what the
// process holds, so that reading a device without end fails with
// std::bad_alloc. released() tells that something blocked.
class SpecialFileGuard
{
public:
    explicit SpecialFileGuard(const QString &fifo = {})
        : m_fifo(QFile::encodeName(fifo))
    {
        capAddressSpace();
        if (!m_fifo.isEmpty())
            m_releaser = std::thread([this] { releaseBlockedReaders(); });
    }
    ~SpecialFileGuard()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_releaser.joinable())
            m_releaser.join();
        if (m_capped)
            ::setrlimit(RLIMIT_AS, &m_limit);
    }
    SpecialFileGuard(const SpecialFileGuard &) = delete;
    SpecialFileGuard &operator=(const SpecialFileGuard &) = delete;

    bool released() const { return m_released; }

private:
    void capAddressSpace()
    {
        long pages = 0;
        if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        if (pages <= 0 || ::getrlimit(RLIMIT_AS, &m_limit) != 0)
            return;
        rlimit capped = m_limit;
        const rlim_t cap = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(2) << 30);
        if (capped.rlim_cur != RLIM_INFINITY && capped.rlim_cur <= cap)
            return;
        capped.rlim_cur = cap;
        m_capped = ::setrlimit(RLIMIT_AS, &capped) == 0;
    }

    void releaseBlockedReaders()
    {
        using namespace std::chrono_literals;
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, 3s, [this] { return m_stop; }))
            return;
        do {
            // Opening the writing end without blocking succeeds only while a
            // reader has the FIFO open.
            const int fd = ::open(m_fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                struct stat info;
                if (::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode))
                    m_released = true;
                ::close(fd);
            }
        } while (!m_wake.wait_for(lock, 50ms, [this] { return m_stop; }));
    }

    QByteArray m_fifo;
    std::thread m_releaser;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<bool> m_released = false;
    rlimit m_limit{};
    bool m_capped = false;
};
