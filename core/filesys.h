#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>

#include <limits>

// The one place that knows the host's path conventions (Linux: '/' separates
// folders; there are no drive letters). Relative paths are taken against the
// process's current directory.

// The host's folder separator, '/'.
QChar pathDelim();

// Everything up to and including the last separator; empty when there is none.
QString ExtractFilePath(const QString &path);

// Everything after the last separator.
QString ExtractFileName(const QString &path);

// Something other than a directory exists at path (symbolic links followed).
bool FileExists(const QString &path);

// What reading a file gave.
enum class FileRead {
    Done,
    Missing,    // nothing at path (or a symbolic link to nothing)
    CannotOpen, // cannot be opened, or is no regular file: a directory, FIFO, device or socket
    ReadError,  // opened, but reading it failed
    TooLarge,   // more than maxSize bytes
};

// Reads the regular file at path whole into bytes, which change only when it
// gives Done. What the name is, is decided on the opened descriptor, so a
// FIFO can neither block the opening nor a device make the read endless.
FileRead readRegularFile(const QString &path, QByteArray &bytes,
                         qint64 maxSize = std::numeric_limits<qint64>::max() - 1);

// The path's attributes can be read and mark a directory; a trailing separator is accepted.
bool DirectoryExists(const QString &path);

// Creates one directory, whose parent must exist; false when it cannot (or already exists).
bool CreateDir(const QString &path);

// The program file's own directory, ending with a separator.
QString programDirectory();

// A mounted volume, the host's counterpart of a drive.
struct Volume
{
    QString rootPath; // where it is mounted, e.g. "/" or "/media/usb"
    QString device;
    QString fsType;
    QString name; // its label; may be empty
};

bool operator==(const Volume &a, const Volume &b);

// The machine's drives, sorted by root path: the mounted volumes without
// pseudo and memory file systems, read-only snapshots (squashfs), mounts of
// single files and further mounts of an already listed device. The root "/"
// is always among them.
QList<Volume> mountedVolumes();

// The same selection from a given list of mounts.
QList<Volume> driveVolumes(const QList<Volume> &mounts);

// The volume of volumes that holds dir: the one with the longest root path
// that contains it. An empty Volume when none does.
Volume volumeOf(const QString &dir, const QList<Volume> &volumes = mountedVolumes());
