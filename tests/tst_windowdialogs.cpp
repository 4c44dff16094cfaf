#include "files.h"
#include "mainwindow.h"
#include "modal.h"

#include <QColorDialog>
#include <QComboBox>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "dialogs/about.h"
#include "dialogs/help.h"
#include "dialogs/options.h"
#include "widgets/image.h"
#include "widgets/maskedit.h"

// The main window's own dialogs answered as a user would: file names typed
// into the name box, colours picked, Cancel pressed.
class TestWindowDialogs : public QObject
{
    Q_OBJECT
    MainWindowFixture f;
    // Assigning a new folder in init() destroys the previous one together with its files, so no
    // file written here by one test reaches the next.
    std::unique_ptr<QTemporaryDir> folder;

    QString path(const QString &name) const { return folder->path() + u'/' + name; }

    // What the file dialog showed, copied while it was open. If seen is still false afterwards, no
    // file dialog was answered.
    struct FileAnswer {
        bool seen = false;
        QString title, directory, nameShown;
    };
    // Answers the next file dialog: types `name` and presses Enter, or
    // cancels when name is empty.
    void answerFile(FileAnswer *seen, const QString &name, std::function<void()> next = {})
    {
        // The lambda runs after answerFile has returned, so it copies name and next. The seen
        // pointer is copied too, but what it points to is not: the caller's FileAnswer must live
        // until the dialog has been answered.
        modal::answer([=](QWidget *w) {
            auto *d = qobject_cast<QFileDialog *>(w);
            if (!d)
                return;
            // This is the object name of the name box in Qt's own file dialog; a native system
            // dialog has no such child widget.
            auto *box = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            seen->seen = true;
            seen->title = d->windowTitle();
            seen->directory = d->directory().absolutePath();
            // Read before anything is typed, so it holds the name the program itself put there.
            seen->nameShown = box->text();
            if (name.isEmpty()) {
                d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
                return;
            }
            // The box can open with the last file's full path in it, and typed characters would be
            // mixed with that text unless it is removed first.
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Delete);
            QTest::keyClicks(box, name);
            // A list of suggestions may have opened while typing; it is hidden so that Return
            // applies to the typed name.
            if (QCompleter *c = box->completer(); c && c->popup()->isVisible())
                c->popup()->hide();
            // Runs before Return because accepting the name can bring up a further box at once,
            // whose answer must already be queued.
            if (next)
                next();
            QTest::keyClick(box, Qt::Key_Return);
        });
    }

private slots:
    void initTestCase() { initTestApplication(); }
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        f.openWithRadDir(folder->path() + u'/');
        // The settings file has given the RAD directory; the tests start
        // without one.
        QFile::remove(f.programPath() + "varrow.ini");
        writeBytes(path("a.rad"), "b\t\t1 2 3 4\r\na\t\t5 6 7 8\r\nc\t\t0 0 0 0\r\n");
    }
    void cleanup()
    {
        modal::closeAll();
        f.close();
    }

    void open_startsInRadDirAndSetsStatus();
    void open_cancel_changesNothing();
    void saveAs_writesCopyAndKeepsCurrentFile();
    void saveAs_missingFolder_showsMessageAndCreatesNothing();
    void saveAs_existingFile_replacedWithoutQuestion();
    void import_throughDialog();
    void colour_ok_data();
    void colour_ok();
    void colour_cancel_changesNothing();
    void help_readsProgramDirFileEachTime();
    void about_closesOnPictureClick();
    void options_ok_storesAndWritesSettings_data();
    void options_ok_storesAndWritesSettings();
    void options_cancel_writesNothing();
};

void TestWindowDialogs::open_startsInRadDirAndSetsStatus()
{
    FileAnswer seen;
    answerFile(&seen, QStringLiteral("a"));  // the default extension is added
    f.action(u"itemFileOpen"_s)->trigger();
    QVERIFY(seen.seen);
    QCOMPARE(seen.title, QStringLiteral("Open RAD File"));
    QCOMPARE(seen.directory, folder->path());
    QCOMPARE(f.state().currentFile, path("a.rad"));
    QCOMPARE(f.window->windowTitle(), "Corvale Varrow RAD Editor - " + path("a.rad"));
    QCOMPARE(f.rowField(), QStringLiteral("1"));
    QCOMPARE(f.totalField(), QStringLiteral("3"));
    QCOMPARE(f.lblRGB()->text(), QStringLiteral("5 , 6 , 7"));

    // The next opening shows the last file's full path.
    FileAnswer again;
    answerFile(&again, QString());
    f.action(u"itemFileOpen"_s)->trigger();
    QCOMPARE(again.nameShown, path("a.rad"));
}

void TestWindowDialogs::open_cancel_changesNothing()
{
    const QString caption = f.window->windowTitle();
    FileAnswer seen;
    answerFile(&seen, QString());
    f.action(u"itemFileOpen"_s)->trigger();
    QVERIFY(seen.seen);
    QCOMPARE(f.window->windowTitle(), caption);
    QCOMPARE(f.rowField(), QStringLiteral("1"));
    QCOMPARE(f.grid()->RowCount(), 2);
}

void TestWindowDialogs::saveAs_writesCopyAndKeepsCurrentFile()
{
    f.window->OpenRadFile(path("a.rad"));
    FileAnswer seen;
    answerFile(&seen, QStringLiteral("copy.rad"));
    f.action(u"itemFileSaveAs"_s)->trigger();
    QCOMPARE(seen.title, QStringLiteral("Save RAD File As"));
    QCOMPARE(readBytes(path("copy.rad")), QByteArray("a\t\t5 6 7 8\r\nb\t\t1 2 3 4\r\nc\t\t0 0 0 0\r\n"));
    QCOMPARE(f.state().currentFile, path("a.rad"));
    QCOMPARE(f.window->windowTitle(), "Corvale Varrow RAD Editor - " + path("a.rad"));
    // Save writes the current file, not the copy.
    f.fill({{"only", "1", "1", "1", "1"}});
    f.action(u"itemFileSave"_s)->trigger();
    QCOMPARE(readBytes(path("a.rad")), QByteArray("only\t\t1 1 1 1\r\n"));
    QCOMPARE(readBytes(path("copy.rad")), QByteArray("a\t\t5 6 7 8\r\nb\t\t1 2 3 4\r\nc\t\t0 0 0 0\r\n"));
}

void TestWindowDialogs::saveAs_missingFolder_showsMessageAndCreatesNothing()
{
    FileAnswer seen;
    modal::BoxRecord box;
    // The message box follows the file dialog.
    answerFile(&seen, QStringLiteral("missing/x.rad"), [&box] { modal::acceptBox(&box); });
    f.action(u"itemFileSaveAs"_s)->trigger();
    QTRY_VERIFY(box.seen);
    QCOMPARE(box.caption, QStringLiteral("CV Varrow"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.text, "Directory does not exist!\n\n" + path("missing/"));
    QVERIFY(!QFileInfo::exists(path("missing")));
}

void TestWindowDialogs::saveAs_existingFile_replacedWithoutQuestion()
{
    writeBytes(path("old.rad"), "old\t\t1 1 1 1\r\n");
    f.fill({{"new", "2", "2", "2", "2"}});
    FileAnswer seen;
    answerFile(&seen, QStringLiteral("old.rad"));
    f.action(u"itemFileSaveAs"_s)->trigger();
    QCOMPARE(readBytes(path("old.rad")), QByteArray("new\t\t2 2 2 2\r\n"));
    QVERIFY(!QApplication::activeModalWidget());
}

void TestWindowDialogs::import_throughDialog()
{
    writeBytes(path("walls.old.txt"), "stone\r\nBrick\r\n");
    FileAnswer seen;
    answerFile(&seen, QStringLiteral("walls.old.txt"));
    f.action(u"itemToolsImport"_s)->trigger();
    QCOMPARE(seen.title, QStringLiteral("Import MORV Texture Dump"));
    QCOMPARE(seen.directory, folder->path());
    QCOMPARE(f.state().currentFile, path("walls.rad"));
    QCOMPARE(f.cell(0, 1), QByteArray("Brick"));
    QCOMPARE(f.cell(0, 2), QByteArray("stone"));
    QCOMPARE(f.totalField(), QStringLiteral("2"));
    QVERIFY(!QFileInfo::exists(path("walls.rad")));
    f.action(u"itemFileSave"_s)->trigger();
    QCOMPARE(readBytes(path("walls.rad")), QByteArray("Brick\t\t0 0 0 0\r\nstone\t\t0 0 0 0\r\n"));
}

void TestWindowDialogs::colour_ok_data()
{
    QTest::addColumn<QColor>("picked");
    QTest::addColumn<QString>("label");
    QTest::newRow("pure blue") << QColor(0, 0, 255) << "0 , 0 , 255";
    // Three different channel values show up a swap of red and blue that a grey would hide.
    QTest::newRow("mixed") << QColor(18, 52, 86) << "18 , 52 , 86";
}

void TestWindowDialogs::colour_ok()
{
    QFETCH(QColor, picked);
    QFETCH(QString, label);
    f.fill({{"t", "1", "2", "3", "40"}});
    f.window->ShowRow(1);  // row 1, the current row since start-up
    QColor started;
    modal::answer([&](QWidget *w) {
        auto *d = qobject_cast<QColorDialog *>(w);
        started = d->currentColor();
        d->setCurrentColor(picked);
        d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    QTest::mouseClick(f.pnlColor(), Qt::LeftButton);
    QCOMPARE(started, QColor(1, 2, 3));
    QCOMPARE(f.lblRGB()->text(), label);
    QCOMPARE((QList<int>{f.state().curRed, f.state().curGreen, f.state().curBlue}),
             (QList<int>{picked.red(), picked.green(), picked.blue()}));
    QCOMPARE(f.pnlColor()->Color(), picked.red() | picked.green() << 8 | picked.blue() << 16);
    QCOMPARE(f.cell(1, 1), QByteArray("1"));  // the table waits for Apply
    QCOMPARE(f.edIntensity()->Text(), QByteArray("40       "));
    QTest::mouseClick(f.btnApply(), Qt::LeftButton);
    QCOMPARE(f.cell(3, 1), QByteArray::number(picked.blue()));
}

void TestWindowDialogs::colour_cancel_changesNothing()
{
    f.fill({{"t", "1", "2", "3", "40"}});
    f.window->ShowRow(1);  // row 1, the current row since start-up
    modal::answer([&](QWidget *w) {
        auto *d = qobject_cast<QColorDialog *>(w);
        d->setCurrentColor(Qt::red);
        d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    });
    QTest::mouseClick(f.pnlColor(), Qt::LeftButton);
    QCOMPARE(f.lblRGB()->text(), QStringLiteral("1 , 2 , 3"));
    QCOMPARE(f.state().curRed, 1);
    QCOMPARE(f.pnlColor()->Color(), 0x02030201);
}

void TestWindowDialogs::help_readsProgramDirFileEachTime()
{
    const QString helpFile = f.programPath() + "ruruvuvuzudo.rtf";
    QString shown;
    QString boxText;
    // The exception box comes first, over the viewer being shown.
    modal::answer([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        boxText = box ? box->text() : QString();
        modal::answer([&](QWidget *viewer) {
            auto *help = qobject_cast<TformHelp *>(viewer);
            shown = help ? help->memoHelp->toPlainText() : QString();
            viewer->close();
        });
        if (box)
            box->button(QMessageBox::Ok)->click();
    });
    f.action(u"Contents1"_s)->trigger();
    QTRY_VERIFY(!formHelp);
    QCOMPARE(boxText, "Cannot open file " + helpFile + u'.');
    QCOMPARE(shown, QStringLiteral("memoHelp"));

    writeBytes(helpFile, "{\\rtf1 Hello {\\b help}\\par}");
    shown.clear();
    modal::answer([&](QWidget *w) {
        shown = qobject_cast<TformHelp *>(w)->memoHelp->toPlainText();
        w->close();
    });
    f.action(u"Contents1"_s)->trigger();
    QCOMPARE(shown.trimmed(), QStringLiteral("Hello help"));
    QVERIFY(!formHelp);
}

void TestWindowDialogs::about_closesOnPictureClick()
{
    bool closed = false;
    modal::answer([&](QWidget *w) {
        auto *about = qobject_cast<TformAbout *>(w);
        QTest::mouseClick(about->Label1, Qt::LeftButton);
        QVERIFY(about->isVisible());
        QTest::mouseClick(about->Image1, Qt::LeftButton, {}, QPoint(160, 60));
        closed = !about->isVisible();
    });
    f.action(u"itemHelpAbout"_s)->trigger();
    QVERIFY(closed);
    QVERIFY(!formAbout);
}

void TestWindowDialogs::options_ok_storesAndWritesSettings_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // The data slot runs once, before init() makes a folder for a row, so the real paths are
    // unknown here. <dir> and <program> are replaced in the test itself.
    QTest::newRow("valid") << "<dir>" << "<dir>/";
    QTest::newRow("missing") << "<dir>/none" << "<program>";
    QTest::newRow("empty") << "" << "<program>";
}

void TestWindowDialogs::options_ok_storesAndWritesSettings()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    typed.replace(u"<dir>"_s, folder->path());
    stored.replace(u"<dir>"_s, folder->path()).replace(u"<program>"_s, f.programPath());

    modal::BoxRecord box;
    modal::answer([&](QWidget *w) {
        auto *options = qobject_cast<TformOptions *>(w);
        QCOMPARE(options->edRadDir->text(), f.state().radDir);
        options->edRadDir->setText(typed);
        modal::acceptBox(&box);
        QTest::mouseClick(options->btnOk, Qt::LeftButton);
    });
    f.action(u"itemToolsOptions"_s)->trigger();
    QTRY_VERIFY(box.seen);
    QCOMPARE(f.state().radDir, stored);
    QCOMPARE(box.text, stored == f.programPath()
                           ? u"Directory is invalid!\n\nUsing Varrow install directory instead."_s
                           : stored);
    QCOMPARE(readBytes(f.programPath() + "varrow.ini"),
             "[defaults]\r\nraddir=" + stored.toUtf8() + "\r\ncurfile=" + f.state().currentFile.toUtf8() + "\r\n");
    QVERIFY(!formOptions);
}

void TestWindowDialogs::options_cancel_writesNothing()
{
    const QString before = f.state().radDir;
    modal::answer([&](QWidget *w) {
        auto *options = qobject_cast<TformOptions *>(w);
        options->edRadDir->setText(u"/"_s);
        QTest::mouseClick(options->btnCancel, Qt::LeftButton);
    });
    f.action(u"itemToolsOptions"_s)->trigger();
    QCOMPARE(f.state().radDir, before);
    QVERIFY(!QFile::exists(f.programPath() + "varrow.ini"));
}

QTEST_MAIN(TestWindowDialogs)
#include "tst_windowdialogs.moc"
