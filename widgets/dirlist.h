#pragma once

#include <QComboBox>
#include <QListWidget>

class QFontMetrics;
class QLabel;

// The directory list: the root, each folder down to the current directory,
// the current directory (an open folder), then its sub-directories. A single
// click highlights; a double click enters. Entering a directory makes it the
// process's current directory as well.
class TDirectoryListBox : public QListWidget
{
    Q_OBJECT
public:
    // Entries carry their full path under this role.
    static constexpr int PathRole = Qt::UserRole;
    // Depth below the root (0 for the root), for the indentation.
    static constexpr int LevelRole = Qt::UserRole + 1;

    explicit TDirectoryListBox(QWidget *parent = nullptr);

    // Full path, no trailing separator except for the root "/".
    QString Directory() const { return m_dir; }

    // Empty text or the directory already shown: nothing happens. Otherwise
    // a relative text is taken against the process's current directory, the
    // process moves there, the list is rebuilt and the label rewritten.
    // Throws EInOutError with the system's error text when it cannot be
    // entered; the list then stays where it was.
    void setDirectory(const QString &dir);

    // The label that shows the directory, shortened to the label's width.
    void setDirLabel(QLabel *label);
    QLabel *dirLabel() const { return m_label; }

signals:
    void directoryChanged(const QString &dir);

private:
    void entryDoubleClicked(QListWidgetItem *item);
    void rebuild();
    void updateLabel();

    QString m_dir;
    QLabel *m_label = nullptr;
};

// The volume chooser: the machine's mounted volumes, the one holding the
// linked list's directory selected. Choosing one, the selected one too,
// moves the list to that volume's current directory (volumeDirectory()).
class TDriveComboBox : public QComboBox
{
    Q_OBJECT
public:
    // Entries carry their volume's root path under this role.
    static constexpr int RootRole = Qt::UserRole;

    explicit TDriveComboBox(QWidget *parent = nullptr);

    void setDirList(TDirectoryListBox *list);
    TDirectoryListBox *dirList() const { return m_list; }

    // The host's counterpart of a drive's current directory. For the volume
    // that holds the process's current directory it is that directory (named
    // as the list names it while the process is still there); for another
    // volume, the last directory a list stood on there during this run, or
    // the volume's root.
    QString volumeDirectory(int index) const;

private:
    int volumeIndexOf(const QString &dir) const;
    void selectVolumeOf(const QString &dir);
    void volumeChosen(int index);

    TDirectoryListBox *m_list = nullptr;
};

// The path shortened to fit `width` pixels: leading folders give way, whole,
// to "..." ("/.../deep/folder"); the last folder is always kept whole, even
// when it alone is too wide.
QString minimizePath(const QString &path, const QFontMetrics &metrics, int width);
