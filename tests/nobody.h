#pragma once

#include <QFile>
#include <QString>
#include <unistd.h>

// Permission bits do not bind root. A test that runs as root takes on the
// user nobody for the span of one check, so a read-only file or folder is
// refused as it would be for the user; otherwise nothing changes.
class AsNobody
{
public:
    static constexpr uid_t id = 65534;

    AsNobody()
        : m_active(::geteuid() == 0)
    {
        if (m_active && (::setegid(id) != 0 || ::seteuid(id) != 0))
            qFatal("cannot take on the user nobody");
    }
    ~AsNobody()
    {
        if (m_active && (::seteuid(0) != 0 || ::setegid(0) != 0))
            qFatal("cannot return to root");
    }
    AsNobody(const AsNobody &) = delete;
    AsNobody &operator=(const AsNobody &) = delete;

    // Makes a fixture made by root nobody's own; a no-op for other users.
    static void own(const QString &path)
    {
        if (::geteuid() == 0 && ::chown(QFile::encodeName(path).constData(), id, id) != 0)
            qFatal("cannot give %s to nobody", qPrintable(path));
    }

private:
    bool m_active;
};
