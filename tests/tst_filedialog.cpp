#include "widgets/filedialog.h"

#include <QAbstractButton>

#include "modal.h"
#include "scratchhome.h"

#include <QComboBox>
#include <QCompleter>
#include <QPushButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Points to the object on main's stack and is set before any test runs.
ScratchHome *home = nullptr;

// Descriptions and patterns alternate between the bars. FilterIndex counts the pairs from 1,
// whereas the type box counts from 0, so box entry 1 comes back as FilterIndex 2.
const QString RadFilter = QStringLiteral("RAD Files (*.RAD)|*.rad|All Files (*.*)|*.*");

void setUpOpen(TOpenDialog &d)
{
    d.Title = QStringLiteral("Open RAD File");
    d.Filter = RadFilter;
    d.FilterIndex = 1;
    d.DefaultExt = QStringLiteral("rad");
    // ofPathMustExist and ofFileMustExist are what make the dialog refuse missing names in the
    // open tests.
    d.Options = ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofEnableSizing;
}

void setUpImport(TOpenDialog &d)
{
    d.Title = QStringLiteral("Import MORV Texture Dump");
    d.Filter = QStringLiteral("Text File (*.txt)|*.txt|All Files (*.*)|*.*");
    d.FilterIndex = 1;
    d.DefaultExt = QStringLiteral("txt");
    d.Options = ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofEnableSizing;
}

void setUpSave(TSaveDialog &d)
{
    d.Title = QStringLiteral("Save RAD File As");
    d.Filter = RadFilter;
    d.FilterIndex = 1;
    d.DefaultExt = QStringLiteral("rad");
    // Without ofOverwritePrompt and the must-exist options, existing files and missing folders are
    // accepted without a question.
    d.Options = ofHideReadOnly | ofEnableSizing;
}

// The dialog of a kind ("open", "import" or "save") as the main window sets it up.
TOpenDialog &setUp(const QString &kind, TOpenDialog &open, TSaveDialog &save)
{
    if (kind == u"save") {
        setUpSave(save);
        return save;
    }
    if (kind == u"import")
        setUpImport(open);
    else
        setUpOpen(open);
    return open;
}

QLineEdit *nameBox(QFileDialog *d)
{
    // This is the object name inside Qt's own widget dialog. A native dialog has no such child,
    // and the result would be null.
    return d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

QComboBox *typeBox(QFileDialog *d)
{
    return d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
}

// Types a name into the name box as the user would, then presses Enter.
void typeName(QFileDialog *d, const QString &name)
{
    QLineEdit *box = nameBox(d);
    // The box may already hold the path from an earlier use, which has to go before the new name
    // is typed.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, name);
    QTest::keyClick(box, Qt::Key_Return);
}

// The name box's completion list: a window of its own, not a child of the dialog.
QWidget *completionList(QFileDialog *d)
{
    QCompleter *completer = nameBox(d)->completer();
    return completer ? completer->popup() : nullptr;
}

QStringList visibleWindowsBut(const QWidget *main)
{
    QStringList names;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != main && w->isVisible())
            names.append(QString::fromLatin1(w->metaObject()->className()) + u' ' + w->windowTitle());
    return names;
}

void pressCancel(QFileDialog *d)
{
    // Lets an answer call this as a fallback: a dialog already accepted is left alone and its
    // result stays accepted, while one still open is closed.
    if (!d->isVisible())
        return;
    if (auto *box = d->findChild<QDialogButtonBox *>())
        if (QAbstractButton *cancel = box->button(QDialogButtonBox::Cancel))
            cancel->click();
}

// Runs act, answering with button every message box that the file dialog
// puts up meanwhile; true when there was one.
bool answeringBoxes(QMessageBox::StandardButton button, const std::function<void()> &act)
{
    bool asked = false;
    QTimer timer;
    // A message box blocks act() in its own event loop. The timer keeps firing inside that loop,
    // and so the box can be answered from here.
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            asked = true;
            if (QAbstractButton *b = box->button(button))
                b->click();
            else
                box->done(0);
        }
    });
    timer.start();
    act();
    // Handles events still pending after act(), including a timer tick that is already due.
    QCoreApplication::processEvents();
    return asked;
}

// The names the list shows in the dialog's folder, sorted.
QStringList shownNames(QFileDialog *d)
{
    QStringList names;
    auto *view = d->findChild<QListView *>(QStringLiteral("listView"));
    if (!view)
        return names;
    // The model is a tree of folders, so rows are counted below the view's root, which is the
    // folder on display.
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row) {
        if (!view->isRowHidden(row))
            names.append(view->model()->index(row, 0, root).data().toString());
    }
    // The sort is by character code, with capitals first: "B.RAD" comes before "data.rad".
    // Expected lists must follow that order.
    names.sort();
    return names;
}

// Chooses a file type in the type box as the user would, with the keyboard.
void chooseType(QFileDialog *d, int index)
{
    // Key presses make the combo box emit activated, which setCurrentIndex does not. The index
    // counts from 0 and must exist in the box, or the loop would not end.
    QComboBox *types = typeBox(d);
    while (types->currentIndex() < index)
        QTest::keyClick(types, Qt::Key_Down);
    while (types->currentIndex() > index)
        QTest::keyClick(types, Qt::Key_Up);
}

} // namespace

class TestFileDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void open_firstUse_showsSettings();
    void open_typedName_data();
    void open_typedName();
    void open_missingName_refused_data();
    void open_missingName_refused();
    void fileTypes_shownByDescription_matchIgnoringCase();
    void cancel_changesNothing_data();
    void cancel_changesNothing();
    void nameAndType_keptBetweenUses();
    void fileClickedBeforeCancel_notChosenNextTime_data();
    void fileClickedBeforeCancel_notChosenNextTime();
    void save_anyName_noQuestion_data();
    void save_anyName_noQuestion();
    void save_overwritePrompt_asks();
    void oneQtDialog_ownNotNative();
    void closedWithCompletionShowing_leavesNoWindow_data();
    void closedWithCompletionShowing_leavesNoWindow();
    void folderTypedThenEnter_entersItAndHidesCompletion_data();
    void folderTypedThenEnter_entersItAndHidesCompletion();
    void userSettings_notWritten();

private:
    // Runs Execute with answer acting on the open dialog. A watchdog closes
    // the dialog should the answer leave it open.
    bool execute(TOpenDialog &dialog, const std::function<void(QFileDialog *)> &answer);
    // Compares well with FileName, which holds full paths.
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Never shown; it serves as the parent of the dialogs.
    QWidget m_owner;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Tells a cancelled dialog from one whose answer never ran, since Execute can return false in
    // both cases.
    bool m_answered = false;
};

void TestFileDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Each file contains its own name, so an overwritten file can be detected. "data" and
    // "data.rad" exist side by side to show which one a typed "data" selects.
    for (const char *name : {"level.rad", "B.RAD", "notes.txt", "data", "data.rad", "old.rad"}) {
        QFile file(path(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(name);
    }
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("other")));
}

void TestFileDialog::cleanup()
{
    modal::closeAll();
    m_owner.hide();
    m_dir.reset();
}

bool TestFileDialog::execute(TOpenDialog &dialog, const std::function<void(QFileDialog *)> &answer)
{
    m_answered = false;
    // Registered before Execute, which does not return while the dialog is open. The answer is
    // captured by value, so the stored callback has its own copy.
    modal::answer([this, answer](QWidget *w) {
        // As for the user, typing goes where the dialog puts the focus once active.
        if (auto *d = qobject_cast<QFileDialog *>(w); d && QTest::qWaitForWindowActive(d)) {
            m_answered = true;
            answer(d);
        }
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [] { modal::closeAll(); });
    // Twenty seconds leave room for the waits of up to five seconds inside the answers. The timer
    // is local and ends with this call, so it cannot close a later dialog.
    watchdog.start(20000);
    return dialog.Execute(&m_owner);
}

void TestFileDialog::open_firstUse_showsSettings()
{
    TOpenDialog dlgOpen;
    setUpOpen(dlgOpen);
    // The trailing slash is deliberate: the dialog must still open in that folder, and the path is
    // compared without it.
    dlgOpen.InitialDir = m_dir->path() + u'/';

    // A failing QCOMPARE inside the answer would leave only the lambda, with the dialog still
    // open, so values are collected here and checked afterwards.
    QString title, directory, name, type;
    bool existingOnly = false;
    execute(dlgOpen, [&](QFileDialog *d) {
        title = d->windowTitle();
        directory = d->directory().absolutePath();
        name = nameBox(d)->text();
        type = typeBox(d)->currentText();
        existingOnly = d->fileMode() == QFileDialog::ExistingFile && d->acceptMode() == QFileDialog::AcceptOpen;
        pressCancel(d);
    });
    QVERIFY(m_answered);
    QCOMPARE(title, QStringLiteral("Open RAD File"));
    QCOMPARE(directory, m_dir->path());
    QCOMPARE(name, QString());
    QCOMPARE(type, QStringLiteral("RAD Files (*.RAD)"));
    QVERIFY(existingOnly);
}

void TestFileDialog::open_typedName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("existing name")           << QStringLiteral("level.rad") << QStringLiteral("level.rad");
    QTest::newRow("extension added")         << QStringLiteral("level")     << QStringLiteral("level.rad");
    // The default extension wins even though a file named just "data" exists.
    QTest::newRow("added though bare exists") << QStringLiteral("data")     << QStringLiteral("data.rad");
    QTest::newRow("upper-case extension")    << QStringLiteral("B.RAD")     << QStringLiteral("B.RAD");
    QTest::newRow("other type by name")      << QStringLiteral("notes.txt") << QStringLiteral("notes.txt");
}

void TestFileDialog::open_typedName()
{
    QFETCH(QString, typed);
    QFETCH(QString, chosen);

    TOpenDialog dlgOpen;
    setUpOpen(dlgOpen);
    dlgOpen.InitialDir = m_dir->path();
    QVERIFY(execute(dlgOpen, [&](QFileDialog *d) { typeName(d, typed); }));
    QCOMPARE(dlgOpen.FileName, path(chosen));
    QCOMPARE(dlgOpen.FilterIndex, 1);
}

void TestFileDialog::open_missingName_refused_data()
{
    QTest::addColumn<QString>("typed");

    QTest::newRow("missing file")        << QStringLiteral("missing.rad");
    QTest::newRow("missing with ext")    << QStringLiteral("missing");
    // notes.txt exists, but "notes" becomes "notes.rad", which does not.
    QTest::newRow("bare name, ext added") << QStringLiteral("notes");
    QTest::newRow("missing folder")      << QStringLiteral("nowhere/level.rad");
}

void TestFileDialog::open_missingName_refused()
{
    QFETCH(QString, typed);

    TOpenDialog dlgOpen;
    setUpOpen(dlgOpen);
    dlgOpen.InitialDir = m_dir->path();
    // A valid earlier choice, which must survive the refused name and the cancel that follows.
    dlgOpen.FileName = path(QStringLiteral("level.rad"));
    bool stayedOpen = false;
    const bool ok = execute(dlgOpen, [&](QFileDialog *d) {
        // Qt may explain in a message box of its own.
        answeringBoxes(QMessageBox::Ok, [&] { typeName(d, typed); });
        // Has to be read before pressCancel, which closes the dialog in any case.
        stayedOpen = d->isVisible();
        pressCancel(d);
    });
    QVERIFY(m_answered);
    QVERIFY(stayedOpen);
    QVERIFY(!ok);
    QCOMPARE(dlgOpen.FileName, path(QStringLiteral("level.rad")));
}

void TestFileDialog::fileTypes_shownByDescription_matchIgnoringCase()
{
    TOpenDialog dlgOpen;
    setUpOpen(dlgOpen);
    dlgOpen.InitialDir = m_dir->path();

    QStringList types, radShown, allShown;
    execute(dlgOpen, [&](QFileDialog *d) {
        for (int i = 0; i < typeBox(d)->count(); ++i)
            types.append(typeBox(d)->itemText(i));
        // The file list is filled in the background, hence the wait. Its result is ignored so that
        // the dialog still gets cancelled after a timeout; the later comparison then reports the
        // names actually shown. The folder "other" appears under both types, as patterns apply to
        // files only.
        const QStringList radFiles{"B.RAD", "data.rad", "level.rad", "old.rad", "other"};
        (void)QTest::qWaitFor([&] { return shownNames(d) == radFiles; }, 5000);
        radShown = shownNames(d);
        chooseType(d, 1);
        const QStringList allFiles{"B.RAD", "data", "data.rad", "level.rad", "notes.txt", "old.rad", "other"};
        (void)QTest::qWaitFor([&] { return shownNames(d) == allFiles; }, 5000);
        allShown = shownNames(d);
        pressCancel(d);
    });
    QVERIFY(m_answered);
    QCOMPARE(types, QStringList({"RAD Files (*.RAD)", "All Files (*.*)"}));
    QCOMPARE(radShown, QStringList({"B.RAD", "data.rad", "level.rad", "old.rad", "other"}));
    QCOMPARE(allShown, QStringList({"B.RAD", "data", "data.rad", "level.rad", "notes.txt", "old.rad", "other"}));
}

void TestFileDialog::cancel_changesNothing_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("cancel button") << u"cancel"_s;
    QTest::newRow("escape")        << u"escape"_s;
    QTest::newRow("close box")     << u"close box"_s;
}

void TestFileDialog::cancel_changesNothing()
{
    QFETCH(QString, how);

    TOpenDialog dlgOpen;
    setUpOpen(dlgOpen);
    dlgOpen.InitialDir = m_dir->path();
    QVERIFY(execute(dlgOpen, [&](QFileDialog *d) { typeName(d, QStringLiteral("level.rad")); }));

    QVERIFY(!execute(dlgOpen, [&](QFileDialog *d) {
        chooseType(d, 1);
        nameBox(d)->setText(QStringLiteral("notes.txt"));
        auto *box = d->findChild<QDialogButtonBox *>();
        modal::closeAs(how, d, box->button(QDialogButtonBox::Open), box->button(QDialogButtonBox::Cancel), nameBox(d));
    }));
    QVERIFY(m_answered);
    QCOMPARE(dlgOpen.FileName, path(QStringLiteral("level.rad")));
    QCOMPARE(dlgOpen.FilterIndex, 1);

    QString name, type;
    execute(dlgOpen, [&](QFileDialog *d) {
        name = nameBox(d)->text();
        type = typeBox(d)->currentText();
        pressCancel(d);
    });
    QCOMPARE(name, path(QStringLiteral("level.rad")));
    QCOMPARE(type, QStringLiteral("RAD Files (*.RAD)"));
}

void TestFileDialog::nameAndType_keptBetweenUses()
{
    TOpenDialog dlgOpen;
    setUpOpen(dlgOpen);
    dlgOpen.InitialDir = m_dir->path();
    QVERIFY(execute(dlgOpen, [&](QFileDialog *d) {
        chooseType(d, 1);
        typeName(d, QStringLiteral("notes.txt"));
    }));
    QCOMPARE(dlgOpen.FileName, path(QStringLiteral("notes.txt")));
    QCOMPARE(dlgOpen.FilterIndex, 2);

    // The start folder changes while FileName stays. The dialog opens in "other", yet the box
    // holds the full path, so Enter still selects notes.txt in the first folder.
    dlgOpen.InitialDir = path(QStringLiteral("other"));
    QString directory, name, type;
    QVERIFY(execute(dlgOpen, [&](QFileDialog *d) {
        directory = d->directory().absolutePath();
        name = nameBox(d)->text();
        type = typeBox(d)->currentText();
        QTest::keyClick(nameBox(d), Qt::Key_Return);
    }));
    QCOMPARE(directory, path(QStringLiteral("other")));
    QCOMPARE(name, path(QStringLiteral("notes.txt")));
    QCOMPARE(type, QStringLiteral("All Files (*.*)"));
    QCOMPARE(dlgOpen.FileName, path(QStringLiteral("notes.txt")));
    QCOMPARE(dlgOpen.FilterIndex, 2);
}

void TestFileDialog::fileClickedBeforeCancel_notChosenNextTime_data()
{
    QTest::addColumn<bool>("save");

    QTest::newRow("open") << false;
    QTest::newRow("save") << true;
}

void TestFileDialog::fileClickedBeforeCancel_notChosenNextTime()
{
    QFETCH(bool, save);

    TOpenDialog dlgOpen;
    TSaveDialog dlgSave;
    // Both kinds go through the same steps by way of the common base type.
    TOpenDialog &dialog = save ? static_cast<TOpenDialog &>(dlgSave) : dlgOpen;
    if (save)
        setUpSave(dlgSave);
    else
        setUpOpen(dlgOpen);
    dialog.InitialDir = m_dir->path();
    QVERIFY(execute(dialog, [&](QFileDialog *d) { typeName(d, QStringLiteral("level.rad")); }));

    bool clicked = false;
    QVERIFY(!execute(dialog, [&](QFileDialog *d) {
        QAbstractItemView *view = d->findChild<QListView *>(QStringLiteral("listView"));
        // Qt's dialog has a list and a detail view and shows one at a time; the click must go to
        // the visible one.
        if (!view->isVisible())
            view = d->findChild<QAbstractItemView *>(QStringLiteral("treeView"));
        const QModelIndex root = view->rootIndex();
        (void)QTest::qWaitFor([&] { return view->model()->rowCount(root) > 0; }, 5000);
        for (int row = 0; row < view->model()->rowCount(root); ++row) {
            const QModelIndex index = view->model()->index(row, 0, root);
            if (index.data().toString() == QStringLiteral("old.rad")) {
                // The row has to be scrolled into view first, as the click is aimed at its
                // rectangle within the viewport.
                view->scrollTo(index);
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
                // Confirms that the click was registered. Without this, the test would also pass
                // if nothing had been selected.
                clicked = nameBox(d)->text() == QStringLiteral("old.rad");
            }
        }
        pressCancel(d);
    }));
    QVERIFY(clicked);

    QString name;
    QVERIFY(execute(dialog, [&](QFileDialog *d) {
        name = nameBox(d)->text();
        // Enter accepts whatever the dialog considers chosen: it must be the earlier level.rad,
        // not the old.rad clicked before the cancel.
        QTest::keyClick(nameBox(d), Qt::Key_Return);
    }));
    QCOMPARE(name, path(QStringLiteral("level.rad")));
    QCOMPARE(dialog.FileName, path(QStringLiteral("level.rad")));
}

void TestFileDialog::save_anyName_noQuestion_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("new name, extension added") << QStringLiteral("new")             << QStringLiteral("new.rad");
    QTest::newRow("existing file")             << QStringLiteral("old.rad")         << QStringLiteral("old.rad");
    QTest::newRow("existing, extension added") << QStringLiteral("old")             << QStringLiteral("old.rad");
    // Neither folder exists; the name is still accepted and receives its extension.
    QTest::newRow("missing folder")            << QStringLiteral("missing/sub/name") << QStringLiteral("missing/sub/name.rad");
    QTest::newRow("other extension kept")      << QStringLiteral("list.txt")        << QStringLiteral("list.txt");
}

void TestFileDialog::save_anyName_noQuestion()
{
    QFETCH(QString, typed);
    QFETCH(QString, chosen);

    TSaveDialog dlgSave;
    setUpSave(dlgSave);
    dlgSave.InitialDir = m_dir->path();
    bool asked = false;
    QString title;
    const bool ok = execute(dlgSave, [&](QFileDialog *d) {
        title = d->windowTitle();
        // A question would be answered with No, so an unwanted prompt shows up in asked and does
        // not block the test.
        asked = answeringBoxes(QMessageBox::No, [&] { typeName(d, typed); });
        pressCancel(d);
    });
    QVERIFY(m_answered);
    QCOMPARE(title, QStringLiteral("Save RAD File As"));
    QVERIFY(!asked);
    QVERIFY(ok);
    QCOMPARE(dlgSave.FileName, path(chosen));
    // Choosing a name touches nothing on disk: no folder is created, and old.rad keeps the content
    // written by init.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("missing"))));
    QFile old(path(QStringLiteral("old.rad")));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old.rad"));
}

void TestFileDialog::save_overwritePrompt_asks()
{
    TSaveDialog dlgSave;
    setUpSave(dlgSave);
    dlgSave.Options |= ofOverwritePrompt;
    dlgSave.InitialDir = m_dir->path();
    bool asked = false;
    const bool ok = execute(dlgSave, [&](QFileDialog *d) {
        // No rejects the overwrite and leaves the dialog open, so the cancel below ends it and
        // Execute returns false.
        asked = answeringBoxes(QMessageBox::No, [&] { typeName(d, QStringLiteral("old.rad")); });
        pressCancel(d);
    });
    QVERIFY(asked);
    QVERIFY(!ok);
}

void TestFileDialog::oneQtDialog_ownNotNative()
{
    TOpenDialog dlgOpen;
    setUpOpen(dlgOpen);
    dlgOpen.InitialDir = m_dir->path();
    QList<QFileDialog *> seen;
    for (int i = 0; i < 2; ++i) {
        execute(dlgOpen, [&](QFileDialog *d) {
            // Only a dialog that meets all three conditions is recorded, so a count of 2 proves
            // them for both runs.
            if (d->testOption(QFileDialog::DontUseNativeDialog) && d->isVisible()
                && d->parentWidget() == &m_owner)
                seen.append(d);
            pressCancel(d);
        });
    }
    QCOMPARE(seen.size(), 2);
    // The same object comes back the second time. State left in it can therefore reach the next
    // use, which is what the cancel tests look for.
    QCOMPARE(seen.at(0), seen.at(1));
}

void TestFileDialog::closedWithCompletionShowing_leavesNoWindow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("chosen");

    const QStringList ways{"enter", "ok", "cancel", "escape", "close"};
    for (const QString &how : ways) {
        const bool ok = how == u"enter" || how == u"ok";
        QTest::addRow("open, %s", qPrintable(how))   << "open"   << "level" << how << (ok ? "level.rad" : "");
        QTest::addRow("save, %s", qPrintable(how))   << "save"   << "lev"   << how << (ok ? "lev.rad" : "");
        QTest::addRow("import, %s", qPrintable(how)) << "import" << "notes" << how << (ok ? "notes.txt" : "");
    }
}

void TestFileDialog::closedWithCompletionShowing_leavesNoWindow()
{
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(QString, chosen);

    TOpenDialog dlgOpen;
    TSaveDialog dlgSave;
    TOpenDialog &dialog = setUp(kind, dlgOpen, dlgSave);
    dialog.InitialDir = m_dir->path();
    // The owner stands for the main window, shown as the user sees it.
    m_owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_owner));

    bool listShown = false;
    const bool ok = execute(dialog, [&](QFileDialog *d) {
        // As the user would: the folder is listed before the name is typed.
        (void)QTest::qWaitFor([d] { return !shownNames(d).isEmpty(); }, 5000);
        QTest::keyClicks(nameBox(d), typed);
        QWidget *list = completionList(d);
        listShown = list && QTest::qWaitFor([list] { return list->isVisible(); }, 5000);
        if (!listShown) {
            pressCancel(d);
            return;
        }
        // While the list shows, keys go to it first, as on the screen; the
        // first Esc only closes the list.
        if (how == u"enter") {
            QTest::keyClick(list, Qt::Key_Return);
        } else if (how == u"escape") {
            QTest::keyClick(list, Qt::Key_Escape);
            QTest::keyClick(nameBox(d), Qt::Key_Escape);
        } else if (how == u"ok") {
            const auto role = kind == u"save" ? QDialogButtonBox::Save : QDialogButtonBox::Open;
            d->findChild<QDialogButtonBox *>()->button(role)->click();
        } else if (how == u"cancel") {
            pressCancel(d);
        } else {
            d->close();
        }
    });
    const QStringList left = visibleWindowsBut(&m_owner);
    QVERIFY(m_answered);
    QVERIFY(listShown);
    QCOMPARE(ok, !chosen.isEmpty());
    if (ok)
        QCOMPARE(dialog.FileName, path(chosen));
    QCOMPARE(left, QStringList());
}

void TestFileDialog::folderTypedThenEnter_entersItAndHidesCompletion_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("folder");

    for (const char *kind : {"open", "save", "import"}) {
        QTest::addRow("%s, empty folder", kind)      << kind << "other";
        QTest::addRow("%s, folder with files", kind) << kind << "levels";
    }
}

void TestFileDialog::folderTypedThenEnter_entersItAndHidesCompletion()
{
    QFETCH(QString, kind);
    QFETCH(QString, folder);

    TOpenDialog dlgOpen;
    TSaveDialog dlgSave;
    TOpenDialog &dialog = setUp(kind, dlgOpen, dlgSave);
    dialog.InitialDir = m_dir->path();
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("levels")));
    QFile inside(path(QStringLiteral("levels/one.rad")));
    QVERIFY(inside.open(QIODevice::WriteOnly));
    inside.close();
    m_owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_owner));

    bool listShown = false, stayedOpen = false, listLeft = true;
    QString directory;
    const bool ok = execute(dialog, [&](QFileDialog *d) {
        (void)QTest::qWaitFor([d] { return !shownNames(d).isEmpty(); }, 5000);
        QTest::keyClicks(nameBox(d), path(folder));
        QWidget *list = completionList(d);
        listShown = list && QTest::qWaitFor([list] { return list->isVisible(); }, 5000);
        if (listShown) {
            // The list has the keys while it shows, as on the screen.
            QTest::keyClick(list, Qt::Key_Return);
            QCoreApplication::processEvents();
            stayedOpen = d->isVisible();
            directory = d->directory().absolutePath();
            listLeft = list->isVisible();
        }
        pressCancel(d);
    });
    QVERIFY(m_answered);
    QVERIFY(listShown);
    QVERIFY(stayedOpen);
    QCOMPARE(directory, path(folder));
    QVERIFY(!listLeft);
    QVERIFY(!ok);
}

void TestFileDialog::userSettings_notWritten()
{
    // Qt saves a dialog's state (history, view, last folder) when it goes:
    // use an Open and a Save As dialog the way the editor does, let them go.
    {
        TOpenDialog dlgOpen;
        TSaveDialog dlgSave;
        setUpOpen(dlgOpen);
        setUpSave(dlgSave);
        dlgOpen.InitialDir = m_dir->path();
        dlgSave.InitialDir = m_dir->path();
        QVERIFY(execute(dlgOpen, [&](QFileDialog *d) { typeName(d, QStringLiteral("level.rad")); }));
        QVERIFY(execute(dlgSave, [&](QFileDialog *d) { typeName(d, QStringLiteral("saved.rad")); }));
        QVERIFY(!execute(dlgOpen, [&](QFileDialog *d) { pressCancel(d); }));
    }
    QCoreApplication::processEvents();
    QCOMPARE(home->files(), QStringList());
}

int main(int argc, char **argv)
{
    // Created before QApplication so that Qt finds the scratch home from the start, and destroyed
    // after it, so files written while the application shuts down land there too.
    ScratchHome scratch;
    home = &scratch;
    QApplication app(argc, argv);
    // Has a QWidget member and therefore needs the application to exist first.
    TestFileDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filedialog.moc"
