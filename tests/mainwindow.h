#pragma once
// A main window for tests: its program directory (and so its settings file)
// is a temporary folder, and it is shown and exposed as a user would see it.

#include "files.h"
#include "modal.h"

#include "editor/main.h"
#include "widgets/guard.h"
#include "widgets/maskedit.h"
#include "widgets/stringgrid.h"

#include <QAction>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace Qt::StringLiterals;

struct MainWindowFixture {
    std::unique_ptr<QTemporaryDir> dir;
    TformMain *window = nullptr;

    QString programPath() const { return dir->path() + u'/'; }

    void open(const std::function<void(const QString &programDir)> &prepare = {})
    {
        dir = std::make_unique<QTemporaryDir>();
        setProgramDirForTesting(programPath());
        if (prepare)
            prepare(programPath());
        window = new TformMain();
        formMain = window;
        window->resize(640, 480);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
    }

    // Starts the window with a settings file that names radDir as the
    // default RAD directory.
    void openWithRadDir(const QString &radDir)
    {
        open([&](const QString &programDir) {
            writeBytes(programDir + u"varrow.ini"_s, "[defaults]\r\nraddir=" + radDir.toUtf8() + "\r\n");
        });
    }

    void close()
    {
        const QStringList stray = modal::watchdog().stray();
        if (window) {
            window->close();
            delete window;
        }
        window = nullptr;
        formMain = nullptr;
        dir.reset();
        QVERIFY2(stray.isEmpty(), qPrintable(u"unanswered dialogs: "_s + stray.join(u'|')));
    }

    const EditorState &state() const { return window->state(); }

    // The window's parts, found by their object names.
    template <class T>
    T *child(const QString &name) const
    {
        T *found = window->findChild<T *>(name);
        if (!found)
            qFatal("the main window has no %s named %s", T::staticMetaObject.className(), qPrintable(name));
        return found;
    }
    QAction *action(const QString &name) const { return child<QAction>(name); }
    StringGrid *grid() const { return child<StringGrid>(u"gridMain"_s); }
    TStatusBar *sBar() const { return child<TStatusBar>(u"sBar"_s); }
    QLabel *lblRGB() const { return child<QLabel>(u"lblRGB"_s); }
    TMaskEdit *edIntensity() const { return child<TMaskEdit>(u"edIntensity"_s); }
    TPanel *pnlColor() const { return child<TPanel>(u"pnlColor"_s); }
    QToolButton *btnApply() const { return child<QToolButton>(u"btnApply"_s); }

    // Fills the table with entry rows; each row is "texture red green blue intensity".
    void fill(const QList<QList<QByteArray>> &rows)
    {
        StringGrid *grid = this->grid();
        grid->setRowCount(int(rows.size()) + 1);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 5; ++c)
                grid->setCells(c, r + 1, rows[r].value(c));
    }

    QByteArray cell(int col, int row) const { return grid()->Cells(col, row).toByteArray(); }
    QString rowField() const { return sBar()->panelText(1); }
    QString totalField() const { return sBar()->panelText(3); }
};

inline void initTestApplication()
{
    QStandardPaths::setTestModeEnabled(true);
    modal::watchdog();
    application::setTitle(QStringLiteral("CV Varrow"));
}
