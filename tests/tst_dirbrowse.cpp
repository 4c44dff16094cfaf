#include "modal.h"

#include "core/exceptions.h"
#include "dialogs/dirBrowse.h"
#include "dialogs/entertext.h"
#include "widgets/dirlist.h"
#include "widgets/guard.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// Expected error texts come from the C library, so they follow the system's wording instead of
// being fixed here.
QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QStringList entryTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Searches by stored path, since a display name can occur both as a parent folder and as an entry
// below it. Returns null when the path is not listed.
QListWidgetItem *entryFor(const QListWidget *list, const QString &path)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(TDirectoryListBox::PathRole).toString() == path)
            return list->item(i);
    return nullptr;
}

// Sends a click and then, for twice, a double-click event at the same spot. The item is used only
// before the first click, because entering a folder refills the list and the pointer may no longer
// hold. Returns false if the path has no entry.
bool clickEntry(TDirectoryListBox *list, const QString &path, bool twice)
{
    QListWidgetItem *item = entryFor(list, path);
    if (!item)
        return false;
    // A row outside the viewport has no spot there that could be clicked, so it is scrolled into
    // view before the position is taken.
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    if (twice)
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    return true;
}

QString cwd()
{
    return QDir::currentPath();
}

// Chooses a volume as the user does: opens the drop-down list, moves to the
// entry (the selected one, if so) and presses Enter.
bool chooseVolume(QComboBox *drives, int index)
{
    drives->showPopup();
    QAbstractItemView *view = drives->view();
    if (!view->isVisible())
        return false;
    view->setCurrentIndex(drives->model()->index(index, 0));
    QTest::keyClick(view, Qt::Key_Return);
    return !view->isVisible();
}

}

class TestDirBrowse : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void window();
    void tabOrder();
    void startsOnProcessDirectory();
    void entries();
    void entriesAtRoot();
    void clickHighlightsDoubleClickEnters();
    void setDirectory_data();
    void setDirectory();
    void emptyOrSameDirectoryDoesNothing_data();
    void emptyOrSameDirectoryDoesNothing();
    void cannotEnter_data();
    void cannotEnter();
    void doubleClickOnVanishedDirectory();
    void volumes();
    void rechoosingSelectedVolume_data();
    void rechoosingSelectedVolume();
    void choosingAnotherVolume();
    void choosingAnotherMountedVolume();
    void volumeThatCannotBeEntered();
    void rememberedDirectoryGone();
    void minimizePath_data();
    void minimizePath();
    void labelShortensLongPath();
    void newDir_data();
    void newDir();
    void newDirPromptAtRoot();
    void boxesStandAboveBrowser_data();
    void boxesStandAboveBrowser();
    void okAndCancel_data();
    void okAndCancel();

private:
    QString path(const QString &relative) const { return m_base + u'/' + relative; }

    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_base;
    QString m_savedCwd;
};

void TestDirBrowse::initTestCase()
{
    // Test mode keeps the writable locations of QStandardPaths away from the user's own.
    QStandardPaths::setTestModeEnabled(true);
    application::setTitle(QStringLiteral("CV Varrow"));
}

void TestDirBrowse::init()
{
    // Taken before the move into the tree, so cleanup can bring the process back.
    m_savedCwd = cwd();
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    // The system reports the process directory with symbolic links resolved; if the temporary
    // folder were reached through a link, unresolved paths would not compare equal.
    m_base = QFileInfo(m_tmp->path()).canonicalFilePath();
    QDir base(m_base);
    // Covers mixed case for sorting, a nested folder to descend into and a hidden one that must
    // still be listed.
    for (const char *dir : {"alpha", "Beta", "gamma/deep", ".hidden", "delta"})
        QVERIFY(base.mkpath(QString::fromLatin1(dir)));
    // A plain file, which must stay out of the list and which gives the "not a directory" errors.
    QFile file(path(QStringLiteral("file.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QDir::setCurrent(m_base));
}

void TestDirBrowse::cleanup()
{
    modal::closeAll();
    // The process leaves the tree before it is deleted, so the next init does not start from a
    // folder that is gone.
    QDir::setCurrent(m_savedCwd);
    m_tmp.reset();
    // The global form pointers must be null again once the test's own dialogs have been destroyed,
    // otherwise the next test would inherit one.
    QVERIFY(formDirBrowse == nullptr);
    QVERIFY(formEnterText == nullptr);
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
}

void TestDirBrowse::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");

    QTest::newRow("lblDir") << "lblDir" << QRect(8, 8, 405, 13) << QString() << QString();
    QTest::newRow("listDir") << "listDir" << QRect(8, 32, 305, 217) << QString() << QString();
    QTest::newRow("listDrives") << "listDrives" << QRect(8, 252, 305, 19) << QString() << QString();
    QTest::newRow("btnNewDir") << "btnNewDir" << QRect(320, 36, 89, 25) << "New Dir" << "Create A New Directory";
    QTest::newRow("btnNewRoot") << "btnNewRoot" << QRect(320, 108, 89, 25) << "New Root"
                                << "Create a New NAXT Root Structure";
    QTest::newRow("btnOk") << "btnOk" << QRect(320, 208, 89, 25) << "OK" << QString();
    QTest::newRow("btnCancel") << "btnCancel" << QRect(320, 248, 89, 25) << "Cancel" << QString();
}

void TestDirBrowse::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    QFETCH(QString, hint);

    TformDirBrowse browser(nullptr);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    auto *w = browser.findChild<QWidget *>(name);
    QVERIFY(w);
    QCOMPARE(w->geometry(), place);
    QCOMPARE(w->toolTip(), hint);
    // The text is compared for push buttons alone, so the rows for the label and the two lists
    // leave it empty.
    if (auto *button = qobject_cast<QPushButton *>(w))
        QCOMPARE(button->text(), text);
}

void TestDirBrowse::window()
{
    TformDirBrowse browser(nullptr);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    QCOMPARE(browser.windowTitle(), QStringLiteral("Select Directory"));
    QCOMPARE(browser.size(), QSize(418, 280));
    QCOMPARE(browser.minimumSize(), browser.maximumSize());
    const Qt::WindowFlags flags = browser.windowFlags();
    QVERIFY(flags & Qt::WindowStaysOnTopHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(browser.btnOk->isDefault());
    QVERIFY(!browser.btnNewDir->icon().isNull());
    // isHidden reports the widget's own hidden state, whether or not the window is shown;
    // isVisible then confirms it on the exposed window.
    QVERIFY(browser.btnNewRoot->isHidden());
    QVERIFY(!browser.btnNewRoot->isVisible());
    QVERIFY(!browser.lblDir->hasScaledContents());
    QCOMPARE(browser.lblDir->width(), 405);
}

void TestDirBrowse::tabOrder()
{
    TformDirBrowse browser(nullptr);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    // Key events go to the focus widget, which exists only while a window of the application is
    // active.
    QApplication::setActiveWindow(&browser);
    browser.listDir->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), browser.listDir);
    // btnNewRoot is in the chain but hidden, so Tab passes over it.
    const QList<QWidget *> chain{browser.listDrives, browser.btnNewDir, browser.btnOk, browser.btnCancel,
                                 browser.listDir};
    // Each press goes to whichever widget has focus by then; the fifth must wrap round to listDir,
    // where the chain began.
    for (QWidget *next : chain) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void TestDirBrowse::startsOnProcessDirectory()
{
    QVERIFY(QDir::setCurrent(path(QStringLiteral("gamma"))));
    TformDirBrowse browser(nullptr);
    QCOMPARE(browser.listDir->Directory(), path(QStringLiteral("gamma")));
    QCOMPARE(browser.lblDir->text(), path(QStringLiteral("gamma")));
    QCOMPARE(browser.listDrives->currentData().toString(), QStringLiteral("/"));
}

// The expected list is the root, then one row per folder of the base path, then the base's
// subfolders sorted without regard to case, with Beta ahead of beta. file.txt is absent because
// only folders are listed.
void TestDirBrowse::entries()
{
    QVERIFY(QDir(m_base).mkdir(QStringLiteral("beta")));
    TDirectoryListBox list;
    QStringList expected{QStringLiteral("/")};
    const QStringList folders = m_base.split(u'/', Qt::SkipEmptyParts);
    expected << folders;
    expected << QStringList{".hidden", "alpha", "Beta", "beta", "delta", "gamma"};
    QCOMPARE(entryTexts(&list), expected);

    // For a base of /tmp/x, row 0 is "/", row 1 is /tmp at level 1, row 2 is /tmp/x at level 2,
    // and the subfolders from row 3 on are at level 3.
    QString expectedPath = QStringLiteral("/");
    for (int i = 0; i < list.count(); ++i) {
        QListWidgetItem *item = list.item(i);
        const int level = item->data(TDirectoryListBox::LevelRole).toInt();
        if (i > 0 && i <= folders.size()) {
            // Row 1 starts from an empty string, since appending to "/" would give "//tmp".
            expectedPath = (i == 1 ? QString() : expectedPath) + u'/' + folders[i - 1];
            QCOMPARE(level, i);
        } else if (i > folders.size()) {
            expectedPath = m_base + u'/' + item->text();
            QCOMPARE(level, folders.size() + 1);
        }
        QCOMPARE(item->data(TDirectoryListBox::PathRole).toString(), expectedPath);
    }
    QCOMPARE(list.currentItem()->data(TDirectoryListBox::PathRole).toString(), m_base);
}

void TestDirBrowse::entriesAtRoot()
{
    TDirectoryListBox list;
    list.setDirectory(QStringLiteral("/"));
    QCOMPARE(list.Directory(), QStringLiteral("/"));
    QCOMPARE(cwd(), QStringLiteral("/"));
    QCOMPARE(list.item(0)->text(), QStringLiteral("/"));
    QCOMPARE(list.currentRow(), 0);
    const QStringList texts = entryTexts(&list).mid(1);
    QVERIFY(texts.contains(QStringLiteral("tmp")) || texts.contains(QStringLiteral("usr")));
    QVERIFY(!texts.contains(QStringLiteral(".")) && !texts.contains(QStringLiteral("..")));
    // Compares two truths, so a system without /usr passes as long as the list lacks it as well.
    QCOMPARE(entryFor(&list, QStringLiteral("/usr")) != nullptr, QFileInfo(QStringLiteral("/usr")).isDir());
}

void TestDirBrowse::clickHighlightsDoubleClickEnters()
{
    TformDirBrowse browser(nullptr);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    TDirectoryListBox *list = browser.listDir;

    // A single click moves the highlight and nothing else: both the list's directory and the
    // process directory stay at the base.
    QVERIFY(clickEntry(list, path(QStringLiteral("alpha")), false));
    QCOMPARE(list->currentItem()->text(), QStringLiteral("alpha"));
    QCOMPARE(list->Directory(), m_base);
    QCOMPARE(cwd(), m_base);

    QVERIFY(clickEntry(list, path(QStringLiteral("gamma")), true));
    QCOMPARE(list->Directory(), path(QStringLiteral("gamma")));
    QCOMPARE(cwd(), path(QStringLiteral("gamma")));
    QCOMPARE(browser.lblDir->text(), path(QStringLiteral("gamma")));
    QCOMPARE(entryTexts(list).last(), QStringLiteral("deep"));

    QVERIFY(clickEntry(list, path(QStringLiteral("gamma/deep")), true));
    QCOMPARE(list->Directory(), path(QStringLiteral("gamma/deep")));
    QCOMPARE(cwd(), path(QStringLiteral("gamma/deep")));
    // deep is still last, this time as the current folder itself with no subfolders below it.
    QCOMPARE(entryTexts(list).last(), QStringLiteral("deep"));

    // Up again through a folder on the way down.
    QVERIFY(clickEntry(list, m_base, true));
    QCOMPARE(list->Directory(), m_base);
    QCOMPARE(cwd(), m_base);
    QCOMPARE(browser.lblDir->text(), m_base);
}

// The @ stands for the base path, which is known only at run time; expected is relative to the
// base.
void TestDirBrowse::setDirectory_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("relative") << "gamma/deep" << "gamma/deep";
    // Resolves as gamma, gamma/deep, back to gamma, back to the base, then alpha.
    QTest::newRow("relative with dots") << "gamma/./deep/../../alpha" << "alpha";
    QTest::newRow("trailing separator") << "delta/" << "delta";
    QTest::newRow("doubled separators") << "gamma//deep" << "gamma/deep";
    // Two blanks are a valid folder name and must not be trimmed to an empty text, which would do
    // nothing.
    QTest::newRow("blank-named folder") << "  " << "  ";
    QTest::newRow("absolute") << "@/Beta" << "Beta";
}

void TestDirBrowse::setDirectory()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QVERIFY(QDir(m_base).mkdir(QStringLiteral("  ")));
    text.replace(u'@', m_base);

    TformDirBrowse browser(nullptr);
    QSignalSpy changed(browser.listDir, &TDirectoryListBox::directoryChanged);
    browser.listDir->setDirectory(text);
    QCOMPARE(browser.listDir->Directory(), path(expected));
    QCOMPARE(cwd(), path(expected));
    QCOMPARE(browser.lblDir->text(), path(expected));
    QCOMPARE(changed.count(), 1);
}

void TestDirBrowse::emptyOrSameDirectoryDoesNothing_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("same") << "@";
    QTest::newRow("same with trailing separator") << "@/";
    QTest::newRow("same through dots") << "@/alpha/..";
}

void TestDirBrowse::emptyOrSameDirectoryDoesNothing()
{
    QFETCH(QString, text);
    text.replace(u'@', m_base);

    TformDirBrowse browser(nullptr);
    TDirectoryListBox *list = browser.listDir;
    // A refill would put the highlight back on the base folder, so a highlight left on alpha shows
    // that the list was not rebuilt.
    list->setCurrentItem(entryFor(list, path(QStringLiteral("alpha"))));
    // Moved elsewhere behind the list's back: doing nothing means not moving back.
    QVERIFY(QDir::setCurrent(path(QStringLiteral("delta"))));
    list->setDirectory(text);
    QCOMPARE(list->Directory(), m_base);
    QCOMPARE(cwd(), path(QStringLiteral("delta")));
    QCOMPARE(list->currentItem()->text(), QStringLiteral("alpha"));
}

void TestDirBrowse::cannotEnter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("error");

    QTest::newRow("missing") << "missing" << ENOENT;
    QTest::newRow("missing absolute") << "@/missing/deeper" << ENOENT;
    QTest::newRow("a file") << "file.txt" << ENOTDIR;
    QTest::newRow("under a file") << "file.txt/sub" << ENOTDIR;
    // 300 characters exceed the usual limit of 255 bytes for a single name.
    QTest::newRow("name too long") << QString(300, u'x') << ENAMETOOLONG;
    // Handed on as a C string, the name would end at the NUL and enter alpha, which exists; the
    // whole text has to be refused.
    QTest::newRow("embedded NUL") << QStringLiteral("alpha") + QChar::Null + QStringLiteral("x") << EINVAL;
}

void TestDirBrowse::cannotEnter()
{
    QFETCH(QString, text);
    QFETCH(int, error);
    text.replace(u'@', m_base);

    TformDirBrowse browser(nullptr);
    TDirectoryListBox *list = browser.listDir;
    // The list is in gamma while the process is at the base. file.txt lies in the base, so ENOTDIR
    // for it shows that relative names are resolved against the process directory; against gamma
    // the error would be ENOENT.
    list->setDirectory(path(QStringLiteral("gamma")));
    QVERIFY(QDir::setCurrent(m_base));
    const QStringList before = entryTexts(list);
    QSignalSpy changed(list, &TDirectoryListBox::directoryChanged);
    try {
        list->setDirectory(text);
        QFAIL("no exception");
    } catch (const EInOutError &e) {
        QCOMPARE(e.message(), systemText(error));
    }
    // A failed move must leave the list, the label and the process directory as they were, and
    // must not announce a change.
    QCOMPARE(list->Directory(), path(QStringLiteral("gamma")));
    QCOMPARE(entryTexts(list), before);
    QCOMPARE(browser.lblDir->text(), path(QStringLiteral("gamma")));
    QCOMPARE(cwd(), m_base);
    QCOMPARE(changed.count(), 0);
}

void TestDirBrowse::doubleClickOnVanishedDirectory()
{
    TformDirBrowse browser(nullptr);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    QVERIFY(QDir(m_base).rmdir(QStringLiteral("alpha")));
    const QStringList before = entryTexts(browser.listDir);

    modal::BoxCatcher boxes;
    QVERIFY(clickEntry(browser.listDir, path(QStringLiteral("alpha")), true));
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].objectName, QStringLiteral("exceptionBox"));
    QCOMPARE(boxes.boxes[0].text, systemText(ENOENT) + u'.');
    QCOMPARE(browser.listDir->Directory(), m_base);
    QCOMPARE(entryTexts(browser.listDir), before);
    QCOMPARE(cwd(), m_base);
    QVERIFY(browser.isVisible());
}

void TestDirBrowse::volumes()
{
    TformDirBrowse browser(nullptr);
    QComboBox *drives = browser.listDrives;
    QVERIFY(drives->count() >= 1);
    QCOMPARE(drives->itemData(0).toString(), QStringLiteral("/"));
    QStringList roots;
    for (int i = 0; i < drives->count(); ++i) {
        const QString root = drives->itemData(i).toString();
        QVERIFY2(QFileInfo(root).isDir(), qPrintable(root));
        QVERIFY2(!root.startsWith(QStringLiteral("/proc")) && !root.startsWith(QStringLiteral("/sys"))
                     && root != QStringLiteral("/dev/pts"),
                 qPrintable(root));
        QVERIFY(!roots.contains(root));
        roots << root;
    }
    // The selected volume is the deepest root that holds the list's directory.
    const QString selected = drives->currentData().toString();
    // The added slash keeps a root such as /mnt/a from matching a base under /mnt/ab.
    QVERIFY(selected == QStringLiteral("/") || m_base.startsWith(selected + u'/'));
    // Deepest means longest here: with the roots / and /home and a base under /home, the selection
    // has to be /home.
    for (const QString &root : roots)
        if (root != QStringLiteral("/") && m_base.startsWith(root + u'/'))
            QVERIFY(root.size() <= selected.size());
}

void TestDirBrowse::rechoosingSelectedVolume_data()
{
    QTest::addColumn<QString>("entered"); // where the list goes first
    QTest::addColumn<QString>("process"); // then the process, behind the list's back; empty: stays
    QTest::addColumn<QString>("expected");

    QTest::newRow("stays where it is") << "gamma/deep" << "" << "gamma/deep";
    QTest::newRow("at the start") << "" << "" << "";
    QTest::newRow("through a link keeps its name") << "link" << "" << "link";
    QTest::newRow("follows the process") << "gamma" << "delta" << "delta";
}

void TestDirBrowse::rechoosingSelectedVolume()
{
    QFETCH(QString, entered);
    QFETCH(QString, process);
    QFETCH(QString, expected);
    QVERIFY(QFile::link(path(QStringLiteral("gamma")), path(QStringLiteral("link"))));

    TformDirBrowse browser(nullptr);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    QComboBox *drives = browser.listDrives;
    const int selected = drives->currentIndex();
    QVERIFY(selected >= 0);
    if (!entered.isEmpty())
        browser.listDir->setDirectory(path(entered));
    if (!process.isEmpty())
        QVERIFY(QDir::setCurrent(path(process)));
    const QString where = expected.isEmpty() ? m_base : path(expected);

    // The selected volume's current directory is the process's: no jump to its root.
    QVERIFY(chooseVolume(drives, selected));
    QCOMPARE(browser.listDir->Directory(), where);
    QCOMPARE(QFileInfo(cwd()).canonicalFilePath(), QFileInfo(where).canonicalFilePath());
    QCOMPARE(browser.lblDir->text(), where);
    QCOMPARE(browser.listDir->currentItem()->data(TDirectoryListBox::PathRole).toString(), where);
    QCOMPARE(drives->currentIndex(), selected);
}

void TestDirBrowse::choosingAnotherVolume()
{
    TformDirBrowse browser(nullptr);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    QComboBox *drives = browser.listDrives;
    const int home = drives->currentIndex();
    QVERIFY(home >= 0);
    // Volumes mounted under the test's folder, as far as the chooser can tell.
    QVERIFY(QDir(m_base).mkpath(QStringLiteral("alpha/sub")));
    drives->addItem(path(QStringLiteral("alpha")), path(QStringLiteral("alpha")));
    drives->addItem(path(QStringLiteral("gamma")), path(QStringLiteral("gamma")));
    const int alpha = drives->count() - 2;
    const int gamma = drives->count() - 1;

    struct Step {
        int volume;
        QString enter; // then entered through the list; empty: none
        QString expected;
    };
    const Step steps[] = {
        {alpha, QStringLiteral("alpha/sub"), QStringLiteral("alpha")}, // not visited yet: its root
        {home, QString(), QString()},                                  // back where the list left it
        {alpha, QString(), QStringLiteral("alpha/sub")},
        {gamma, QString(), QStringLiteral("gamma")},
        {home, QString(), QString()},
    };
    for (const Step &step : steps) {
        const QString where = step.expected.isEmpty() ? m_base : path(step.expected);
        QVERIFY(chooseVolume(drives, step.volume));
        QCOMPARE(browser.listDir->Directory(), where);
        QCOMPARE(cwd(), where);
        QCOMPARE(browser.lblDir->text(), where);
        QCOMPARE(drives->currentIndex(), step.volume);
        if (!step.enter.isEmpty()) {
            QVERIFY(clickEntry(browser.listDir, path(step.enter), true));
            QCOMPARE(browser.listDir->Directory(), path(step.enter));
            QCOMPARE(drives->currentIndex(), step.volume);
        }
    }
}

void TestDirBrowse::choosingAnotherMountedVolume()
{
    TformDirBrowse browser(nullptr);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    QComboBox *drives = browser.listDrives;
    const int home = drives->currentIndex();
    // A real volume this run has not visited, which the process may enter.
    int other = -1;
    for (int i = 0; i < drives->count() && other < 0; ++i) {
        const QString root = drives->itemData(i).toString();
        if (i != home && !cwd().startsWith(root + u'/') && QDir(root).isReadable()
            && QFileInfo(root).isExecutable())
            other = i;
    }
    if (other < 0)
        QSKIP("no second mounted volume here");
    const QString root = drives->itemData(other).toString();

    QVERIFY(chooseVolume(drives, other));
    QCOMPARE(browser.listDir->Directory(), root);
    QCOMPARE(cwd(), QFileInfo(root).canonicalFilePath());
    QCOMPARE(drives->currentIndex(), other);
    QVERIFY(chooseVolume(drives, home));
    QCOMPARE(browser.listDir->Directory(), m_base);
    QCOMPARE(cwd(), m_base);
}

void TestDirBrowse::volumeThatCannotBeEntered()
{
    TformDirBrowse browser(nullptr);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    QComboBox *drives = browser.listDrives;
    const int before = drives->currentIndex();
    // A volume that has gone away since the list was made.
    const QString gone = path(QStringLiteral("unmounted"));
    drives->addItem(gone, gone);

    modal::BoxCatcher boxes;
    drives->setCurrentIndex(drives->count() - 1);
    emit drives->activated(drives->count() - 1);
    QCOMPARE(boxes.texts(), QStringList{systemText(ENOENT) + u'.'});
    QCOMPARE(browser.listDir->Directory(), m_base);
    QCOMPARE(cwd(), m_base);
    QCOMPARE(drives->currentIndex(), before);
}

void TestDirBrowse::rememberedDirectoryGone()
{
    TformDirBrowse browser(nullptr);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    QComboBox *drives = browser.listDrives;
    const int home = drives->currentIndex();
    QVERIFY(QDir(m_base).mkpath(QStringLiteral("alpha/sub")));
    drives->addItem(path(QStringLiteral("alpha")), path(QStringLiteral("alpha")));
    const int alpha = drives->count() - 1;
    QVERIFY(chooseVolume(drives, alpha));
    browser.listDir->setDirectory(path(QStringLiteral("alpha/sub")));
    QVERIFY(chooseVolume(drives, home));
    QVERIFY(QDir(m_base).rmdir(QStringLiteral("alpha/sub")));

    modal::BoxCatcher boxes;
    QVERIFY(chooseVolume(drives, alpha));
    QCOMPARE(boxes.texts(), QStringList{systemText(ENOENT) + u'.'});
    QCOMPARE(browser.listDir->Directory(), m_base);
    QCOMPARE(cwd(), m_base);
    QCOMPARE(drives->currentIndex(), home);
    // Forgotten: the next choice starts at the volume's root.
    QVERIFY(chooseVolume(drives, alpha));
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(browser.listDir->Directory(), path(QStringLiteral("alpha")));
    QCOMPARE(drives->currentIndex(), alpha);
}

// The width limit is that of the fitting text, measured in the test's own font, so the rows do not
// depend on the glyph widths of one system.
void TestDirBrowse::minimizePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fitting");
    QTest::addColumn<QString>("expected");

    QTest::newRow("fits") << "/usr/local/share" << "/usr/local/share" << "/usr/local/share";
    QTest::newRow("root") << "/" << "/" << "/";
    // The full path is wider than the limit, so the first folder gives way to "..." and the rest
    // just fits.
    QTest::newRow("one folder dropped") << "/aaaaaaaa/bbbbbbbb/cc/dd" << "/.../bbbbbbbb/cc/dd"
                                        << "/.../bbbbbbbb/cc/dd";
    QTest::newRow("two folders dropped") << "/aaaaaaaa/bbbbbbbb/cc/dd" << "/.../cc/dd" << "/.../cc/dd";
    QTest::newRow("last folder only") << "/aaaaaaaa/bbbbbbbb/cc/dd" << "/.../dd" << "/.../dd";
    // The width of "/" is far less than the result needs: the last folder is kept whole even when
    // it overruns the limit.
    QTest::newRow("last folder kept whole") << "/aaaaaaaa/bbbbbbbb/longlastfolder" << "/" << "/.../longlastfolder";
    QTest::newRow("single folder kept whole") << "/longlastfolder" << "/" << "/longlastfolder";
}

void TestDirBrowse::minimizePath()
{
    QFETCH(QString, path);
    QFETCH(QString, fitting);
    QFETCH(QString, expected);

    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    const QFontMetrics metrics(font);
    // The global scope is named because the slot of the same name would hide the function.
    QCOMPARE(::minimizePath(path, metrics, metrics.horizontalAdvance(fitting)), expected);
}

void TestDirBrowse::labelShortensLongPath()
{
    const QString folder(40, u'f');
    const QString deep = path(QStringList{folder + u'1', folder + u'2', folder + u'3', folder + u'4',
                                          QStringLiteral("leaf")}
                                  .join(u'/'));
    QVERIFY(QDir().mkpath(deep));

    TformDirBrowse browser(nullptr);
    browser.listDir->setDirectory(deep);
    QCOMPARE(browser.listDir->Directory(), deep);
    QCOMPARE(cwd(), deep);

    const QString shown = browser.lblDir->text();
    const QFontMetrics metrics(browser.lblDir->font());
    QVERIFY2(metrics.horizontalAdvance(deep) > 405, "the path must be too wide for the test to mean anything");
    QVERIFY2(shown.startsWith(QStringLiteral("/.../")) && shown.endsWith(QStringLiteral("/leaf")), qPrintable(shown));
    QVERIFY(metrics.horizontalAdvance(shown) <= 405);
    // Whole folders only, and no more of them than needed.
    const QStringList folders = deep.split(u'/', Qt::SkipEmptyParts);
    // Cuts off the five characters of "/.../"; from "/.../b/leaf" the folders b and leaf remain.
    const QStringList kept = shown.mid(5).split(u'/');
    QCOMPARE(kept, folders.mid(folders.size() - kept.size()));
    // One more folder in front must overrun the 405 pixels of the label; otherwise the path was
    // cut further than necessary.
    const QString oneMore = QStringLiteral("/.../") + folders.mid(folders.size() - kept.size() - 1).join(u'/');
    QVERIFY(metrics.horizontalAdvance(oneMore) > 405);
}

// An empty entered means that the list must stay at the base, and boxName is empty where no box is
// expected.
void TestDirBrowse::newDir_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("boxName");

    const QStringList none;
    QTest::newRow("new name") << "fresh" << "ok" << "fresh" << none << "";
    QTest::newRow("new name, Enter") << "fresh" << "enter" << "fresh" << none << "";
    QTest::newRow("existing name") << "alpha" << "ok" << "alpha" << none << "";
    QTest::newRow("blanks only") << "  " << "ok" << "  " << none << "";
    QTest::newRow("empty") << "" << "ok" << "" << QStringList{"Cannot create a directory with no name!"}
                           << "messageBox";
    QTest::newRow("cancel") << "fresh" << "cancel" << "" << none << "";
    QTest::newRow("escape") << "fresh" << "escape" << "" << none << "";
    QTest::newRow("close box") << "fresh" << "close" << "" << none << "";
    // Errors from the system come as an exceptionBox, while the refusal of an empty name above is
    // a messageBox.
    QTest::newRow("under a file") << "file.txt/sub" << "ok" << ""
                                  << QStringList{systemText(ENOTDIR) + u'.'} << "exceptionBox";
    QTest::newRow("name too long") << QString(300, u'n') << "ok" << ""
                                   << QStringList{systemText(ENAMETOOLONG) + u'.'} << "exceptionBox";
}

void TestDirBrowse::newDir()
{
    QFETCH(QString, answer);
    QFETCH(QString, close);
    QFETCH(QString, entered);
    QFETCH(QStringList, boxes);
    QFETCH(QString, boxName);

    const QStringList before = QDir(m_base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    TformDirBrowse browser(nullptr);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));

    QString caption, prompt, initial;
    QWidget *owner = nullptr;
    bool failed = false;
    modal::answer(
        [&](QWidget *w) {
            auto *p = qobject_cast<TformEnterText *>(w);
            if (!p)
                return;
            caption = p->windowTitle();
            prompt = p->lblPrompt->text();
            initial = p->editText->text();
            owner = p->parentWidget();
            QTest::keyClicks(p->editText, answer);
            modal::closeAs(close, p, p->btnOkay, p->btnCancel, p->editText);
        },
        &failed);
    modal::BoxCatcher caught;
    QTest::mouseClick(browser.btnNewDir, Qt::LeftButton);
    QVERIFY(!failed);

    QCOMPARE(caption, QStringLiteral("New Directory Name"));
    QCOMPARE(prompt, QStringLiteral("Enter a Windows Directory name.\n") + m_base + u'/');
    QCOMPARE(initial, QString());
    QCOMPARE(owner, &browser);
    QCOMPARE(caught.texts(), boxes);
    for (const modal::BoxRecord &box : caught.boxes) {
        QCOMPARE(box.objectName, boxName);
        QCOMPARE(box.caption, QStringLiteral("CV Varrow"));
    }

    QStringList after = QDir(m_base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (!entered.isEmpty() && !before.contains(entered)) {
        QVERIFY(QFileInfo(path(entered)).isDir());
        after.removeOne(entered);
    }
    QCOMPARE(after, before);

    const QString where = entered.isEmpty() ? m_base : path(entered);
    QCOMPARE(browser.listDir->Directory(), where);
    QCOMPARE(cwd(), where);
    QCOMPARE(browser.lblDir->text(), where);
    QVERIFY(browser.isVisible());
}

void TestDirBrowse::newDirPromptAtRoot()
{
    TformDirBrowse browser(nullptr);
    browser.listDir->setDirectory(QStringLiteral("/"));
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));

    QString prompt;
    bool failed = false;
    modal::answer(
        [&](QWidget *w) {
            auto *p = qobject_cast<TformEnterText *>(w);
            if (!p)
                return;
            prompt = p->lblPrompt->text();
            QTest::mouseClick(p->btnCancel, Qt::LeftButton);
        },
        &failed);
    QTest::mouseClick(browser.btnNewDir, Qt::LeftButton);
    QVERIFY(!failed);
    // The slash is added to the root as well, hence two of them; elsewhere it closes the path, as
    // in /tmp/x/.
    QCOMPARE(prompt, QStringLiteral("Enter a Windows Directory name.\n//"));
    QCOMPARE(browser.listDir->Directory(), QStringLiteral("/"));
}

void TestDirBrowse::boxesStandAboveBrowser_data()
{
    QTest::addColumn<QString>("act");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("text");

    QTest::newRow("no name")       << "newDir" << ""             << "messageBox"
                                   << "Cannot create a directory with no name!";
    QTest::newRow("cannot create") << "newDir" << "file.txt/sub" << "exceptionBox" << systemText(ENOTDIR) + u'.';
    QTest::newRow("cannot enter")  << "enter"  << ""             << "exceptionBox" << systemText(ENOENT) + u'.';
    QTest::newRow("lost volume")   << "volume" << ""             << "exceptionBox" << systemText(ENOENT) + u'.';
}

// The browser stays on top of every other window: a box it causes must be
// owned by it, or the window manager leaves the box hidden behind it.
void TestDirBrowse::boxesStandAboveBrowser()
{
    QFETCH(QString, act);
    QFETCH(QString, answer);
    QFETCH(QString, boxName);
    QFETCH(QString, text);

    TformDirBrowse browser(nullptr);
    std::unique_ptr<modal::BoxCatcher> caught;
    bool failed = false, promptFailed = false;
    modal::answer(
        [&](QWidget *w) {
            auto *b = qobject_cast<TformDirBrowse *>(w);
            if (!b)
                return;
            caught = std::make_unique<modal::BoxCatcher>();
            if (act == u"newDir") {
                modal::answer(
                    [&](QWidget *p) {
                        if (auto *prompt = qobject_cast<TformEnterText *>(p)) {
                            QTest::keyClicks(prompt->editText, answer);
                            QTest::mouseClick(prompt->btnOkay, Qt::LeftButton);
                        }
                    },
                    &promptFailed);
                QTest::mouseClick(b->btnNewDir, Qt::LeftButton);
            } else if (act == u"enter") {
                QDir(m_base).rmdir(QStringLiteral("alpha"));
                clickEntry(b->listDir, path(QStringLiteral("alpha")), true);
            } else {
                const QString gone = path(QStringLiteral("unmounted"));
                b->listDrives->addItem(gone, gone);
                b->listDrives->setCurrentIndex(b->listDrives->count() - 1);
                emit b->listDrives->activated(b->listDrives->count() - 1);
            }
            QTest::mouseClick(b->btnCancel, Qt::LeftButton);
        },
        &failed);
    browser.ShowModal();
    QVERIFY(!failed);
    QVERIFY(!promptFailed);
    QVERIFY(caught);
    QCOMPARE(caught->texts(), QStringList{text});
    const modal::BoxRecord &box = caught->boxes.first();
    QCOMPARE(box.objectName, boxName);
    QCOMPARE(box.owner.data(), &browser);
    QVERIFY(box.transientParent);
    QCOMPARE(box.transientParent.data(), browser.windowHandle());
}

// ShowModal gives 1 for accepting and 2 for dismissing, whether by button, Escape or close box.
void TestDirBrowse::okAndCancel_data()
{
    QTest::addColumn<QString>("close");
    QTest::addColumn<int>("result");

    QTest::newRow("OK") << "ok" << 1;
    QTest::newRow("Enter") << "enter" << 1;
    QTest::newRow("Cancel") << "cancel" << 2;
    QTest::newRow("Esc") << "escape" << 2;
    QTest::newRow("close box") << "close" << 2;
}

void TestDirBrowse::okAndCancel()
{
    QFETCH(QString, close);
    QFETCH(int, result);

    TformDirBrowse browser(nullptr);
    bool failed = false;
    // Runs while ShowModal is blocking: it enters delta first, so that the process directory has
    // moved before the browser is closed.
    modal::answer(
        [&](QWidget *w) {
            auto *b = qobject_cast<TformDirBrowse *>(w);
            if (!b)
                return;
            clickEntry(b->listDir, path(QStringLiteral("delta")), true);
            modal::closeAs(close, b, b->btnOk, b->btnCancel, b->listDir);
        },
        &failed);
    QCOMPARE(browser.ShowModal(), result);
    QVERIFY(!failed);
    // The process stays where the list went, whichever way the browser closed.
    QCOMPARE(browser.listDir->Directory(), path(QStringLiteral("delta")));
    QCOMPARE(cwd(), path(QStringLiteral("delta")));
}

QTEST_MAIN(TestDirBrowse)
#include "tst_dirbrowse.moc"
