#include "modal.h"

#include "dialogs/dirBrowse.h"
#include "dialogs/entertext.h"
#include "dialogs/options.h"
#include "widgets/dirlist.h"
#include "widgets/guard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

const QString invalidText = QStringLiteral("Directory is invalid!\n\nUsing Varrow install directory instead.");

// Finds the entry by the full path stored with it, not by its visible text, and returns false if
// the list has no such entry.
bool doubleClickEntry(TDirectoryListBox *list, const QString &path)
{
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        if (item->data(TDirectoryListBox::PathRole).toString() != path)
            continue;
        // The entry has to be scrolled into view first, since the clicks are aimed at its place in
        // the viewport.
        list->scrollToItem(item);
        const QPoint at = list->visualItemRect(item).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        // Leaves the loop at once, because entering a directory can refill the list and make item
        // invalid.
        return true;
    }
    return false;
}

// How the only box caught so far stood to `expected`: "owned" when it was
// its parent and the window the window manager keeps it above.
QString ownership(const modal::BoxCatcher &caught, const QWidget *expected)
{
    if (caught.boxes.size() != 1)
        return QStringLiteral("%1 boxes").arg(caught.boxes.size());
    const modal::BoxRecord &box = caught.boxes.first();
    if (box.owner != expected)
        return QStringLiteral("owned by ") + (box.owner ? box.owner->metaObject()->className() : "nothing");
    if (!box.transientParent || box.transientParent != expected->windowHandle())
        return QStringLiteral("above another window");
    return QStringLiteral("owned");
}

// What the settings writer saw each time it was called.
struct SettingsWrites {
    // Both lists grow by one entry per write, so equal indexes belong to the same call.
    QStringList radDirs;
    QList<int> boxesShownBefore;
};

}

class TestOptions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layout();
    void ok_data();
    void ok();
    void cancelLeavesEverything_data();
    void cancelLeavesEverything();
    void opensAfreshEachTime();
    void browse_data();
    void browse();
    void browseCancelKeepsText();
    void browseDirectoryThatCannotBeEntered();
    void browseLongPath();
    void boxesStandAboveTheirWindow_data();
    void boxesStandAboveTheirWindow();

private:
    // Joins without tidying the result, so a trailing separator in the argument is kept. Many
    // expected values depend on that.
    QString path(const QString &relative) const { return m_base + u'/' + relative; }
    // Runs the Options command, answering the dialog with `answer`.
    void runOptions(const std::function<void(TformOptions *)> &answer);

    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<QWidget> m_main;
    QString m_base;
    QString m_savedCwd;
    QString m_programDir;
    QString m_radDir;
    SettingsWrites m_writes;
    std::unique_ptr<modal::BoxCatcher> m_boxes;
    bool m_answerFailed = false;
};

void TestOptions::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // ok() expects this title as the caption of the message box.
    application::setTitle(QStringLiteral("CV Varrow"));
}

void TestOptions::init()
{
    m_savedCwd = QDir::currentPath();
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_base = QFileInfo(m_tmp->path()).canonicalFilePath();
    QDir base(m_base);
    for (const char *dir : {"alpha", "gamma/deep", "program"})
        QVERIFY(base.mkpath(QString::fromLatin1(dir)));
    QFile file(path(QStringLiteral("file.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QDir::setCurrent(m_base));

    m_programDir = path(QStringLiteral("program/"));
    m_radDir = path(QStringLiteral("alpha/"));
    m_writes = {};
    m_answerFailed = false;
    m_main = std::make_unique<QMainWindow>();
    m_main->resize(800, 600);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

// Takes things down in order: dialogs still open are closed before their parent window goes, and
// the old current directory is restored before the tree is removed, since some systems refuse to
// delete a directory in use.
void TestOptions::cleanup()
{
    m_boxes.reset();
    modal::closeAll();
    m_main.reset();
    QDir::setCurrent(m_savedCwd);
    m_tmp.reset();
    // Both global form pointers must be null again, and below no window may remain visible, so
    // that a leftover dialog is reported by the test that caused it.
    QVERIFY(formOptions == nullptr);
    QVERIFY(formDirBrowse == nullptr);
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
}

void TestOptions::runOptions(const std::function<void(TformOptions *)> &answer)
{
    modal::answer(
        [answer](QWidget *w) {
            if (auto *options = qobject_cast<TformOptions *>(w))
                answer(options);
        },
        &m_answerFailed);
    m_boxes = std::make_unique<modal::BoxCatcher>();
    runOptionsCommand(m_main.get(), m_radDir, m_programDir, [this] {
        m_writes.radDirs << m_radDir;
        m_writes.boxesShownBefore << m_boxes->boxes.size();
    });
}

// Values are copied out while the dialog exists and compared later. A failing QCOMPARE inside the
// callback would return from the callback alone, before the click that closes the dialog.
void TestOptions::layout()
{
    QString title, label, hint, firstText;
    QSize size;
    QWidget *focus = nullptr;
    QRect field, browseButton;
    bool flat = false, fixed = false, hasIcon = false, noCaption = false;
    runOptions([&](TformOptions *o) {
        title = o->windowTitle();
        size = o->size();
        fixed = o->minimumSize() == o->maximumSize()
                && !(o->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        label = o->Label1->text();
        focus = o->focusWidget();
        firstText = o->edRadDir->text();
        field = o->edRadDir->geometry();
        browseButton = o->btnBrowseDir->geometry();
        hint = o->btnBrowseDir->toolTip();
        flat = o->btnBrowseDir->autoRaise();
        hasIcon = !o->btnBrowseDir->icon().isNull();
        noCaption = o->btnBrowseDir->text().isEmpty();
        // The pointer is used later only as a yes or no, so it is cleared unless the directory
        // field has the focus.
        if (focus != o->edRadDir)
            focus = nullptr;
        QTest::mouseClick(o->btnCancel, Qt::LeftButton);
    });
    QVERIFY(!m_answerFailed);
    QCOMPARE(title, QStringLiteral("Options"));
    QCOMPARE(size, QSize(448, 141));
    QVERIFY(fixed);
    QCOMPARE(label, QStringLiteral("Default RAD File Directory"));
    QVERIFY(focus);
    QCOMPARE(firstText, path(QStringLiteral("alpha/")));
    QCOMPARE(field, QRect(8, 40, 401, 24));
    QCOMPARE(browseButton, QRect(416, 40, 24, 24));
    QCOMPARE(hint, QStringLiteral("Browse for Directory"));
    QVERIFY(flat);
    QVERIFY(hasIcon);
    QVERIFY(noCaption);
}

// A valid directory is stored as typed, with a separator added if it lacks one: "gamma/deep"
// becomes "gamma/deep/" and stays relative, while "/" gains nothing.
void TestOptions::ok_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QString>("stored");

    // "@" stands for the temporary tree, "!" for the program directory.
    QTest::newRow("valid") << "@/gamma" << "ok" << "@/gamma/";
    QTest::newRow("valid, Enter") << "@/gamma" << "enter" << "@/gamma/";
    QTest::newRow("valid with separator") << "@/gamma/" << "ok" << "@/gamma/";
    QTest::newRow("unchanged") << "@/alpha/" << "ok" << "@/alpha/";
    QTest::newRow("relative") << "gamma/deep" << "ok" << "gamma/deep/";
    QTest::newRow("relative dot") << "." << "ok" << "./";
    QTest::newRow("root") << "/" << "ok" << "/";
    QTest::newRow("empty") << "" << "ok" << "!";
    QTest::newRow("blanks") << "  " << "ok" << "!";
    QTest::newRow("a file") << "@/file.txt" << "ok" << "!";
    QTest::newRow("a file, relative") << "file.txt" << "ok" << "!";
    QTest::newRow("missing") << "@/missing" << "ok" << "!";
    QTest::newRow("missing relative") << "missing/deeper" << "ok" << "!";
}

void TestOptions::ok()
{
    QFETCH(QString, typed);
    QFETCH(QString, close);
    QFETCH(QString, stored);
    typed.replace(u'@', m_base);
    stored.replace(u'@', m_base);
    // Has to be worked out before "!" is replaced by the real program directory.
    const bool valid = stored != u"!";
    if (!valid)
        stored = m_programDir;

    runOptions([&](TformOptions *o) {
        o->edRadDir->clear();
        QTest::keyClicks(o->edRadDir, typed);
        if (close == u"enter")
            QTest::keyClick(o->edRadDir, Qt::Key_Return);
        else
            QTest::mouseClick(o->btnOk, Qt::LeftButton);
    });
    QVERIFY(!m_answerFailed);
    QCOMPARE(m_radDir, stored);
    // A valid directory is shown back in its stored form, and an invalid one brings up the fixed
    // text. The comparison also ensures exactly one box, which boxes[0] below needs.
    QCOMPARE(m_boxes->texts(), QStringList{valid ? stored : invalidText});
    QCOMPARE(m_boxes->boxes[0].objectName, QStringLiteral("messageBox"));
    QCOMPARE(m_boxes->boxes[0].caption, QStringLiteral("CV Varrow"));
    // Written once, after the message box, with the new directory.
    QCOMPARE(m_writes.radDirs, QStringList{stored});
    QCOMPARE(m_writes.boxesShownBefore, QList<int>{1});
}

void TestOptions::cancelLeavesEverything_data()
{
    QTest::addColumn<QString>("close");

    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Esc") << "escape";
    QTest::newRow("close box") << "close";
}

void TestOptions::cancelLeavesEverything()
{
    QFETCH(QString, close);

    const QString before = m_radDir;
    runOptions([&](TformOptions *o) {
        // A valid directory that differs from the stored one, so a dialog that wrongly accepted it
        // would be noticed.
        o->edRadDir->setText(path(QStringLiteral("gamma")));
        if (close == u"cancel")
            QTest::mouseClick(o->btnCancel, Qt::LeftButton);
        else if (close == u"escape")
            QTest::keyClick(o->edRadDir, Qt::Key_Escape);
        else
            o->close();
    });
    QVERIFY(!m_answerFailed);
    QCOMPARE(m_radDir, before);
    QCOMPARE(m_boxes->texts(), QStringList());
    QCOMPARE(m_writes.radDirs, QStringList());
}

// Runs the command twice on the same setting: the text typed before Cancel must not reappear the
// second time.
void TestOptions::opensAfreshEachTime()
{
    m_radDir = path(QStringLiteral("gamma"));
    QString shown;
    runOptions([&](TformOptions *o) {
        o->edRadDir->setText(QStringLiteral("typed, then cancelled"));
        QTest::mouseClick(o->btnCancel, Qt::LeftButton);
    });
    runOptions([&](TformOptions *o) {
        shown = o->edRadDir->text();
        QTest::mouseClick(o->btnOk, Qt::LeftButton);
    });
    QVERIFY(!m_answerFailed);
    // A stored value without a separator shows unchanged and is stored with one.
    QCOMPARE(shown, path(QStringLiteral("gamma")));
    QCOMPARE(m_radDir, path(QStringLiteral("gamma/")));
    // The list covers both runs, so a single entry also shows that the cancelled one wrote
    // nothing.
    QCOMPARE(m_writes.radDirs, QStringList{path(QStringLiteral("gamma/"))});
}

// Whatever form the field has, the browser must report an absolute path without a trailing
// separator.
void TestOptions::browse_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("opensOn");

    QTest::newRow("absolute") << "@/gamma" << "@/gamma";
    QTest::newRow("with separator") << "@/gamma/" << "@/gamma";
    QTest::newRow("relative") << "gamma" << "@/gamma";
}

void TestOptions::browse()
{
    QFETCH(QString, field);
    QFETCH(QString, opensOn);
    field.replace(u'@', m_base);
    opensOn.replace(u'@', m_base);

    QString browserStart, afterBrowse;
    bool ownedByOptions = false;
    bool browserFailed = false;
    runOptions([&](TformOptions *o) {
        o->edRadDir->setText(field);
        // Registered before the click on the browse button, because that click does not return
        // until the browser closes.
        modal::answer(
            [&](QWidget *w) {
                auto *b = qobject_cast<TformDirBrowse *>(w);
                if (!b)
                    return;
                browserStart = b->listDir->Directory();
                ownedByOptions = b->parentWidget() == o;
                doubleClickEntry(b->listDir, path(QStringLiteral("gamma/deep")));
                QTest::mouseClick(b->btnOk, Qt::LeftButton);
            },
            &browserFailed);
        QTest::mouseClick(o->btnBrowseDir, Qt::LeftButton);
        afterBrowse = o->edRadDir->text();
        QTest::mouseClick(o->btnOk, Qt::LeftButton);
    });
    QVERIFY(!m_answerFailed);
    QVERIFY(!browserFailed);
    QCOMPARE(browserStart, opensOn);
    QVERIFY(ownedByOptions);
    // The browser hands back the path without a separator; OK in the Options dialog adds it, as
    // the stored value below shows.
    QCOMPARE(afterBrowse, path(QStringLiteral("gamma/deep")));
    QCOMPARE(QDir::currentPath(), path(QStringLiteral("gamma/deep")));
    QCOMPARE(m_radDir, path(QStringLiteral("gamma/deep/")));
    QCOMPARE(m_boxes->texts(), QStringList{m_radDir});
    QCOMPARE(m_writes.radDirs, QStringList{m_radDir});
}

void TestOptions::browseCancelKeepsText()
{
    QString browserStart, afterBrowse;
    bool browserFailed = false;
    runOptions([&](TformOptions *o) {
        o->edRadDir->clear();
        modal::answer(
            [&](QWidget *w) {
                auto *b = qobject_cast<TformDirBrowse *>(w);
                if (!b)
                    return;
                browserStart = b->listDir->Directory();
                // Moves into gamma before cancelling, so a changed directory can be told apart
                // from a changed field.
                doubleClickEntry(b->listDir, path(QStringLiteral("gamma")));
                QTest::mouseClick(b->btnCancel, Qt::LeftButton);
            },
            &browserFailed);
        QTest::mouseClick(o->btnBrowseDir, Qt::LeftButton);
        afterBrowse = o->edRadDir->text();
        QTest::mouseClick(o->btnCancel, Qt::LeftButton);
    });
    QVERIFY(!m_answerFailed);
    QVERIFY(!browserFailed);
    // An empty field leaves the browser on the process's directory.
    QCOMPARE(browserStart, m_base);
    QCOMPARE(afterBrowse, QString());
    // The process stays where the list went, even after Cancel.
    QCOMPARE(QDir::currentPath(), path(QStringLiteral("gamma")));
    QCOMPARE(m_radDir, path(QStringLiteral("alpha/")));
    QCOMPARE(m_writes.radDirs, QStringList());
}

// No callback is registered for the browser, because the error is expected as a message box
// instead. The field and the current directory must stay as they were.
void TestOptions::browseDirectoryThatCannotBeEntered()
{
    QString afterBrowse;
    bool stillOpen = false;
    runOptions([&](TformOptions *o) {
        o->edRadDir->setText(QStringLiteral("missing"));
        QTest::mouseClick(o->btnBrowseDir, Qt::LeftButton);
        afterBrowse = o->edRadDir->text();
        // Reporting the error must not close the Options dialog or stop it from being the active
        // modal window.
        stillOpen = o->isVisible() && QApplication::activeModalWidget() == o;
        QTest::mouseClick(o->btnCancel, Qt::LeftButton);
    });
    QVERIFY(!m_answerFailed);
    // Expects the system's own message for a missing directory, followed by a full stop.
    QCOMPARE(m_boxes->texts(), QStringList{QString::fromLocal8Bit(std::strerror(ENOENT)) + u'.'});
    QCOMPARE(m_boxes->boxes[0].objectName, QStringLiteral("exceptionBox"));
    QCOMPARE(afterBrowse, QStringLiteral("missing"));
    QVERIFY(stillOpen);
    QCOMPARE(QDir::currentPath(), m_base);
    QCOMPARE(m_writes.radDirs, QStringList());
}

void TestOptions::browseLongPath()
{
    const QString folder(50, u'w');
    // Three folder names of 51 characters and "end" add 160 characters to the base path,
    // separators included, which is too long for the label.
    const QString deep = path(QStringList{folder + u'1', folder + u'2', folder + u'3', QStringLiteral("end")}.join(u'/'));
    QVERIFY(QDir().mkpath(deep));

    QString label, afterBrowse;
    bool browserFailed = false;
    runOptions([&](TformOptions *o) {
        // Opens on the third folder, so that "end" is an entry the double click can find.
        o->edRadDir->setText(path(folder + QStringLiteral("1/") + folder + QStringLiteral("2/") + folder + u'3'));
        modal::answer(
            [&](QWidget *w) {
                auto *b = qobject_cast<TformDirBrowse *>(w);
                if (!b)
                    return;
                doubleClickEntry(b->listDir, deep);
                label = b->lblDir->text();
                QTest::mouseClick(b->btnOk, Qt::LeftButton);
            },
            &browserFailed);
        QTest::mouseClick(o->btnBrowseDir, Qt::LeftButton);
        afterBrowse = o->edRadDir->text();
        QTest::mouseClick(o->btnOk, Qt::LeftButton);
    });
    QVERIFY(!m_answerFailed);
    QVERIFY(!browserFailed);
    // The label drops the middle of the path, but the field and the stored setting must still
    // receive all of it.
    QVERIFY2(label.startsWith(QStringLiteral("/.../")) && label.endsWith(QStringLiteral("/end")), qPrintable(label));
    QCOMPARE(afterBrowse, deep);
    QCOMPARE(m_radDir, deep + u'/');
    QCOMPARE(m_writes.radDirs, QStringList{deep + u'/'});
}

void TestOptions::boxesStandAboveTheirWindow_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("act");
    QTest::addColumn<QString>("text");

    // After OK the dialog has gone: its boxes stand above the main window.
    QTest::newRow("stored directory")     << "@/gamma"   << "ok"     << "@/gamma/";
    QTest::newRow("invalid directory")    << "@/missing" << "ok"     << invalidText;
    QTest::newRow("browse, cannot enter") << "missing"   << "browse" << QString::fromLocal8Bit(std::strerror(ENOENT)) + u'.';
    QTest::newRow("browser, no name")     << "@/gamma"   << "newDir" << "Cannot create a directory with no name!";
}

void TestOptions::boxesStandAboveTheirWindow()
{
    QFETCH(QString, typed);
    QFETCH(QString, act);
    QFETCH(QString, text);
    typed.replace(u'@', m_base);
    text.replace(u'@', m_base);

    QString owned;
    bool browserFailed = false, promptFailed = false;
    runOptions([&](TformOptions *o) {
        o->edRadDir->setText(typed);
        if (act == u"ok") {
            QTest::mouseClick(o->btnOk, Qt::LeftButton);
            return;
        }
        if (act == u"newDir") {
            modal::answer(
                [&](QWidget *w) {
                    auto *b = qobject_cast<TformDirBrowse *>(w);
                    if (!b)
                        return;
                    modal::answer(
                        [&](QWidget *p) {
                            if (auto *prompt = qobject_cast<TformEnterText *>(p))
                                QTest::mouseClick(prompt->btnOkay, Qt::LeftButton);
                        },
                        &promptFailed);
                    QTest::mouseClick(b->btnNewDir, Qt::LeftButton);
                    owned = ownership(*m_boxes, b);
                    QTest::mouseClick(b->btnCancel, Qt::LeftButton);
                },
                &browserFailed);
        }
        QTest::mouseClick(o->btnBrowseDir, Qt::LeftButton);
        if (act == u"browse")
            owned = ownership(*m_boxes, o);
        QTest::mouseClick(o->btnCancel, Qt::LeftButton);
    });
    if (act == u"ok")
        owned = ownership(*m_boxes, m_main.get());
    QVERIFY(!m_answerFailed);
    QVERIFY(!browserFailed);
    QVERIFY(!promptFailed);
    QCOMPARE(m_boxes->texts(), QStringList{text});
    QCOMPARE(owned, QStringLiteral("owned"));
}

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
