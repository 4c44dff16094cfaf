#include "core/rtfreader.h"
#include "dialogs/about.h"
#include "dialogs/help.h"
#include "widgets/guard.h"
#include "widgets/image.h"
#include <QAbstractButton> // modal.h uses it without including it
#include "modal.h"
#include "specialfile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QtEndian>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kShippedHelp = QStringLiteral(VARROW_SHIPPED_HELP);

// What one opening of the help viewer showed.
struct HelpRun {
    modal::BoxRecord box;
    bool viewerSeen = false;
    QString text;
    QTextDocument *document = nullptr; // valid inside inspect only
};

// Runs Help Contents as the main window does and closes the viewer once it
// is up; inspect sees it first.
HelpRun openHelp(QWidget *owner, const QString &path,
                 const std::function<void(TformHelp &)> &inspect = {})
{
    HelpRun run;
    // Runs while runOwnDialog below is still blocking, so the reference to run stays valid. The
    // text is copied before Close(), as the viewer may not outlive the command. A widget of
    // another type is ignored, leaving viewerSeen false.
    auto onViewer = [&run, inspect](QWidget *w) {
        auto *viewer = qobject_cast<TformHelp *>(w);
        if (!viewer)
            return;
        run.viewerSeen = true;
        run.text = viewer->memoHelp->toPlainText();
        if (inspect)
            inspect(*viewer);
        viewer->Close();
    };
    // The first modal widget may be an error box or the viewer itself. For a box, its fields are
    // recorded, OK is clicked and onViewer is registered for the viewer that follows; otherwise
    // the widget goes straight to onViewer.
    modal::answer([&run, onViewer](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            run.box.seen = true;
            run.box.objectName = box->objectName();
            run.box.caption = box->windowTitle();
            run.box.text = box->text();
            run.box.icon = box->icon();
            box->button(QMessageBox::Ok)->click();
            modal::answer(onViewer);
        } else {
            onViewer(w);
        }
    });
    // The path is set in the setup callback, so the form gets it before it is shown. The return
    // value is not needed, since run already holds what the callbacks saw.
    const int result = runOwnDialog(owner, formHelp,
        [&](TformHelp &f) { f.helpFile = path; }, [](TformHelp &) {});
    Q_UNUSED(result);
    return run;
}

// QVERIFY and QCOMPARE return from this helper and not from the test that called it. A failed
// write marks the test as failed, but its remaining lines still run.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(data), data.size());
}

// Reads four bytes at any offset, aligned or not. There is no bounds check, so the caller must
// have confirmed the length first.
quint32 le32(const QByteArray &data, int at) { return qFromLittleEndian<quint32>(data.constData() + at); }
quint16 le16(const QByteArray &data, int at) { return qFromLittleEndian<quint16>(data.constData() + at); }

} // namespace

class TestHelpAbout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void helpLayout();
    void helpShowsShippedText();
    void helpDescribesMessagesAndOptions_data();
    void helpDescribesMessagesAndOptions();
    void helpFailure_data();
    void helpFailure();
    void helpSpecialFile_data();
    void helpSpecialFile();
    void helpPlainTextWraps();
    void helpReadsChangedFile();
    void helpResizes();

    void aboutLayout();
    void aboutClick_data();
    void aboutClick();
    void aboutOpensAfresh();
    void escapeLeavesOpen_data();
    void escapeLeavesOpen();
    void aboutBitmap();
    void windowIcon();

private:
    std::unique_ptr<QWidget> m_main;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestHelpAbout::initTestCase()
{
    // Redirects the standard paths to test locations, so the run does not touch the user's own
    // settings.
    QStandardPaths::setTestModeEnabled(true);
    // helpFailure expects this title as the caption of the error box.
    application::setTitle(u"CV Varrow"_s);
}

void TestHelpAbout::init()
{
    // init runs before each test function and each data row, so files written by one row cannot
    // affect another.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_main = std::make_unique<QWidget>();
    // A fixed geometry gives the centring checks a known rectangle to compare with.
    m_main->setGeometry(100, 80, 640, 480);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void TestHelpAbout::cleanup()
{
    // Dialogs go before the main window that owns them. The two global form pointers must then be
    // null, which shows that each command cleared its own.
    modal::closeAll();
    QCOMPARE(formHelp, nullptr);
    QCOMPARE(formAbout, nullptr);
    m_main.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty()
            || std::none_of(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend(),
                            [](QWidget *w) { return w->isVisible(); }));
}

void TestHelpAbout::helpLayout()
{
    // Built directly and not shown, so the checks below see the form's initial values before any
    // file is loaded.
    TformHelp help(m_main.get());
    QCOMPARE(help.helpFile, QString());
    QCOMPARE(help.windowTitle(), u"Help Contents"_s);
    QCOMPARE(help.size(), QSize(535, 400));
    // This initial text is what helpFailure and helpReadsChangedFile look for to prove that a
    // failed load left the memo untouched.
    QCOMPARE(help.memoHelp->toPlainText(), u"memoHelp"_s);
    QVERIFY(help.memoHelp->isReadOnly());
    QCOMPARE(help.memoHelp->lineWrapMode(), QTextEdit::WidgetWidth);
    QCOMPARE(help.memoHelp->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(help.memoHelp->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(help.font().family(), u"Arial"_s);
    QCOMPARE(help.font().pixelSize(), 13);
    QCOMPARE(help.memoHelp->font().pixelSize(), 13);
    const Qt::WindowFlags flags = help.windowFlags();
    QVERIFY(flags & Qt::WindowStaysOnTopHint);
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowMaximizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::MSWindowsFixedSizeDialogHint));
    // Together with the missing fixed-size flag, open minimum and maximum sizes let the user
    // resize the viewer, which helpResizes relies on.
    QCOMPARE(help.minimumSize(), QSize(0, 0));
    QCOMPARE(help.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    // Shown modally over the main window, centred on it.
    QRect geometry;
    bool modalSeen = false;
    writeFile(m_dir->filePath(u"help.txt"_s), "x");
    const HelpRun run = openHelp(m_main.get(), m_dir->filePath(u"help.txt"_s), [&](TformHelp &f) {
        geometry = f.frameGeometry();
        // Both conditions are read while the dialog is up, because neither would hold after it has
        // closed.
        modalSeen = f.isModal() && QApplication::activeModalWidget() == &f;
    });
    QVERIFY(run.viewerSeen);
    QVERIFY(modalSeen);
    QCOMPARE(geometry.center(), m_main->frameGeometry().center());
}

void TestHelpAbout::helpShowsShippedText()
{
    QVERIFY(QFile::exists(kShippedHelp));
    QString firstLine;
    bool hasBold = false;
    bool hasCentred = false;
    const HelpRun run = openHelp(m_main.get(), kShippedHelp, [&](TformHelp &f) {
        QTextDocument *doc = f.memoHelp->document();
        firstLine = doc->firstBlock().text();
        hasCentred = doc->firstBlock().blockFormat().alignment() & Qt::AlignHCenter;
        // Formatting is stored per fragment, so every block and every fragment in it is walked;
        // one bold run is enough to set the flag.
        for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                hasBold = hasBold || it.fragment().charFormat().fontWeight() >= QFont::Bold;
        // A maximum above zero means that the text is taller than the visible area.
        QVERIFY(f.memoHelp->verticalScrollBar()->maximum() > 0);
    });
    QVERIFY(!run.box.seen);
    QVERIFY(run.viewerSeen);
    QCOMPARE(firstLine, u"Varrow"_s);
    QVERIFY(hasBold);
    QVERIFY(hasCentred);
    // A backslash or brace in the visible text would mean that RTF markup was shown literally
    // instead of being interpreted.
    QVERIFY(!run.text.contains(u'\\'));
    QVERIFY(!run.text.contains(u'{'));
    for (const QString &term : {u"RAD file"_s, u"New"_s, u"Open..."_s, u"Save As..."_s, u"Exit"_s,
                                u"Cut"_s, u"Copy"_s, u"Paste"_s, u"Insert..."_s, u"Options..."_s,
                                u"Import Texture Dump..."_s, u"Clear All Textures"_s, u"Contents"_s,
                                u"About..."_s, u"APPLY CHANGES"_s, u"+ 1000"_s, u"Colour swatch"_s,
                                u"Total"_s, u"varrow.ini"_s, u"[defaults]"_s, u"raddir"_s, u"curfile"_s})
        QVERIFY2(run.text.contains(term), qPrintable(term));
}

void TestHelpAbout::helpDescribesMessagesAndOptions_data()
{
    QTest::addColumn<QString>("section"); // the block that opens it starts so
    QTest::addColumn<bool>("heading");    // the text starts a bold line of its own; else it is anywhere in it
    QTest::addColumn<QString>("text");

    const QString messages = u"Messages"_s;
    for (const QString &message : {u"'...' is not a valid integer value"_s, u"Cannot open file ..."_s,
                                   u"Cannot create file ..."_s, u"Directory does not exist!"_s,
                                   u"Directory is invalid!"_s, u"Cannot create a directory with no name!"_s,
                                   u"No such file or directory"_s, u"Unable to write to ...varrow.ini"_s,
                                   u"Cannot open file ...: it has text after a NUL byte"_s, u"Stream write error"_s,
                                   u"Not enough memory to open ..."_s, u"Not enough memory to import ..."_s,
                                   u"Not enough memory to save ..."_s, u"Not enough memory to complete the command"_s,
                                   u"Failed to Load Stream"_s, u"Clear the Texture List?"_s, u"File not found"_s})
        QTest::newRow(qPrintable(message)) << messages << true << message;
    // The system's own texts the browser shows for a folder it cannot enter.
    for (const QString &error : {u"Not a directory"_s, u"Permission denied"_s, u"File name too long"_s})
        QTest::newRow(qPrintable(error)) << messages << false << error;

    const QString options = u"Options..."_s;
    QTest::newRow("empty field") << options << false << u"An empty field"_s;
    QTest::newRow("install directory") << options << false << u"install directory"_s;
    QTest::newRow("relative path as typed") << options << false << u"stored as you typed it"_s;
    QTest::newRow("browsing moves the working directory") << options << false
                                                          << u"becomes Varrow's working directory"_s;
}

// Read by the project's own reader, as rich text.
void TestHelpAbout::helpDescribesMessagesAndOptions()
{
    QFETCH(QString, section);
    QFETCH(bool, heading);
    QFETCH(QString, text);
    QFile file(kShippedHelp);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QTextDocument doc;
    QVERIFY(readRtf(file.readAll(), doc));

    QTextBlock start = doc.firstBlock();
    while (start.isValid() && !start.text().startsWith(section))
        start = start.next();
    QVERIFY2(start.isValid(), qPrintable(section));
    // The section ends where a heading larger than its text begins.
    const auto size = [](const QTextBlock &b) { return QTextCursor(b).charFormat().fontPointSize(); };
    const qreal bodySize = size(start.next());
    QList<QTextBlock> blocks{start};
    for (QTextBlock b = start.next(); b.isValid() && size(b) <= bodySize; b = b.next())
        blocks << b;
    QVERIFY(blocks.size() > 1);

    bool found = false;
    for (const QTextBlock &b : blocks) {
        if (heading)
            found = found || (b.text().startsWith(text) && QTextCursor(b).charFormat().fontWeight() >= QFont::Bold);
        else
            found = found || b.text().contains(text);
    }
    QVERIFY2(found, qPrintable(text));
}

void TestHelpAbout::helpFailure_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // null: nothing at that path
    QTest::addColumn<bool>("directory");
    QTest::addColumn<qint64>("size"); // above 0: the file is made this large
    QTest::addColumn<QString>("message"); // %1: the path

    const QString name = u"ruruvuvuzudo.rtf"_s;
    QTest::newRow("missing") << name << QByteArray() << false << qint64(0) << u"Cannot open file %1."_s;
    QTest::newRow("directory") << name << QByteArray() << true << qint64(0) << u"Cannot open file %1."_s;
    // The explicit length of 16 keeps the NUL bytes; without it the array would end at the first
    // one, after eight bytes.
    QTest::newRow("binary") << name << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << false << qint64(0)
                            << u"Failed to Load Stream."_s;
    // Six bytes: the byte order mark, then 'a' and a NUL as two 16-bit units. The literal is split
    // because 'a' is a hex digit and would otherwise be read as part of the \xfe escape.
    QTest::newRow("utf-16 with a nul") << name << QByteArray("\xff\xfe" "a\0\0\0", 6) << false << qint64(0)
                                      << u"Failed to Load Stream."_s;
    // 16 << 20 is 16,777,216, so the file is one byte larger than 16 MiB. Its content starts as
    // RTF, and helpFailure stretches it from 7 bytes to this size.
    QTest::newRow("too large to show") << name << QByteArray("{\\rtf1 ") << false << qint64((16 << 20) + 1)
                                      << u"Failed to Load Stream."_s;
}

void TestHelpAbout::helpFailure()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, directory);
    QFETCH(qint64, size);
    QFETCH(QString, message);
    const QString path = m_dir->filePath(name);
    if (directory)
        QVERIFY(QDir().mkdir(path));
    else if (!content.isNull())
        writeFile(path, content);
    // Must follow the write, because writeFile truncates the file and would undo the new size.
    if (size > 0)
        QVERIFY(QFile::resize(path, size));

    const HelpRun run = openHelp(m_main.get(), path);
    QVERIFY(run.box.seen);
    QCOMPARE(run.box.objectName, u"exceptionBox"_s);
    QCOMPARE(run.box.caption, u"CV Varrow"_s);
    QCOMPARE(run.box.icon, QMessageBox::Critical);
    // arg() is applied to messages that hold %1; on one without a placeholder it would print a
    // warning.
    QCOMPARE(run.box.text, message.contains(u"%1"_s) ? message.arg(path) : message);
    // The viewer opens all the same, with its own text.
    QVERIFY(run.viewerSeen);
    QCOMPARE(run.text, u"memoHelp"_s);
}

void TestHelpAbout::helpSpecialFile_data()
{
    addSpecialRows();
}

void TestHelpAbout::helpSpecialFile()
{
    QFETCH(Special, kind);
    const QString path = specialFileIn(kind, m_dir->path());
    if (path.isEmpty())
        QSKIP("cannot make one here");
    const SpecialFileGuard safety(kind == Special::Fifo ? path : QString());
    const HelpRun run = openHelp(m_main.get(), path);
    QVERIFY2(!safety.released(), "the viewer waited for a writer");
    QVERIFY(run.box.seen);
    QCOMPARE(run.box.objectName, u"exceptionBox"_s);
    QCOMPARE(run.box.text, u"Cannot open file %1."_s.arg(path));
    QVERIFY(run.viewerSeen);
    QCOMPARE(run.text, u"memoHelp"_s);
}

void TestHelpAbout::helpPlainTextWraps()
{
    const QString path = m_dir->filePath(u"ruruvuvuzudo.rtf"_s);
    // 60 times 12 characters less the trailing blank gives 719, far more than fits on one line of
    // a 535 pixel wide viewer.
    const QByteArray longLine = QByteArray("plain words ").repeated(60).trimmed();
    // The file has an .rtf name but does not begin with RTF markup, so it must be shown as plain
    // text. The braces in the last line have to survive, and each CR LF pair must become one line
    // break.
    writeFile(path, "First line\r\n" + longLine + "\r\n{\\b not rich}");
    int wrappedLines = 0;
    bool plainFormat = false;
    const HelpRun run = openHelp(m_main.get(), path, [&](TformHelp &f) {
        const QTextBlock second = f.memoHelp->document()->firstBlock().next();
        // The line count comes from the finished layout, so it is read while the viewer is on
        // screen.
        wrappedLines = second.layout()->lineCount();
        plainFormat = !QTextCursor(second).charFormat().hasProperty(QTextFormat::FontPointSize);
    });
    QVERIFY(!run.box.seen);
    QCOMPARE(run.text, u"First line\n"_s + QString::fromLatin1(longLine) + u"\n{\\b not rich}"_s);
    QVERIFY(plainFormat);
    QVERIFY(wrappedLines > 1);
}

void TestHelpAbout::helpReadsChangedFile()
{
    const QString path = m_dir->filePath(u"ruruvuvuzudo.rtf"_s);
    writeFile(path, R"({\rtf1 First text.})");
    // Each opening has to read the file again. Reusing the text of an earlier one would fail the
    // second comparison, and the third opening would show no error after the file is removed.
    QCOMPARE(openHelp(m_main.get(), path).text, u"First text."_s);
    writeFile(path, R"({\rtf1 Second text.\par Two lines.})");
    QCOMPARE(openHelp(m_main.get(), path).text, u"Second text.\nTwo lines."_s);
    QFile::remove(path);
    const HelpRun gone = openHelp(m_main.get(), path);
    QVERIFY(gone.box.seen);
    QCOMPARE(gone.text, u"memoHelp"_s);
}

void TestHelpAbout::helpResizes()
{
    QSize before, after, areaAfter;
    bool scrolls = false;
    const HelpRun run = openHelp(m_main.get(), kShippedHelp, [&](TformHelp &f) {
        before = f.memoHelp->size();
        f.resize(800, 600);
        // Lets pending layout and scroll bar updates run before sizes are measured; without it the
        // memo could still report its old size.
        QCoreApplication::processEvents();
        after = f.memoHelp->size();
        areaAfter = f.size();
        scrolls = f.memoHelp->verticalScrollBar()->isVisible();
    });
    QVERIFY(run.viewerSeen);
    QCOMPARE(before, QSize(535, 400));
    // The memo must fill the form exactly, so its new size equals that of the form.
    QCOMPARE(after, areaAfter);
    QCOMPARE(after, QSize(800, 600));
    QVERIFY(scrolls);
}

void TestHelpAbout::aboutLayout()
{
    TformAbout about(m_main.get());
    QVERIFY(about.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(about.size(), QSize(320, 240));
    QCOMPARE(about.minimumSize(), QSize(320, 240));
    QCOMPARE(about.maximumSize(), QSize(320, 240));
    QCOMPARE(about.Image1->geometry(), QRect(0, 0, 320, 240));
    QCOMPARE(about.Image1->pixmap().size(), QSize(320, 240));
    QCOMPARE(about.Label1->geometry(), QRect(16, 200, 289, 16));
    QCOMPARE(about.Label1->text(), u"version 1.0"_s + QString(27, u' ') + u"01/27/2001"_s);
    QCOMPARE(about.Label1->font().family(), u"Arial"_s);
    QCOMPARE(about.Label1->font().pixelSize(), 13);
    // The alignment also carries vertical flags, so the mask leaves the horizontal part alone for
    // the comparison.
    QCOMPARE(int(about.Label1->alignment() & Qt::AlignHorizontal_Mask), int(Qt::AlignHCenter));
    QCOMPARE(about.Label2->geometry(), QRect(76, 220, 165, 14));
    QVERIFY(!about.Label2->text().isEmpty());
    QCOMPARE(about.Label2->font().pixelSize(), 11);
    QCOMPARE(int(about.Label2->alignment() & Qt::AlignHorizontal_Mask), int(Qt::AlignHCenter));
    for (QLabel *label : {about.Label1, about.Label2}) {
        // With no background of their own, the labels let the picture show through around the
        // text.
        QVERIFY(!label->autoFillBackground());
        QCOMPARE(label->parentWidget(), &about);
    }
    // The labels lie over the picture.
    QCOMPARE(about.childAt(160, 207), about.Label1);
    QCOMPARE(about.childAt(158, 226), about.Label2);
    QCOMPARE(about.childAt(160, 100), about.Image1);
    // The whole label text fits its rectangle.
    for (QLabel *label : {about.Label1, about.Label2})
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());

    QRect geometry;
    modal::answer([&](QWidget *w) {
        geometry = w->frameGeometry();
        w->close();
    });
    runOwnDialog(m_main.get(), formAbout, [](TformAbout &) {}, [](TformAbout &) {});
    QCOMPARE(geometry.size(), QSize(320, 240));
    QCOMPARE(geometry.center(), m_main->frameGeometry().center());
}

void TestHelpAbout::aboutClick_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("closes");
    // The first label covers x 16 to 304 and y 200 to 215, the second x 76 to 240 and y 220 to
    // 233. So (60, 218) lies in the gap between them and (40, 228) left of the second, and both
    // hit the picture, while (240, 233) is the second label's last pixel.
    QTest::newRow("picture centre") << QPoint(160, 100) << true;
    QTest::newRow("top left corner") << QPoint(1, 1) << true;
    QTest::newRow("bottom right corner") << QPoint(318, 238) << true;
    QTest::newRow("beside the second label") << QPoint(40, 228) << true;
    QTest::newRow("between the labels' rows") << QPoint(60, 218) << true;
    QTest::newRow("first label") << QPoint(160, 207) << false;
    QTest::newRow("first label, left edge") << QPoint(17, 201) << false;
    QTest::newRow("first label, right edge") << QPoint(303, 214) << false;
    QTest::newRow("second label") << QPoint(158, 226) << false;
    QTest::newRow("second label, corner") << QPoint(240, 233) << false;
}

void TestHelpAbout::aboutClick()
{
    QFETCH(QPoint, at);
    QFETCH(bool, closes);
    bool seen = false;
    bool closedByClick = false;
    modal::answer([&](QWidget *w) {
        auto *about = qobject_cast<TformAbout *>(w);
        if (!about)
            return;
        seen = true;
        // The native window must be on screen before windowHandle() can receive the click. A
        // failure here returns from the callback alone.
        QVERIFY(QTest::qWaitForWindowExposed(about));
        // A click where the user clicks: the widget on top takes it.
        QTest::mouseClick(about->windowHandle(), Qt::LeftButton, {}, at);
        closedByClick = !about->isVisible();
        // When the click leaves the box open, it must be ended here or runOwnDialog would not
        // return. 42 differs from mrCancel, so the result shows which way the box ended.
        if (!closedByClick)
            about->done(42);
    });
    const int result = runOwnDialog(m_main.get(), formAbout, [](TformAbout &) {}, [](TformAbout &) {});
    QVERIFY(seen);
    QCOMPARE(closedByClick, closes);
    QCOMPARE(result, closes ? int(TForm::mrCancel) : 42);
}

void TestHelpAbout::aboutOpensAfresh()
{
    // A QPointer becomes null when its object is deleted, so it can be tested after the dialog is
    // gone; a plain pointer would dangle.
    QList<QPointer<TformAbout>> boxes;
    for (int i = 0; i < 2; ++i) {
        modal::answer([&](QWidget *w) {
            auto *about = qobject_cast<TformAbout *>(w);
            boxes.append(about);
            // The global pointer must name the box being shown, not one left from the previous
            // round.
            QCOMPARE(formAbout, about);
            about->Image1Click();
        });
        QCOMPARE(runOwnDialog(m_main.get(), formAbout, [](TformAbout &) {}, [](TformAbout &) {}),
                 int(TForm::mrCancel));
    }
    QCOMPARE(boxes.size(), 2);
    // Each box was destroyed when its command ended.
    QVERIFY(boxes[0].isNull());
    QVERIFY(boxes[1].isNull());
}

void TestHelpAbout::escapeLeavesOpen_data()
{
    QTest::addColumn<bool>("about"); // else the help viewer
    QTest::newRow("about box") << true;
    QTest::newRow("help viewer") << false;
}

// Neither window has a Cancel: Esc, which a dialog takes as Cancel, leaves
// it open; the picture and the close box still close it.
void TestHelpAbout::escapeLeavesOpen()
{
    QFETCH(bool, about);
    const QString path = m_dir->filePath(u"ruruvuvuzudo.rtf"_s);
    writeFile(path, R"({\rtf1 Help.})");
    bool seen = false;
    bool openAfterEscape = false;
    bool closedTheirWay = false;
    QString keysTo;
    modal::answer([&](QWidget *w) {
        auto *form = qobject_cast<TForm *>(w);
        if (!form)
            return;
        seen = true;
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // Pressed on the window: it goes where the keyboard focus is.
        QTest::keyClick(form->windowHandle(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        keysTo = form->focusWidget() ? form->focusWidget()->objectName() : QString();
        openAfterEscape = form->isVisible();
        if (about)
            QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, QPoint(160, 100));
        else
            form->close();
        closedTheirWay = !form->isVisible();
        if (!closedTheirWay)
            form->done(42);
    });
    const int result = about
        ? runOwnDialog(m_main.get(), formAbout, [](TformAbout &) {}, [](TformAbout &) {})
        : runOwnDialog(m_main.get(), formHelp, [&](TformHelp &f) { f.helpFile = path; }, [](TformHelp &) {});
    QVERIFY(seen);
    if (!about)
        QCOMPARE(keysTo, u"memoHelp"_s);
    QVERIFY(openAfterEscape);
    QVERIFY(closedTheirWay);
    QCOMPARE(result, int(TForm::mrCancel));
}

void TestHelpAbout::aboutBitmap()
{
    QFile file(u":/forms/about.bmp"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bmp = file.readAll();
    // 54 header bytes plus 320 x 240 pixels of 3 bytes each, 230400, make 230454. A row takes 960
    // bytes, a multiple of four, so no padding is added. Checking this first also keeps the fixed
    // offsets below in range.
    QCOMPARE(bmp.size(), 230454);
    QCOMPARE(bmp.left(2), QByteArray("BM"));
    QCOMPARE(le32(bmp, 2), 230454u); // file size
    QCOMPARE(le32(bmp, 6), 0u); // reserved
    QCOMPARE(le32(bmp, 10), 54u); // pixels after both headers
    QCOMPARE(le32(bmp, 14), 40u); // BITMAPINFOHEADER
    QCOMPARE(qint32(le32(bmp, 18)), 320);
    QCOMPARE(qint32(le32(bmp, 22)), 240); // positive: bottom-up
    // One colour plane, followed by 24 bits per pixel.
    QCOMPARE(le16(bmp, 26), quint16(1));
    QCOMPARE(le16(bmp, 28), quint16(24));
    QCOMPARE(le32(bmp, 30), 0u); // BI_RGB
    QCOMPARE(le32(bmp, 34), 230400u);
    // Horizontal and vertical resolution in pixels per metre; 2835 is about 72 dots per inch.
    QCOMPARE(le32(bmp, 38), 2835u);
    QCOMPARE(le32(bmp, 42), 2835u);
    QCOMPARE(le32(bmp, 46), 0u);
    QCOMPARE(le32(bmp, 50), 0u);

    QImage image;
    QVERIFY(image.loadFromData(bmp, "BMP"));
    QCOMPARE(image.size(), QSize(320, 240));
    // Bottom-up: the first stored row is the picture's last, the pale band
    // under the labels; the top of the picture is dark.
    const uchar *lastRow = reinterpret_cast<const uchar *>(bmp.constData()) + 54;
    // Pixels are stored as blue, green, red, so the indexes run backwards to give QColor red,
    // green, blue.
    const QColor bottom(lastRow[2], lastRow[1], lastRow[0]);
    QCOMPARE(image.pixelColor(0, 239), bottom);
    QVERIFY(bottom.lightness() > 180);
    QVERIFY(image.pixelColor(0, 0).lightness() < 80);
}

void TestHelpAbout::windowIcon()
{
    const QImage icon(u":/forms/icon.png"_s);
    QCOMPARE(icon.size(), QSize(16, 16));
    TformHelp help(m_main.get());
    TformAbout about(m_main.get());
    QVERIFY(!help.windowIcon().isNull());
    QVERIFY(!about.windowIcon().isNull());
    // QImage comparison also takes the pixel format into account, so both sides are converted to
    // one format and the pixels decide.
    QCOMPARE(help.windowIcon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
             icon.convertToFormat(QImage::Format_ARGB32));
}

// Creates a QApplication, which the widgets in these tests need before they can be built.
QTEST_MAIN(TestHelpAbout)
#include "tst_helpabout.moc"
