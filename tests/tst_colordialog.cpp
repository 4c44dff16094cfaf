#include "widgets/colordialog.h"
#include "widgets/usersettings.h"

#include <QAbstractButton>

#include "modal.h"
#include "scratchhome.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

ScratchHome *home = nullptr;

// A custom colour the user's own Qt settings file holds: it must never reach
// the program's chooser.
const QRgb SeededColor = 0xff0000ffu;

// The escaped backslash puts a single one in the file, which the INI format of QSettings reads as
// a group separator, so the key is Qt/customColors/0. The colour is written in decimal: 0xff0000ff
// becomes 4278190335.
QByteArray seededSettings()
{
    return QByteArrayLiteral("[Qt]\ncustomColors\\0=") + QByteArray::number(SeededColor) + '\n';
}

QList<QColor> customColors()
{
    QList<QColor> colors;
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        colors.append(QColorDialog::customColor(i));
    return colors;
}

// Does nothing when the box or the button is missing; the chooser then stays open until the
// watchdog in execute closes it.
void press(QColorDialog *d, QDialogButtonBox::StandardButton which)
{
    if (auto *box = d->findChild<QDialogButtonBox *>())
        if (QAbstractButton *button = box->button(which))
            button->click();
}

// Goes through the chooser's own button, found by its English caption with the mnemonic, so a
// translated Qt would leave the colour unadded.
void addToCustomColors(QColorDialog *d, const QColor &color)
{
    d->setCurrentColor(color);
    for (QPushButton *button : d->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("&Add to Custom Colors"))
            button->click();
    }
}

} // namespace

class TestColorDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void customColors_notReadFromUserSettings();
    void ok_givesChosenColor_data();
    void ok_givesChosenColor();
    void cancel_changesNothing_data();
    void cancel_changesNothing();
    void customColors_keptAfterOk_restoredAfterCancel();
    void oneQtDialog_ownNotNative();
    void userSettings_neitherReadNorWritten();

private:
    // Runs Execute with answer acting on the open chooser. A watchdog closes
    // the chooser should the answer leave it open.
    bool execute(const std::function<void(QColorDialog *)> &answer);

    QWidget m_owner;
    std::unique_ptr<TColorDialog> m_dlgColor;
    bool m_answered = false;
};

void TestColorDialog::init()
{
    m_dlgColor = std::make_unique<TColorDialog>();
}

void TestColorDialog::cleanup()
{
    modal::closeAll();
}

// Execute blocks until the chooser closes, so the answer is registered beforehand. m_answered is
// set only when the widget handed over is a QColorDialog, which tells a cancelled chooser from one
// that did not open.
bool TestColorDialog::execute(const std::function<void(QColorDialog *)> &answer)
{
    m_answered = false;
    modal::answer([this, answer](QWidget *w) {
        if (auto *d = qobject_cast<QColorDialog *>(w)) {
            m_answered = true;
            answer(d);
        }
    });
    // A local timer, destroyed on return, so a late timeout cannot close the chooser of a later
    // test.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [] { modal::closeAll(); });
    watchdog.start(20000);
    return m_dlgColor->Execute(&m_owner);
}

// Slots that nobody has set are white in Qt, so the seeded blue in slot 0 would show up here had
// the user's file been read.
void TestColorDialog::customColors_notReadFromUserSettings()
{
    for (const QColor &color : customColors())
        QCOMPARE(color, QColor(Qt::white));
}

void TestColorDialog::ok_givesChosenColor_data()
{
    QTest::addColumn<TColor>("start");
    QTest::addColumn<QColor>("shown");
    QTest::addColumn<QColor>("chosen");
    QTest::addColumn<TColor>("color");

    // A TColor keeps red in the lowest byte, then green, then blue: 0x00FF0000 is blue, and
    // 0x02563412 shows as red 0x12, green 0x34, blue 0x56 with the top byte dropped.
    QTest::newRow("black to blue")     << TColor(0)          << QColor(0, 0, 0)          << QColor(0, 0, 255)   << TColor(0x00FF0000);
    QTest::newRow("red to green")      << TColor(0x0000FF)   << QColor(255, 0, 0)        << QColor(0, 255, 0)   << TColor(0x0000FF00);
    QTest::newRow("flag byte ignored") << TColor(0x02563412) << QColor(0x12, 0x34, 0x56) << QColor(1, 2, 3)     << TColor(0x00030201);
    QTest::newRow("all bits set")      << TColor(-1)         << QColor(255, 255, 255)    << QColor(255, 255, 255) << TColor(0x00FFFFFF);
    // The invalid QColor makes the test press OK without choosing; the result still loses its top
    // byte, 0x02102030 becoming 0x00102030.
    QTest::newRow("kept as shown")     << TColor(0x02102030) << QColor(0x30, 0x20, 0x10) << QColor()            << TColor(0x00102030);
}

void TestColorDialog::ok_givesChosenColor()
{
    QFETCH(TColor, start);
    QFETCH(QColor, shown);
    QFETCH(QColor, chosen);
    QFETCH(TColor, color);

    m_dlgColor->setColor(start);
    QColor shownAtStart;
    const bool ok = execute([&](QColorDialog *d) {
        shownAtStart = d->currentColor();
        if (chosen.isValid())
            d->setCurrentColor(chosen);
        press(d, QDialogButtonBox::Ok);
    });
    QVERIFY(m_answered);
    QVERIFY(ok);
    QCOMPARE(shownAtStart, shown);
    QCOMPARE(m_dlgColor->Color(), color);
}

void TestColorDialog::cancel_changesNothing_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("cancel button") << u"cancel"_s;
    QTest::newRow("escape")        << u"escape"_s;
    QTest::newRow("close box")     << u"close box"_s;
}

void TestColorDialog::cancel_changesNothing()
{
    QFETCH(QString, how);

    m_dlgColor->setColor(0x02123456);
    const bool ok = execute([how](QColorDialog *d) {
        d->setCurrentColor(QColor(255, 0, 0));
        auto *box = d->findChild<QDialogButtonBox *>();
        modal::closeAs(how, d, box->button(QDialogButtonBox::Ok), box->button(QDialogButtonBox::Cancel), d);
    });
    QVERIFY(m_answered);
    QVERIFY(!ok);
    QCOMPARE(m_dlgColor->Color(), TColor(0x02123456));
}

void TestColorDialog::customColors_keptAfterOk_restoredAfterCancel()
{
    const QList<QColor> before = customColors();
    const QColor first(10, 20, 30);
    const QColor second(40, 50, 60);

    QVERIFY(execute([&](QColorDialog *d) {
        addToCustomColors(d, first);
        press(d, QDialogButtonBox::Ok);
    }));
    const QList<QColor> afterOk = customColors();
    QVERIFY(afterOk != before);
    QVERIFY(afterOk.contains(first));

    QList<QColor> offeredNextTime;
    QList<QColor> editedBeforeCancel;
    QVERIFY(!execute([&](QColorDialog *d) {
        // Both lists are read while the chooser is open: the first shows what the earlier OK
        // carried over, the second proves that the edit had reached Qt before Cancel undid it.
        offeredNextTime = customColors();
        addToCustomColors(d, second);
        editedBeforeCancel = customColors();
        press(d, QDialogButtonBox::Cancel);
    }));
    QCOMPARE(offeredNextTime, afterOk);
    QVERIFY(editedBeforeCancel.contains(second));
    QCOMPARE(customColors(), afterOk);
}

void TestColorDialog::oneQtDialog_ownNotNative()
{
    // A round whose chooser is native, hidden or parented elsewhere adds nothing, so the size
    // check fails before the pointers are compared.
    QList<QColorDialog *> seen;
    for (int i = 0; i < 2; ++i) {
        execute([&](QColorDialog *d) {
            if (d->testOption(QColorDialog::DontUseNativeDialog) && d->isVisible()
                && d->parentWidget() == &m_owner)
                seen.append(d);
            press(d, QDialogButtonBox::Cancel);
        });
    }
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(0), seen.at(1));
}

void TestColorDialog::userSettings_neitherReadNorWritten()
{
    // Qt writes custom colours when a chooser whose colours were set goes away.
    QVERIFY(execute([&](QColorDialog *d) {
        addToCustomColors(d, QColor(70, 80, 90));
        press(d, QDialogButtonBox::Ok);
    }));
    m_dlgColor.reset();
    QCoreApplication::processEvents();

    QStringList seeded;
    for (const QString &folder : home->qtConfigFolders()) {
        QFile file(folder + QStringLiteral("/QtProject.conf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), seededSettings());
        seeded.append(QDir(home->path()).relativeFilePath(file.fileName()));
    }
    seeded.sort();
    QCOMPARE(home->files(), seeded);

    // The seed lies where Qt would have looked: the test above means something.
    const QString qtFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qtFolder);
    QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
    QCOMPARE(settings.value(QStringLiteral("Qt/customColors/0")).toUInt(), SeededColor);
    isolateQtUserSettings();
}

// Written by hand instead of using QTEST_MAIN so that the seed files are on disk before
// QApplication starts. test is declared after app because its QWidget member must be destroyed
// before the application is.
int main(int argc, char **argv)
{
    ScratchHome scratch;
    home = &scratch;
    for (const QString &folder : scratch.qtConfigFolders()) {
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/QtProject.conf"));
        if (!file.open(QIODevice::WriteOnly) || file.write(seededSettings()) < 0)
            return 1;
    }
    QApplication app(argc, argv);
    TestColorDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_colordialog.moc"
