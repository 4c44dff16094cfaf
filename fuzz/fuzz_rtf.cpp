// The help file as the help viewer reads it: rich text, else plain text,
// then laid out at the viewer's width. Run with -timeout and -rss_limit_mb:
// a file must neither hang the reader or the layout nor eat the memory.

#include "check.h"

#include "core/rtfreader.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>
#include <cstdlib>

namespace {

constexpr auto untouched = "untouched";

bool isPlainAscii(QByteArrayView data)
{
    for (char c : data)
        if (!((c >= 0x20 && c < 0x7F) || c == '\t' || c == '\r' || c == '\n'))
            return false;
    return true;
}

QString linesJoined(QByteArrayView data)
{
    QByteArray text = data.toByteArray();
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    return QString::fromLatin1(text);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Fonts and layout need a GUI application; libFuzzer's own arguments
    // are not for Qt.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz_rtf";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));

    QTextDocument rich;
    rich.setPlainText(QString::fromLatin1(untouched));
    const bool isRich = readRtf(input, rich);
    FUZZ_CHECK(isRich == input.startsWith("{\\rtf"));
    if (!isRich)
        FUZZ_CHECK(rich.toPlainText() == QLatin1StringView(untouched));

    QTextDocument plain;
    plain.setPlainText(QString::fromLatin1(untouched));
    const bool isText = readPlainText(input, plain);
    if (!input.contains('\0'))
        FUZZ_CHECK(isText);
    if (!isText)
        FUZZ_CHECK(plain.toPlainText() == QLatin1StringView(untouched));
    if (isPlainAscii(input) && size < 1000)
        FUZZ_CHECK(plain.toPlainText() == linesJoined(input));

    QTextDocument help;
    FUZZ_CHECK(readHelpText(input, help) == (isRich || isText));
    FUZZ_CHECK(help.characterCount() <= 1048576 + 65536 + 2);
    // What the viewer does next: lay the text out at its width.
    help.setTextWidth(535);
    (void)help.documentLayout()->documentSize();

    // Letters and blanks inside a rich text group are its text.
    QByteArray words;
    for (char c : input.first(std::min<qsizetype>(size, 200)))
        words.append((c & 1) ? char('a' + uchar(c) % 26) : ' ');
    QTextDocument simple;
    FUZZ_CHECK(readRtf("{\\rtf1 " + words + "}", simple));
    FUZZ_CHECK(simple.toPlainText() == QString::fromLatin1(words));
    return 0;
}
