#include "core/rtfreader.h"

#include <QColor>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// A literal with NUL bytes inside.
template <qsizetype N>
QByteArray bytes(const char (&text)[N])
{
    // The length is passed because a QByteArray made from a bare pointer would end at the first
    // NUL. N counts the literal's closing NUL, which is left off.
    return QByteArray(text, N - 1);
}

// Paragraph ends show as U+2029, line breaks as U+2028.
QString rawText(const QByteArray &input)
{
    // toRawText() is used because toPlainText() would turn both separators into newlines and
    // no-break spaces into blanks. A refused input gives a marker text, which keeps it apart from
    // an empty document.
    QTextDocument doc;
    if (!readRtf(input, doc))
        return u"<not rich text>"_s;
    return doc.toRawText();
}

// The format of the first character of probe in the document.
QTextCharFormat formatAt(const QTextDocument &doc, const QString &probe)
{
    const int at = doc.toRawText().indexOf(probe);
    if (at < 0)
        return {};
    QTextCursor cursor(const_cast<QTextDocument *>(&doc));
    // charFormat() describes the character before the cursor, so the cursor goes one past the
    // match. An index into the raw text serves as a document position, because paragraph ends take
    // one character in both.
    cursor.setPosition(at + 1);
    return cursor.charFormat();
}

QTextBlockFormat blockAt(const QTextDocument &doc, const QString &probe)
{
    const int at = doc.toRawText().indexOf(probe);
    // A probe that is not found gives a default format, which could pass for a real one. The tests
    // therefore check that the text contains the probe first.
    return at < 0 ? QTextBlockFormat() : doc.findBlock(at).blockFormat();
}

} // namespace

class TestRtfReader : public QObject
{
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void charFormat_data();
    void charFormat();
    void blockFormat_data();
    void blockFormat();
    void tabStops();
    void plainText_data();
    void plainText();
    void failureLeavesDocument();
    void richTextIsNotShownRaw();
    void hostileInput_data();
    void hostileInput();
    void budget();
};

void TestRtfReader::text_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("text");

    QTest::newRow("words") << QByteArray(R"({\rtf1 Hello world})") << u"Hello world"_s;
    // Only the first of the two blanks after \b0 belongs to the control word; the second is text.
    QTest::newRow("blank after a word is its delimiter")
        << QByteArray(R"({\rtf1\b bold\b0  normal})") << u"bold normal"_s;
    QTest::newRow("par") << QByteArray(R"({\rtf1 one\par two})") << u"one\u2029two"_s;
    QTest::newRow("trailing par") << QByteArray(R"({\rtf1 one\par})") << u"one\u2029"_s;
    QTest::newRow("line") << QByteArray(R"({\rtf1 one\line two})") << u"one\u2028two"_s;
    QTest::newRow("tab") << QByteArray(R"({\rtf1 a\tab b})") << u"a\tb"_s;
    QTest::newRow("raw tab") << QByteArray("{\\rtf1 a\tb}") << u"a\tb"_s;
    QTest::newRow("raw line ends are ignored") << QByteArray("{\\rtf1 a\r\nb\nc\rd}") << u"abcd"_s;
    // A backslash before CR LF makes one paragraph end, not two, although bare line ends are
    // dropped.
    QTest::newRow("backslash line end is par") << QByteArray("{\\rtf1 a\\\nb\\\r\nc}") << u"a\u2029b\u2029c"_s;
    QTest::newRow("escaped braces and backslash") << QByteArray(R"({\rtf1 \{x\}\\})") << u"{x}\\"_s;
    QTest::newRow("cell and row") << QByteArray(R"({\rtf1 a\cell b\row c})") << u"a\tb\u2029c"_s;
    QTest::newRow("empty document") << QByteArray(R"({\rtf1})") << QString();
    QTest::newRow("header words") << QByteArray(R"({\rtf1\ansi\ansicpg1252\deff0\uc1 x})") << u"x"_s;
    QTest::newRow("unknown word ignored") << QByteArray(R"({\rtf1 a\foo12 b\bar-3 c})") << u"abc"_s;
    // A minus belongs to a control word only if a digit follows, so the word here is \foo and "-b"
    // is text.
    QTest::newRow("minus without digits is text") << QByteArray(R"({\rtf1 a\foo-b})") << u"a-b"_s;
    QTest::newRow("special characters")
        << QByteArray(R"({\rtf1 \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote\~\_})")
        << u"\u2014\u2013\u2022\u2018\u2019\u201C\u201D\u00A0\u2011"_s;

    QTest::newRow("8-bit escape in 1252") << QByteArray(R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'80\'93})")
                                          << u"caf\u00E9 \u20AC\u201C"_s;
    QTest::newRow("8-bit escape upper case hex") << QByteArray(R"({\rtf1 caf\'E9})") << u"caf\u00E9"_s;
    QTest::newRow("8-bit escape without code page") << QByteArray(R"({\rtf1 \'e9})") << u"\u00E9"_s;
    QTest::newRow("raw 8-bit byte") << QByteArray("{\\rtf1 caf\xe9}") << u"caf\u00E9"_s;
    QTest::newRow("8-bit escape in 1251") << QByteArray(R"({\rtf1\ansi\ansicpg1251 \'c0\'e1})") << u"\u0410\u0431"_s;
    // The same byte reads differently after \f1: C0 is a Latin letter in the default code page and
    // a Cyrillic one under the font's charset 204.
    QTest::newRow("8-bit escape in the font's charset")
        << QByteArray(R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fcharset204 Arial Cyr;}}\'c0\f1 \'c0})")
        << u"\u00C0\u0410"_s;
    // Two escapes in a row have to be decoded together, since 82 is only the first half of a
    // double-byte character.
    QTest::newRow("double-byte escapes") << QByteArray(R"({\rtf1\ansi\ansicpg932 \'82\'a0})") << u"\u3042"_s;

    QTest::newRow("unicode with fallback") << QByteArray(R"({\rtf1 \u8364?x})") << u"\u20ACx"_s;
    QTest::newRow("unicode negative") << QByteArray(R"({\rtf1 \u-3?})") << u"\uFFFD"_s;
    // Negative numbers are 16-bit values less 65536: -10179 is D83D and -8704 is DE00, which pair
    // up to U+1F600. The fallback between the halves must not split them.
    QTest::newRow("unicode surrogate pair") << QByteArray(R"({\rtf1 \u-10179?\u-8704?})") << u"\U0001F600"_s;
    QTest::newRow("unicode lone surrogate") << QByteArray(R"({\rtf1 \u-10179?x})") << u"\uFFFDx"_s;
    QTest::newRow("unicode fallback escape skipped") << QByteArray(R"({\rtf1 \u233\'e9x})") << u"\u00E9x"_s;
    QTest::newRow("uc2 skips two") << QByteArray(R"({\rtf1\uc2 \u233\'65\'3fz})") << u"\u00E9z"_s;
    QTest::newRow("uc0 skips nothing") << QByteArray(R"({\rtf1\uc0 \u233 x})") << u"\u00E9x"_s;
    // Two of the three fallback characters are still owed when the group closes. The debt ends
    // there, so x is kept.
    QTest::newRow("fallback ends with the group") << QByteArray(R"({\rtf1\uc3 {\u233}x})") << u"\u00E9x"_s;
    // The closing brace brings the count back from 2 to 1, so only the question mark is skipped
    // and b is text.
    QTest::newRow("uc is kept per group") << QByteArray(R"({\rtf1 {\uc2 a}\u233?b})") << u"a\u00E9b"_s;
    // These code points have a meaning inside QTextDocument: FDD0 and FDD1 mark frames, FFFC
    // stands for an embedded object and 2029 ends a paragraph. Left as they are, they would upset
    // its structure, so the first three are replaced and the last becomes a line break.
    QTest::newRow("structure characters replaced")
        << QByteArray(R"({\rtf1 \u-560?\u-559?\u-4?\u8233?})") << u"\uFFFD\uFFFD\uFFFD\u2028"_s;
    QTest::newRow("control characters dropped") << bytes("{\\rtf1 a\x01\x00\x1f" "b\\'07c\\u13?d}")
                                                 << u"abcd"_s;

    QTest::newRow("generator skipped") << QByteArray(R"({\rtf1{\*\generator Riched20 10.0;}text})") << u"text"_s;
    QTest::newRow("info skipped") << QByteArray(R"({\rtf1{\info{\title T}{\author A}}text})") << u"text"_s;
    QTest::newRow("picture skipped") << QByteArray(R"({\rtf1 a{\pict\wmetafile8\picw10 0123abcd}b})") << u"ab"_s;
    // After the delimiting blank, the four bytes "}{}}" are data and must not count as braces.
    // Only the fifth character closes the picture.
    QTest::newRow("binary picture skipped") << QByteArray(R"({\rtf1 a{\pict\bin4 }{}}}b})") << u"ab"_s;
    QTest::newRow("binary data in text skipped") << QByteArray(R"({\rtf1 a\bin3 xyzb})") << u"ab"_s;
    QTest::newRow("unknown destination skipped") << QByteArray(R"({\rtf1 a{\*\foo bar {nested \par}}b})") << u"ab"_s;
    QTest::newRow("style sheet skipped") << QByteArray(R"({\rtf1{\stylesheet{\s0 Normal;}}x})") << u"x"_s;
    QTest::newRow("header and footnote skipped") << QByteArray(R"({\rtf1{\header H}a{\footnote F}b})") << u"ab"_s;
    QTest::newRow("field shows its result")
        << QByteArray(R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}})") << u"link"_s;
    QTest::newRow("font table not shown") << QByteArray(R"({\rtf1{\fonttbl{\f0\fswiss Arial;}}x})") << u"x"_s;
    QTest::newRow("colour table not shown") << QByteArray(R"({\rtf1{\colortbl;\red255\green0\blue0;}x})") << u"x"_s;
    QTest::newRow("hidden text") << QByteArray(R"({\rtf1 a{\v secret}b\v c\v0 d})") << u"abd"_s;

    QTest::newRow("text after the document is ignored") << QByteArray(R"({\rtf1 a}b)") << u"a"_s;
    // The second brace ends the document, so the extra one and everything after it are left
    // unread.
    QTest::newRow("extra close ends the document") << QByteArray(R"({\rtf1 a}}b})") << u"a"_s;
    QTest::newRow("truncated inside a group") << QByteArray(R"({\rtf1 a{\b b)") << u"ab"_s;
    QTest::newRow("truncated after a backslash") << QByteArray(R"({\rtf1 a\)") << u"a"_s;
    QTest::newRow("truncated escape") << QByteArray(R"({\rtf1 a\')") << u"a"_s;
    // An escape with fewer than two hex digits yields no character, and what follows the
    // apostrophe is read as ordinary text.
    QTest::newRow("half escape") << QByteArray(R"({\rtf1 a\'4)") << u"a4"_s;
    QTest::newRow("escape without hex digits") << QByteArray(R"({\rtf1 a\'zz})") << u"azz"_s;
    QTest::newRow("truncated unicode") << QByteArray(R"({\rtf1 a\u233)") << u"a\u00E9"_s;
    // A length beyond the end of the input takes whatever is left, so xy is swallowed without an
    // error.
    QTest::newRow("truncated binary") << QByteArray(R"({\rtf1 a\bin99 xy)") << u"a"_s;
    // Numbers too large for an integer must neither wrap nor stop the reader: the character turns
    // into U+FFFD and the text around it is kept.
    QTest::newRow("huge numbers")
        << QByteArray(R"({\rtf1 a\fs99999999999999999999 b\u99999999999999?c\li-99999999999 d})")
        << u"ab\uFFFDcd"_s;
    QTest::newRow("not rich text") << QByteArray(R"(x{\rtf1 a})") << u"<not rich text>"_s;
}

void TestRtfReader::text()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, text);
    QCOMPARE(rawText(input), text);
}

void TestRtfReader::charFormat_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("family"); // empty: the viewer's own font
    QTest::addColumn<QString>("colour"); // empty: the viewer's own colour
    QTest::addColumn<QString>("background");

    const QString none;
    QTest::newRow("defaults") << QByteArray(R"({\rtf1 x})") << u"x"_s << false << false << false << 12.0 << none << none << none;
    QTest::newRow("bold") << QByteArray(R"({\rtf1\b x})") << u"x"_s << true << false << false << 12.0 << none << none << none;
    QTest::newRow("bold1") << QByteArray(R"({\rtf1\b1 x})") << u"x"_s << true << false << false << 12.0 << none << none << none;
    QTest::newRow("bold off") << QByteArray(R"({\rtf1\b a\b0 x})") << u"x"_s << false << false << false << 12.0 << none << none << none;
    QTest::newRow("italic") << QByteArray(R"({\rtf1\i x})") << u"x"_s << false << true << false << 12.0 << none << none << none;
    QTest::newRow("underline") << QByteArray(R"({\rtf1\ul x})") << u"x"_s << false << false << true << 12.0 << none << none << none;
    QTest::newRow("double underline") << QByteArray(R"({\rtf1\uldb x})") << u"x"_s << false << false << true << 12.0 << none << none << none;
    QTest::newRow("ulnone") << QByteArray(R"({\rtf1\ul a\ulnone x})") << u"x"_s << false << false << false << 12.0 << none << none << none;
    QTest::newRow("all three") << QByteArray(R"({\rtf1\b\i\ul x})") << u"x"_s << true << true << true << 12.0 << none << none << none;
    QTest::newRow("group restores") << QByteArray(R"({\rtf1{\b\i\ul\fs40 a}x})") << u"x"_s << false << false << false << 12.0 << none << none << none;
    QTest::newRow("inside the group") << QByteArray(R"({\rtf1{\b\i\ul\fs40 a}x})") << u"a"_s << true << true << true << 20.0 << none << none << none;
    QTest::newRow("plain resets") << QByteArray(R"({\rtf1\b\i\ul\fs40 a\plain x})") << u"x"_s << false << false << false << 12.0 << none << none << none;
    QTest::newRow("font size") << QByteArray(R"({\rtf1\fs20 x})") << u"x"_s << false << false << false << 10.0 << none << none << none;
    QTest::newRow("odd half points") << QByteArray(R"({\rtf1\fs15 x})") << u"x"_s << false << false << false << 7.5 << none << none << none;
    QTest::newRow("size without number") << QByteArray(R"({\rtf1\fs40 a\fs x})") << u"x"_s << false << false << false << 12.0 << none << none << none;
    QTest::newRow("huge size clamped") << QByteArray(R"({\rtf1\fs99999 x})") << u"x"_s << false << false << false << 200.0 << none << none << none;
    // 2^32 + 2 and 2^32: a number past an int's range counts as its end.
    QTest::newRow("size past int clamped") << QByteArray(R"({\rtf1\fs4294967298 x})") << u"x"_s << false << false << false << 200.0 << none << none << none;
    QTest::newRow("bold number past int") << QByteArray(R"({\rtf1\b4294967296 x})") << u"x"_s << true << false << false << 12.0 << none << none << none;
    QTest::newRow("zero size clamped") << QByteArray(R"({\rtf1\fs0 x})") << u"x"_s << false << false << false << 1.0 << none << none << none;

    const QByteArray fonts = R"({\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\fmodern Courier New;}})";
    QTest::newRow("font from the table") << QByteArray(R"({\rtf1)" + fonts + R"(\f1 x})") << u"x"_s << false << false << false << 12.0 << u"Courier New"_s << none << none;
    QTest::newRow("default font") << QByteArray(R"({\rtf1\deff1)" + fonts + R"(x})") << u"x"_s << false << false << false << 12.0 << u"Courier New"_s << none << none;
    QTest::newRow("font zero by default") << QByteArray(R"({\rtf1)" + fonts + R"(x})") << u"x"_s << false << false << false << 12.0 << u"Arial"_s << none << none;
    QTest::newRow("unknown font is the default") << QByteArray(R"({\rtf1)" + fonts + R"(\f7 x})") << u"x"_s << false << false << false << 12.0 << u"Arial"_s << none << none;
    QTest::newRow("plain goes back to the default font") << QByteArray(R"({\rtf1)" + fonts + R"(\f1 a\plain x})") << u"x"_s << false << false << false << 12.0 << u"Arial"_s << none << none;
    QTest::newRow("no font table") << QByteArray(R"({\rtf1\f1 x})") << u"x"_s << false << false << false << 12.0 << none << none << none;
    QTest::newRow("font table without groups") << QByteArray(R"({\rtf1{\fonttbl\f0 Arial;\f1 Courier New;}\f1 x})") << u"x"_s << false << false << false << 12.0 << u"Courier New"_s << none << none;
    QTest::newRow("font name beside panose") << QByteArray(R"({\rtf1{\fonttbl{\f0\froman{\*\panose 02020603050405020304}Times New Roman;}}x})") << u"x"_s << false << false << false << 12.0 << u"Times New Roman"_s << none << none;
    QTest::newRow("font name with escape") << QByteArray(R"({\rtf1{\fonttbl{\f0 Caf\'e9 Sans;}}x})") << u"x"_s << false << false << false << 12.0 << u"Caf\u00E9 Sans"_s << none << none;

    const QByteArray colours = R"({\colortbl;\red255\green0\blue0;\red0\green0\blue255;})";
    QTest::newRow("colour from the table") << QByteArray(R"({\rtf1)" + colours + R"(\cf2 x})") << u"x"_s << false << false << false << 12.0 << none << u"#0000ff"_s << none;
    QTest::newRow("cf0 is auto") << QByteArray(R"({\rtf1)" + colours + R"(\cf1 a\cf0 x})") << u"x"_s << false << false << false << 12.0 << none << none << none;
    QTest::newRow("colour out of range") << QByteArray(R"({\rtf1)" + colours + R"(\cf9 x})") << u"x"_s << false << false << false << 12.0 << none << none << none;
    QTest::newRow("colour component clamped") << QByteArray(R"({\rtf1{\colortbl;\red999\green-5\blue128;}\cf1 x})") << u"x"_s << false << false << false << 12.0 << none << u"#ff0080"_s << none;
    QTest::newRow("highlight") << QByteArray(R"({\rtf1)" + colours + R"(\highlight1 x})") << u"x"_s << false << false << false << 12.0 << none << none << u"#ff0000"_s;
}

void TestRtfReader::charFormat()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, probe);
    QTextDocument doc;
    QVERIFY(readRtf(input, doc));
    QVERIFY(doc.toRawText().contains(probe));
    const QTextCharFormat format = formatAt(doc, probe);
    QTEST(format.fontWeight() >= QFont::Bold, "bold");
    QTEST(format.fontItalic(), "italic");
    QTEST(format.fontUnderline(), "underline");
    QTEST(format.fontPointSize(), "points");
    const QStringList families = format.fontFamilies().toStringList();
    QTEST(families.isEmpty() ? QString() : families.first(), "family");
    // Without the property, foreground() would still return a brush with a colour, so a text
    // without a colour could not be told from one that sets it. The background is treated the same
    // way.
    QTEST(format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color().name() : QString(), "colour");
    QTEST(format.hasProperty(QTextFormat::BackgroundBrush) ? format.background().color().name() : QString(), "background");
}

void TestRtfReader::blockFormat_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("right");
    QTest::addColumn<double>("indent");
    QTest::addColumn<double>("before");
    QTest::addColumn<double>("after");

    const int left = Qt::AlignLeft;
    const int centre = Qt::AlignHCenter;
    QTest::newRow("default") << QByteArray(R"({\rtf1 x})") << u"x"_s << left << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("centred") << QByteArray(R"({\rtf1\qc x})") << u"x"_s << centre << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("right") << QByteArray(R"({\rtf1\qr x})") << u"x"_s << int(Qt::AlignRight) << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("justified") << QByteArray(R"({\rtf1\qj x})") << u"x"_s << int(Qt::AlignJustify) << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("format at the par counts") << QByteArray(R"({\rtf1 x\qc\par y})") << u"x"_s << centre << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("next paragraph keeps it") << QByteArray(R"({\rtf1\qc x\par y})") << u"y"_s << centre << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("pard resets") << QByteArray(R"({\rtf1\qc\li720 x\par\pard y})") << u"y"_s << left << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("group restores") << QByteArray(R"({\rtf1{\qc x\par}y})") << u"y"_s << left << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("indents in twips") << QByteArray(R"({\rtf1\li720\ri360\fi-360 x})") << u"x"_s << left << 48.0 << 24.0 << -24.0 << 0.0 << 0.0;
    QTest::newRow("spacing") << QByteArray(R"({\rtf1\sb120\sa240 x})") << u"x"_s << left << 0.0 << 0.0 << 0.0 << 8.0 << 16.0;
    QTest::newRow("indent clamped") << QByteArray(R"({\rtf1\li99999999\fi-99999999 x})") << u"x"_s << left << 2112.0 << 0.0 << -2112.0 << 0.0 << 0.0;
    QTest::newRow("indent past int clamped") << QByteArray(R"({\rtf1\li4294967296\fi-4294967296 x})") << u"x"_s << left << 2112.0 << 0.0 << -2112.0 << 0.0 << 0.0;
    QTest::newRow("negative indent clamped") << QByteArray(R"({\rtf1\li-720 x})") << u"x"_s << left << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
}

void TestRtfReader::blockFormat()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, probe);
    QTextDocument doc;
    QVERIFY(readRtf(input, doc));
    QVERIFY(doc.toRawText().contains(probe));
    const QTextBlockFormat format = blockAt(doc, probe);
    QTEST(int(format.alignment() & Qt::AlignHorizontal_Mask), "alignment");
    QTEST(format.leftMargin(), "left");
    QTEST(format.rightMargin(), "right");
    QTEST(format.textIndent(), "indent");
    QTEST(format.topMargin(), "before");
    QTEST(format.bottomMargin(), "after");
}

// The stops are given as 1440 and then 720 but come back in ascending order, 48 before 96. \pard
// clears them, so the second paragraph has none.
void TestRtfReader::tabStops()
{
    QTextDocument doc;
    QVERIFY(readRtf(R"({\rtf1\tx1440\tx720 a\tab b\par\pard c})", doc));
    const QList<QTextOption::Tab> tabs = doc.firstBlock().blockFormat().tabPositions();
    QCOMPARE(tabs.size(), 2);
    QCOMPARE(tabs[0].position, 48.0);
    QCOMPARE(tabs[1].position, 96.0);
    QVERIFY(doc.lastBlock().blockFormat().tabPositions().isEmpty());
}

void TestRtfReader::plainText_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("lines") << QByteArray("one\r\ntwo\nthree\rfour") << true << u"one\u2029two\u2029three\u2029four"_s;
    QTest::newRow("blank lines kept") << QByteArray("a\r\n\r\nb\r\n") << true << u"a\u2029\u2029b\u2029"_s;
    // CR LF is one line end, but the reversed pair is two and leaves an empty paragraph between a
    // and b.
    QTest::newRow("lf cr is two line ends") << QByteArray("a\n\rb") << true << u"a\u2029\u2029b"_s;
    QTest::newRow("tabs kept") << QByteArray("tex\t\t1 2 3 4") << true << u"tex\t\t1 2 3 4"_s;
    QTest::newRow("empty") << QByteArray() << true << QString();
    QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9") << true << u"caf\u00E9"_s;
    QTest::newRow("utf-8 byte-order mark") << QByteArray("\xef\xbb\xbfx") << true << u"x"_s;
    // E9 followed by a blank is not valid UTF-8, so the whole input is read as Windows-1252, where
    // 80 is the euro sign.
    QTest::newRow("windows-1252") << QByteArray("caf\xe9 \x80") << true << u"caf\u00E9 \u20AC"_s;
    // The length has to be given because the literal holds NUL bytes. They are halves of 16-bit
    // units here and do not mark the input as binary.
    QTest::newRow("utf-16le") << QByteArray("\xff\xfe" "a\0\r\0\n\0\xe9\0", 10) << true << u"a\u2029\u00E9"_s;
    QTest::newRow("utf-16be") << QByteArray("\xfe\xff\0a", 4) << true << u"a"_s;
    // The marker counts only at the very first byte; a single blank before it makes the input
    // plain text.
    QTest::newRow("rich text marker not at the start") << QByteArray(" {\\rtf1 x}") << true << u" {\\rtf1 x}"_s;
    QTest::newRow("controls dropped") << QByteArray("a\x01\x1b" "b\x7f\xc2\x85" "c") << true << u"abc"_s;
    // A NUL character marks the input as binary and it is refused, whereas other control
    // characters are merely dropped. The UTF-16 row below applies the same rule after decoding.
    QTest::newRow("nul byte") << QByteArray("abc\0def", 7) << false << QString();
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << false << QString();
    QTest::newRow("utf-16 nul character") << QByteArray("\xff\xfe" "a\0\0\0", 6) << false << QString();
}

void TestRtfReader::plainText()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, text);
    QTextDocument doc;
    // readRtf has to turn down every row, which leaves readHelpText to fall back to plain text and
    // agree with readPlainText.
    QVERIFY(!readRtf(input, doc));
    QCOMPARE(readPlainText(input, doc), text);
    QCOMPARE(readHelpText(input, doc), text);
    if (text) {
        QTEST(doc.toRawText(), "shown");
        // Plain text takes the viewer's own font: no size of its own.
        QVERIFY(!QTextCursor(doc.lastBlock()).charFormat().hasProperty(QTextFormat::FontPointSize));
    }
}

// A refused input must leave the old text in place, so the document is filled first and compared
// once after three refusals.
void TestRtfReader::failureLeavesDocument()
{
    QTextDocument doc;
    doc.setPlainText(u"memoHelp"_s);
    QVERIFY(!readRtf("plain", doc));
    QVERIFY(!readPlainText(QByteArray("a\0b", 3), doc));
    QVERIFY(!readHelpText(QByteArray("a\0b", 3), doc));
    QCOMPARE(doc.toPlainText(), u"memoHelp"_s);
}

void TestRtfReader::richTextIsNotShownRaw()
{
    QTextDocument doc;
    doc.setPlainText(u"memoHelp"_s);
    QVERIFY(readHelpText(R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0\fs20\b Title\b0\par body})", doc));
    QCOMPARE(doc.toRawText(), u"Title\u2029body"_s);
    QVERIFY(formatAt(doc, u"T"_s).fontWeight() >= QFont::Bold);
    // Loading must not be something the user can undo.
    QVERIFY(!doc.isUndoAvailable());
}

void TestRtfReader::hostileInput_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("text");

    const QByteArray open(100000, '{');
    const QByteArray close(100000, '}');
    // Text nested too deeply is dropped, but the braces are still counted, so c is back at the
    // outer level and is shown. 200 levels are within the limit, as a row below shows.
    QTest::newRow("deep nesting") << QByteArray("{\\rtf1 a" + open + "b" + close + "c}") << u"ac"_s;
    QTest::newRow("deep nesting never closed") << QByteArray("{\\rtf1 a" + open + "b") << u"a"_s;
    QTest::newRow("nesting within the limit") << QByteArray("{\\rtf1 a" + QByteArray(200, '{') + "b" + QByteArray(200, '}') + "c}") << u"abc"_s;
    QTest::newRow("closes without opens") << QByteArray("{\\rtf1 a" + close) << u"a"_s;
    QTest::newRow("many empty groups") << QByteArray("{\\rtf1 a" + QByteArray("{}").repeated(200000) + "b}") << u"ab"_s;
    QTest::newRow("long control word") << QByteArray("{\\rtf1 a\\" + QByteArray(100000, 'q') + " b}") << u"ab"_s;
    QTest::newRow("long number") << QByteArray("{\\rtf1 a\\fs" + QByteArray(100000, '9') + " b}") << u"ab"_s;
    // The length is far beyond the end of the input, so bc and the closing brace are all taken as
    // data.
    QTest::newRow("huge binary length") << QByteArray("{\\rtf1 a\\bin999999999999 bc}") << u"a"_s;
    // The fallback count is larger than the rest of the group, so everything after the character
    // is skipped.
    QTest::newRow("huge uc") << QByteArray("{\\rtf1 \\uc99999999 \\u233 abc}") << u"\u00E9"_s;
    // The backslashes pair up into 50000 escaped ones. As one long word they also get break
    // characters, which the test removes before comparing.
    QTest::newRow("many backslashes") << QByteArray("{\\rtf1 a" + QByteArray(100000, '\\') + "}") << u"a"_s + u"\\"_s.repeated(50000);
    QTest::newRow("many fonts") << QByteArray("{\\rtf1{\\fonttbl" + [] {
        QByteArray t;
        for (int i = 0; i < 5000; ++i)
            t += "{\\f" + QByteArray::number(i) + " Font" + QByteArray::number(i) + ";}";
        return t;
    }() + "}\\f4999 x}") << u"x"_s;
    QTest::newRow("many colours") << QByteArray("{\\rtf1{\\colortbl" + QByteArray("\\red1;").repeated(100000) + "}\\cf99999 x}") << u"x"_s;
    // The code page changes before each escape, mostly to numbers that name none. Byte 41 has to
    // read as A every time, for i from 1 to 1999.
    QTest::newRow("many code pages") << QByteArray("{\\rtf1 " + [] {
        QByteArray t;
        for (int i = 1; i < 2000; ++i)
            t += "\\ansicpg" + QByteArray::number(i * 7) + " \\'41";
        return t;
    }() + "}") << u"A"_s.repeated(1999);
}

void TestRtfReader::hostileInput()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, text);
    QCOMPARE(rawText(input).remove(QChar(u'\u200B')), text);
}

void TestRtfReader::budget()
{
    QTextDocument doc;

    // A paragraph keeps 256 runs; its text goes on in the last format.
    QVERIFY(readRtf("{\\rtf1 " + QByteArray("\\b a\\b0 b").repeated(10000) + "}", doc));
    QCOMPARE(doc.toRawText().remove(QChar(u'\u200B')), u"ab"_s.repeated(10000));
    int runs = 0;
    for (auto it = doc.firstBlock().begin(); !it.atEnd(); ++it)
        ++runs;
    // Counts the fragments of the first paragraph. The input changes format 20000 times, yet the
    // text is complete.
    QCOMPARE(runs, 256);

    // Reading stops at 65536 runs and paragraphs, or at 1048576 characters.
    QVERIFY(readRtf("{\\rtf1 " + QByteArray("\\par ").repeated(100000) + "}", doc));
    // 65536 paragraph ends make 65537 blocks, because a document starts out with one.
    QCOMPARE(doc.blockCount(), 65537);
    QVERIFY(readRtf("{\\rtf1 " + QByteArray("\\b a\\b0 b\\par ").repeated(40000) + "}", doc));
    // 40000 paragraphs alone would stay under the limit, so a lower count shows that runs use up
    // the same budget. At two runs and one paragraph a round it lasts for about 21845 rounds.
    QVERIFY(doc.blockCount() < 40000);
    QVERIFY(readPlainText(QByteArray(100000, '\n'), doc));
    QCOMPARE(doc.blockCount(), 65537);
    const QByteArray many = QByteArray("ab ").repeated(700000);
    QVERIFY(readPlainText(many, doc));
    // The input has 2100000 characters and is cut at 1048576. characterCount() adds one for the
    // final paragraph end.
    QCOMPARE(doc.characterCount(), (1 << 20) + 1);
    QVERIFY(readRtf("{\\rtf1 " + many + "}", doc));
    QCOMPARE(doc.characterCount(), (1 << 20) + 1);

    // A word too long for Qt's layout gets invisible break opportunities.
    const QByteArray word(2500, 'y');
    for (const bool rich : {true, false}) {
        QVERIFY(rich ? readRtf("{\\rtf1 " + word + " short}", doc) : readPlainText(word + " short", doc));
        const QString text = doc.toRawText();
        // Breaks go in after 1000 and after 2000 letters. The remaining 500 need none, and neither
        // does the short word.
        QCOMPARE(text.count(QChar(u'\u200B')), 2);
        QCOMPARE(text.indexOf(QChar(u'\u200B')), 1000);
        QCOMPARE(QString(text).remove(QChar(u'\u200B')), QString::fromLatin1(word + " short"));
    }

    // Random bytes after the marker read without harm.
    QRandomGenerator random(20010127);
    for (int round = 0; round < 20; ++round) {
        QByteArray noise("{\\rtf1 ");
        for (int i = 0; i < 50000; ++i) {
            const quint32 r = random.generate();
            // Lean towards the characters that steer the reader.
            static const char steer[] = "{}\\'0123456789abcdefu-; \r\n";
            // About one byte in three is arbitrary and the others come from the list. The sizeof
            // is reduced by one to keep the literal's closing NUL out of the choice.
            noise += r % 3 == 0 ? char(r >> 8) : steer[(r >> 8) % (sizeof steer - 1)];
        }
        QVERIFY(readRtf(noise, doc));
        // No input byte may yield more than one character; the extra one is the final paragraph
        // end.
        QVERIFY(doc.characterCount() <= noise.size() + 1);
    }
}

QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
