#pragma once
// Gives a test process a home and configuration folder of its own, set
// before QApplication exists, so nothing Qt reads or writes for the user can
// be the real user's. Construct it first thing in main().

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

class ScratchHome
{
public:
    ScratchHome()
    {
        QDir().mkpath(configHome());
        qputenv("HOME", QFile::encodeName(m_dir.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
        QStandardPaths::setTestModeEnabled(true);
    }

    QString path() const { return m_dir.path(); }
    QString configHome() const { return m_dir.filePath(QStringLiteral("config")); }

    // The folders where Qt would keep the user's settings file QtProject.conf:
    // the configuration folder, and the one Qt uses in test mode.
    QStringList qtConfigFolders() const
    {
        return {configHome(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)};
    }

    // Every file below the home, relative to it, sorted; caches left out
    // (a desktop theme, when one is loaded, keeps its own there).
    QStringList files() const
    {
        QStringList names;
        QDirIterator it(path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = QDir(path()).relativeFilePath(it.next());
            if (!name.startsWith(QStringLiteral(".cache/")))
                names.append(name);
        }
        names.sort();
        return names;
    }

private:
    QTemporaryDir m_dir;
};
