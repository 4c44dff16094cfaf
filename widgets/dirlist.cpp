#include "widgets/dirlist.h"

#include "core/filesys.h"

#include "core/exceptions.h"
#include "widgets/guard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QSet>
#include <QStorageInfo>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

constexpr int itemHeight = 16;
constexpr int indentPerLevel = 8;

// Absolute form of a directory text; "." and ".." are resolved by name, as
// the user reads the path, and ".." stops at the root.
QString absoluteDir(const QString &dir)
{
    const QString full = dir.startsWith(u'/') ? dir : QDir::currentPath() + u'/' + dir;
    QStringList folders;
    for (const QString &part : full.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        if (part == u"..") {
            if (!folders.isEmpty())
                folders.removeLast();
            continue;
        }
        folders << part;
    }
    return u'/' + folders.join(u'/');
}

QString childPath(const QString &dir, const QString &name)
{
    return dir == u"/" ? u'/' + name : dir + u'/' + name;
}

void changeProcessDirectory(const QString &dir)
{
    // A NUL would cut the name short at the system call and enter another directory.
    if (dir.contains(QChar::Null))
        throw EInOutError::fromErrno(EINVAL);
    if (::chdir(QFile::encodeName(dir).constData()) != 0)
        throw EInOutError::fromErrno(errno);
}

// Sub-directories, hidden ones included, without regard to case; names that
// differ only in case keep a fixed order.
QStringList subDirectories(const QString &dir)
{
    QStringList names = QDir(dir).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

class IndentDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem indented(option);
        indented.rect.setLeft(option.rect.left() + indent(index));
        QStyledItemDelegate::paint(painter, indented, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        return {size.width() + indent(index), itemHeight};
    }

private:
    static int indent(const QModelIndex &index)
    {
        return indentPerLevel * index.data(TDirectoryListBox::LevelRole).toInt();
    }
};

bool holds(const QString &root, const QString &dir)
{
    return root == u"/" || dir == root || dir.startsWith(root + u'/');
}

// Volume root to the last directory a list stood on there. The process has
// one current directory, not one per drive; this keeps the rest for the run.
QHash<QString, QString> &lastDirectories()
{
    static QHash<QString, QString> directories;
    return directories;
}

bool sameDirectory(const QString &a, const QString &b)
{
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

}

TDirectoryListBox::TDirectoryListBox(QWidget *parent)
    : QListWidget(parent)
{
    setItemDelegate(new IndentDelegate(this));
    setIconSize(QSize(itemHeight, itemHeight));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { guard([&] { entryDoubleClicked(item); }); });

    const QString current = QDir::currentPath();
    m_dir = current.isEmpty() ? QStringLiteral("/") : absoluteDir(current);
    rebuild();
}

void TDirectoryListBox::setDirectory(const QString &dir)
{
    if (dir.isEmpty())
        return;
    const QString target = absoluteDir(dir);
    if (target == m_dir)
        return;
    changeProcessDirectory(target);
    m_dir = target;
    rebuild();
    updateLabel();
    emit directoryChanged(m_dir);
}

void TDirectoryListBox::setDirLabel(QLabel *label)
{
    m_label = label;
    updateLabel();
}

void TDirectoryListBox::entryDoubleClicked(QListWidgetItem *item)
{
    setDirectory(item->data(PathRole).toString());
}

void TDirectoryListBox::rebuild()
{
    clear();
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    auto add = [this](const QString &text, const QString &path, int level, const QIcon &icon) {
        auto *item = new QListWidgetItem(icon, text, this);
        item->setData(PathRole, path);
        item->setData(LevelRole, level);
        return item;
    };

    const QStringList folders = m_dir.split(u'/', Qt::SkipEmptyParts);
    QListWidgetItem *current = add(QStringLiteral("/"), QStringLiteral("/"), 0, folders.isEmpty() ? open : closed);
    QString path = QStringLiteral("/");
    for (int i = 0; i < folders.size(); ++i) {
        path = childPath(path, folders[i]);
        current = add(folders[i], path, i + 1, i == folders.size() - 1 ? open : closed);
    }
    for (const QString &name : subDirectories(m_dir))
        add(name, childPath(m_dir, name), folders.size() + 1, closed);
    setCurrentItem(current);
}

void TDirectoryListBox::updateLabel()
{
    if (m_label)
        m_label->setText(minimizePath(m_dir, m_label->fontMetrics(), m_label->width()));
}

TDriveComboBox::TDriveComboBox(QWidget *parent)
    : QComboBox(parent)
{
    for (const Volume &v : mountedVolumes()) {
        const QString text = v.name.isEmpty() ? v.rootPath : QStringLiteral("%1 [%2]").arg(v.rootPath, v.name);
        addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), text, v.rootPath);
    }
    connect(this, &QComboBox::activated, this, [this](int index) { guard([&] { volumeChosen(index); }); });
}

void TDriveComboBox::setDirList(TDirectoryListBox *list)
{
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    if (m_list) {
        connect(m_list, &TDirectoryListBox::directoryChanged, this,
                [this](const QString &dir) { guard([&] { selectVolumeOf(dir); }); });
        selectVolumeOf(m_list->Directory());
    }
}

QString TDriveComboBox::volumeDirectory(int index) const
{
    QString current = QDir::currentPath();
    // getcwd() names the real directory; keep the list's name for it (a
    // symbolic link on the way), so choosing its volume again moves nothing.
    if (m_list && sameDirectory(current, m_list->Directory()))
        current = m_list->Directory();
    if (!current.isEmpty() && volumeIndexOf(current) == index)
        return current;
    const QString root = itemData(index, RootRole).toString();
    return lastDirectories().value(root, root);
}

int TDriveComboBox::volumeIndexOf(const QString &dir) const
{
    int best = -1;
    for (int i = 0; i < count(); ++i) {
        const QString root = itemData(i, RootRole).toString();
        if (holds(root, dir) && (best < 0 || root.size() > itemData(best, RootRole).toString().size()))
            best = i;
    }
    return best;
}

void TDriveComboBox::selectVolumeOf(const QString &dir)
{
    const int index = volumeIndexOf(dir);
    setCurrentIndex(index);
    if (index >= 0)
        lastDirectories().insert(itemData(index, RootRole).toString(), dir);
}

void TDriveComboBox::volumeChosen(int index)
{
    if (!m_list)
        return;
    const QString target = volumeDirectory(index);
    // Forgotten until the move succeeds: a remembered directory that has
    // gone fails once, and the next choice starts at the root.
    lastDirectories().remove(itemData(index, RootRole).toString());
    // Back on the list's own volume first: if the move fails, that is what stays shown.
    selectVolumeOf(m_list->Directory());
    m_list->setDirectory(target);
}

QString minimizePath(const QString &path, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    const QStringList folders = path.split(u'/', Qt::SkipEmptyParts);
    QString shortened = path;
    for (int kept = folders.size() - 1; kept >= 1; --kept) {
        shortened = QStringLiteral("/.../") + folders.mid(folders.size() - kept).join(u'/');
        if (metrics.horizontalAdvance(shortened) <= width)
            break;
    }
    return shortened;
}
