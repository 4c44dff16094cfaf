#pragma once
// A main window for tests: its program directory (and so its settings file)
// is a temporary folder, and it is shown and exposed as a user would see it.

#include "modal.h"

#include "editor/main.h"
#include "widgets/guard.h"
#include "widgets/stringgrid.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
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

    // Fills the table with entry rows; each row is "texture red green blue intensity".
    void fill(const QList<QList<QByteArray>> &rows)
    {
        StringGrid *grid = window->gridMain;
        grid->setRowCount(int(rows.size()) + 1);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 5; ++c)
                grid->setCells(c, r + 1, rows[r].value(c));
    }

    QByteArray cell(int col, int row) const { return window->gridMain->Cells(col, row).toByteArray(); }
    QString rowField() const { return window->sBar->panelText(1); }
    QString totalField() const { return window->sBar->panelText(3); }
};

inline void initTestApplication()
{
    QStandardPaths::setTestModeEnabled(true);
    modal::watchdog();
    application::setTitle(QStringLiteral("CV Varrow"));
}
