#include "files.h"
#include "core/exceptions.h"
#include "core/stringlist.h"
#include "nobody.h"
#include "specialfile.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <optional>

using Lines = QList<QByteArray>;

namespace {

Lines linesOf(const StringList &list)
{
    Lines lines;
    for (int i = 0; i < list.count(); ++i)
        lines << list.at(i).toByteArray();
    return lines;
}

StringList listOf(const Lines &lines)
{
    StringList list;
    for (const QByteArray &line : lines)
        list.append(line);
    return list;
}

Lines lowered(Lines lines)
{
    for (QByteArray &line : lines)
        line = line.toLower();
    return lines;
}

// Puts lines in plain byte order, which depends on no locale. Two lists are equal after this
// exactly when they hold the same lines equally often, so it shows whether a sort lost, doubled or
// altered a line.
Lines byteSorted(Lines lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Sorts under one default locale and puts the previous one back.
class DefaultLocale
{
public:
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    // Runs on an early return too, so a failed QCOMPARE in the same scope does not leave its
    // locale behind for later rows.
    ~DefaultLocale() { QLocale::setDefault(m_previous); }

private:
    // A default-constructed QLocale is a copy of the current default. Members are built before the
    // constructor body, so this holds the old default by the time setDefault replaces it.
    QLocale m_previous;
};

// For orders that hold under all three locales. The values must be streamed in the order in which
// sort_data adds its columns: locale, input, sorted.
void addLocaleRows(const char *name, const Lines &input, const Lines &sorted)
{
    QTest::addRow("%s, C", name) << QLocale::c() << input << sorted;
    QTest::addRow("%s, en_US", name) << QLocale(QLocale::English, QLocale::UnitedStates) << input << sorted;
    QTest::addRow("%s, de_DE", name) << QLocale(QLocale::German, QLocale::Germany) << input << sorted;
}

} // namespace

class TestStringList : public QObject
{
    Q_OBJECT
private slots:
    void fromBytes_data();
    void fromBytes();
    void loadFromFile_readsBytesAsTheyAre();
    void loadFromFile_failure_data();
    void loadFromFile_failure();
    void loadFromFile_specialFile_refused_data();
    void loadFromFile_specialFile_refused();
    void edits();
    void append_ownLine();
    void append_parts();
    void replace_manyTimesKeepsEveryLine();
    void text_data();
    void text();
    void text_afterEdits_data();
    void text_afterEdits();
    void saveToFile_roundTrip();
    void saveToFile_missingFolder();
    void sort_data();
    void sort();
    void sort_manyLinesInCollationOrder_data();
    void sort_manyLinesInCollationOrder();
    void sort_mixedLinesInCollationOrder_data();
    void sort_mixedLinesInCollationOrder();
};

void TestStringList::fromBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<bool>("textAfterNul"); // the load rule left text out

    QTest::newRow("empty") << QByteArray() << Lines{} << false;
    QTest::newRow("one line, no end") << QByteArray("a") << Lines{"a"} << false;
    QTest::newRow("one line, CR LF") << QByteArray("a\r\n") << Lines{"a"} << false;
    QTest::newRow("CR LF between") << QByteArray("a\r\nb") << Lines{"a", "b"} << false;
    QTest::newRow("CR alone") << QByteArray("a\rb\r") << Lines{"a", "b"} << false;
    QTest::newRow("LF alone") << QByteArray("a\nb\n") << Lines{"a", "b"} << false;
    QTest::newRow("mixed ends") << QByteArray("a\rb\nc\r\nd") << Lines{"a", "b", "c", "d"} << false;
    QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << Lines{"a", "", "b"} << false;
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << Lines{"a", "", "b"} << false;
    QTest::newRow("line end only") << QByteArray("\r\n") << Lines{""} << false;
    QTest::newRow("two line ends at the end") << QByteArray("a\r\n\r\n") << Lines{"a", ""} << false;
    QTest::newRow("empty lines inside") << QByteArray("\na\n\nb") << Lines{"", "a", "", "b"} << false;
    QTest::newRow("nothing trimmed") << QByteArray(" a\t \x01\r\n") << Lines{" a\t \x01"} << false;
    QTest::newRow("high bytes") << QByteArray("\xe9t\xe9\n\xc3\xa9") << Lines{"\xe9t\xe9", "\xc3\xa9"} << false;
    QTest::newRow("NUL ends the text") << QByteArray("a\nb\0c\nd", 7) << Lines{"a", "b"} << true;
    QTest::newRow("NUL first") << QByteArray("\0a\nb", 4) << Lines{} << true;
    QTest::newRow("NUL after line end") << QByteArray("a\n\0b", 4) << Lines{"a"} << true;
    QTest::newRow("NUL padding") << QByteArray("a\nb\0\0", 5) << Lines{"a", "b"} << false;
    QTest::newRow("NUL between CR and LF") << QByteArray("a\r\0\nb", 5) << Lines{"a"} << true;
}

void TestStringList::fromBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Lines, lines);
    QFETCH(bool, textAfterNul);
    const StringList list = StringList::fromBytes(bytes);
    QCOMPARE(linesOf(list), lines);
    QCOMPARE(list.textAfterNul(), textAfterNul);
}

void TestStringList::loadFromFile_readsBytesAsTheyAre()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("dump.txt");
    writeBytes(path, QByteArray("Tex\r\n\xe9t\xe9\nlast\0ignored\n", 22));

    StringList list = listOf({"old"});
    list.loadFromFile(path);
    QCOMPARE(linesOf(list), (Lines{"Tex", "\xe9t\xe9", "last"}));
}

void TestStringList::loadFromFile_failure_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("unreadable");
    QTest::newRow("missing") << "missing.rad" << false;
    QTest::newRow("directory") << "folder" << false;
    QTest::newRow("no permission") << "secret.rad" << true;
}

void TestStringList::loadFromFile_failure()
{
    QFETCH(QString, name);
    QFETCH(bool, unreadable);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    writeBytes(dir.filePath("secret.rad"), "tex\t\t1 2 3 4\r\n");
    QVERIFY(QFile::setPermissions(dir.filePath("secret.rad"), QFileDevice::Permissions()));
    // Gives the owner full access and lets group and others read and enter. QTemporaryDir makes
    // its folder private to the owner, which could otherwise refuse another user before the
    // permissions of secret.rad come into play.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7755)));

    const QString path = dir.filePath(name);
    StringList list = listOf({"kept", ""});
    try {
        // Lives inside the try block, so it is destroyed while the exception leaves the block,
        // before the handler and the comparison below run. The rows for a missing file and a
        // directory load without it.
        std::optional<AsNobody> nobody;
        if (unreadable)
            nobody.emplace();
        list.loadFromFile(path);
        QFAIL("no exception");
    } catch (const EFOpenError &e) {
        QCOMPARE(e.message(), "Cannot open file " + path);
    }
    QCOMPARE(linesOf(list), (Lines{"kept", ""}));
}

void TestStringList::loadFromFile_specialFile_refused_data()
{
    addSpecialRows();
}

void TestStringList::loadFromFile_specialFile_refused()
{
    QFETCH(Special, kind);
    QTemporaryDir dir;
    const QString path = specialFileIn(kind, dir.path());
    if (path.isEmpty())
        QSKIP("cannot make one here");

    StringList list = listOf({"kept", ""});
    QString outcome;
    {
        const SpecialFileGuard safety(kind == Special::Fifo ? path : QString());
        try {
            list.loadFromFile(path);
            outcome = QStringLiteral("no exception");
        } catch (const EFOpenError &e) {
            outcome = e.message();
        } catch (const std::bad_alloc &) {
            outcome = QStringLiteral("out of memory");
        }
        QVERIFY2(!safety.released(), "the load waited for a writer");
    }
    QCOMPARE(outcome, "Cannot open file " + path);
    QCOMPARE(linesOf(list), (Lines{"kept", ""}));
}

void TestStringList::edits()
{
    StringList list;
    QCOMPARE(list.count(), 0);
    list.append("b");
    list.append("");
    list.append("a c");
    list.replace(0, "longer line");
    list.replace(1, "x");
    list.replace(2, "");
    QCOMPARE(linesOf(list), (Lines{"longer line", "x", ""}));

    list.appendToEach("\t\t0 0 0 0");
    QCOMPARE(linesOf(list), (Lines{"longer line\t\t0 0 0 0", "x\t\t0 0 0 0", "\t\t0 0 0 0"}));

    list.clear();
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.text(), QByteArray());
    list.appendToEach("x");
    QCOMPARE(list.count(), 0);
}

// Appends lines that are read from the list itself, so the bytes passed in may sit in storage that
// append is about to grow. Starting from two lines, step i adds a copy of line i as line i + 2, so
// even indexes hold "first" and odd ones "second".
void TestStringList::append_ownLine()
{
    StringList list = StringList::fromBytes("first\nsecond");
    for (int i = 0; i < 12; ++i)
        list.append(list.at(i));
    QCOMPARE(list.count(), 14);
    for (int i = 0; i < 14; ++i)
        QCOMPARE(list.at(i).toByteArray(), QByteArray(i % 2 ? "second" : "first"));
}

void TestStringList::append_parts()
{
    StringList list;
    list.append({"tex", "\t\t", "", "1", " ", "2"});
    list.append({});
    // Views into the list itself, while its buffer grows many times.
    for (int i = 0; i < 12; ++i)
        list.append({list.at(i), ",", list.at(0)});
    QCOMPARE(list.count(), 14);
    QCOMPARE(list.at(0).toByteArray(), QByteArray("tex\t\t1 2"));
    QCOMPARE(list.at(1).toByteArray(), QByteArray());
    for (int i = 2; i < 14; ++i)
        QCOMPARE(list.at(i).toByteArray(), list.at(i - 2).toByteArray() + ',' + list.at(0).toByteArray());
}

void TestStringList::replace_manyTimesKeepsEveryLine()
{
    const int n = 5000;
    StringList list;
    for (int i = 0; i < n; ++i)
        list.append(QByteArray::number(i));
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < n; ++i)
            list.replace(i, list.at(i).toByteArray() + "\t\t0 0 0 0");
    }
    for (int i = 0; i < n; ++i)
        QCOMPARE(list.at(i).toByteArray(), QByteArray::number(i) + "\t\t0 0 0 0\t\t0 0 0 0\t\t0 0 0 0");
}

void TestStringList::text_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("no lines") << Lines{} << QByteArray();
    QTest::newRow("one empty line") << Lines{""} << QByteArray("\r\n");
    QTest::newRow("lines as they are") << Lines{"tex\t\t255 128 0 300      ", " b"}
                                       << QByteArray("tex\t\t255 128 0 300      \r\n b\r\n");
}

void TestStringList::text()
{
    QFETCH(Lines, lines);
    QFETCH(QByteArray, text);
    QCOMPARE(listOf(lines).text(), text);
}

// Whatever was done to the list, its text is its lines, each with CR LF.
void TestStringList::text_afterEdits_data()
{
    QTest::addColumn<QString>("edits");
    QTest::newRow("appended") << "a";
    QTest::newRow("loaded") << "l";
    QTest::newRow("loaded, appended") << "la";
    QTest::newRow("appended, replaced") << "ar";
    QTest::newRow("replaced, appended") << "ara";
    QTest::newRow("appended, sorted") << "as";
    QTest::newRow("sorted, appended") << "asa";
    QTest::newRow("suffixed") << "lx";
    QTest::newRow("suffixed, appended") << "axa";
    QTest::newRow("cleared, appended") << "lca";
    QTest::newRow("cleared") << "arc";
}

// Takes the expected text from the lines the list itself reports, so this checks that text() and
// at() agree after the edits. For "ar" those lines are "gamma", "alpha" and an empty one.
void TestStringList::text_afterEdits()
{
    QFETCH(QString, edits);
    StringList list;
    for (const QChar edit : edits) {
        switch (edit.toLatin1()) {
        case 'a':
            list.append("Beta");
            list.append({"al", "pha"});
            list.append("");
            break;
        case 'l':
            list = StringList::fromBytes("zeta\r\n\neta\rtheta");
            break;
        case 'r':
            list.replace(0, "gamma");
            break;
        case 's':
            list.sort();
            break;
        case 'x':
            list.appendToEach("\t\t0 0 0 0");
            break;
        case 'c':
            list.clear();
            break;
        }
    }
    QByteArray expected;
    for (const QByteArray &line : linesOf(list))
        expected += line + "\r\n";
    QCOMPARE(list.text(), expected);
}

void TestStringList::saveToFile_roundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.rad");
    writeBytes(path, "a much longer old content that must disappear entirely\r\n");

    const Lines lines{"tex\t\t255 128 0 300", "", "\xe9t\xe9\t\t1 2 3 4"};
    listOf(lines).saveToFile(path);
    QCOMPARE(readBytes(path), QByteArray("tex\t\t255 128 0 300\r\n\r\n\xe9t\xe9\t\t1 2 3 4\r\n"));

    StringList loaded;
    loaded.loadFromFile(path);
    QCOMPARE(linesOf(loaded), lines);
}

void TestStringList::saveToFile_missingFolder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("missing/out.rad");
    try {
        listOf({"a"}).saveToFile(path);
        QFAIL("no exception");
    } catch (const EFCreateError &e) {
        QCOMPARE(e.message(), "Cannot create file " + path);
    }
}

void TestStringList::sort_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<Lines>("input");
    QTest::addColumn<Lines>("sorted");

    const Lines walls{"wall_b", "WALL_c", "Wall_d"};
    Lines order = walls;
    // next_permutation covers all orders only when it starts from the lowest one, here the byte
    // order "WALL_c", "Wall_d", "wall_b". That makes 6 inputs, and 18 rows with the three locales.
    std::sort(order.begin(), order.end());
    int permutation = 0;
    do {
        addLocaleRows(qPrintable(QStringLiteral("walls %1").arg(++permutation)), order, walls);
    } while (std::next_permutation(order.begin(), order.end()));

    addLocaleRows("empty lines first", {"b", "", "A", "", "c"}, {"", "", "A", "b", "c"});
    addLocaleRows("empty before control characters", {"\x01", "", "\x02"}, {"", "\x01", "\x02"});
    addLocaleRows("case twins both kept", {"tex", "b", "TEX", "Tex", "a"}, {"a", "b", "tex", "TEX", "Tex"});
    addLocaleRows("leading blank counts", {"a", " b"}, {" b", "a"});
    // Byte order would give "B2", "Z", "_a", "a", "b". The C row expects the same result as the
    // others, so sorting under the C locale must not come down to comparing bytes.
    addLocaleRows("not byte order", {"b", "_a", "B2", "a", "Z"}, {"_a", "a", "b", "B2", "Z"});
    addLocaleRows("Latin-1 accents", {"f", "\xe9t\xe9", "E"}, {"E", "\xe9t\xe9", "f"});
    addLocaleRows("UTF-8 accents", {"f", "\xc3\xa9t\xc3\xa9", "E"}, {"E", "\xc3\xa9t\xc3\xa9", "f"});
    // Czech treats ch as one letter between h and i, so "ch" comes after "h" while a lone "c"
    // stays in front.
    QTest::newRow("Czech ch after h") << QLocale(QLocale::Czech, QLocale::CzechRepublic)
                                      << Lines{"i", "ch", "h", "c", "CH", "d", "Ch"}
                                      << Lines{"c", "d", "h", "ch", "CH", "Ch", "i"};
    QTest::newRow("Danish aa after z") << QLocale(QLocale::Danish, QLocale::Denmark) << Lines{"aa", "b", "z", "a"}
                                       << Lines{"a", "b", "z", "aa"};
    addLocaleRows("one line", {"B"}, {"B"});
    addLocaleRows("no lines", {}, {});
}

void TestStringList::sort()
{
    QFETCH(QLocale, locale);
    QFETCH(Lines, input);
    QFETCH(Lines, sorted);

    const DefaultLocale use(locale);
    StringList list = listOf(input);
    list.sort();
    const Lines result = linesOf(list);
    // Lines equal but for case may come out in either order.
    QCOMPARE(lowered(result), lowered(sorted));
    // The folded comparison above would accept "tex" twice in place of "tex" and "TEX". This one
    // keeps case and ignores order, so the exact spellings must survive as well.
    QCOMPARE(byteSorted(result), byteSorted(sorted));
}

void TestStringList::sort_manyLinesInCollationOrder_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QLocale>("collation");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("C") << QLocale::c() << english;
    QTest::newRow("en_US") << english << english;
}

// Sorts the list under the default locale `locale` and checks the result is
// the same lines, empty ones first, every neighbouring pair in order under an
// independent collator for `collation`.
static void sortAndVerifyCollationOrder(StringList &list, const QLocale &locale, const QLocale &collation)
{
    const Lines before = linesOf(list);

    const DefaultLocale use(locale);
    list.sort();
    const Lines after = linesOf(list);
    // A failed check returns from this helper alone, not from the test that called it, so callers
    // use it as their last step.
    QCOMPARE(byteSorted(after), byteSorted(before));

    QCollator collator(collation);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Reads a line as UTF-8 when its bytes are valid and as Latin-1 otherwise, so the single byte
    // E9 and the pair C3 A9 both become é. The list has to read lines the same way for the order
    // to agree.
    const auto text = [](const QByteArray &line) {
        return line.isValidUtf8() ? QString::fromUtf8(line) : QString::fromLatin1(line);
    };
    for (int i = 1; i < after.size(); ++i) {
        // A pair with an empty line passes if its first line is empty, so an empty line before "a"
        // is fine and one after "a" fails.
        if (after[i - 1].isEmpty() || after[i].isEmpty())
            QVERIFY2(after[i - 1].isEmpty(), after[i].toHex().constData());
        else
            QVERIFY2(collator.compare(text(after[i - 1]), text(after[i])) <= 0,
                     (after[i - 1].toHex() + " / " + after[i].toHex()).constData());
    }
}

void TestStringList::sort_manyLinesInCollationOrder()
{
    QFETCH(QLocale, locale);
    QFETCH(QLocale, collation);

    const char alphabet[] = "aAbBzZ_ -09\xe9";
    QRandomGenerator random(7);
    StringList list;
    for (int i = 0; i < 10000; ++i) {
        QByteArray line;
        // Lengths run from 0 to 7, so about one line in eight is empty. The array size counts the
        // closing NUL, and taking 1 off leaves indexes 0 to 11, the twelve characters written out.
        for (int length = random.bounded(8); length > 0; --length)
            line += alphabet[random.bounded(int(sizeof alphabet) - 1)];
        list.append(line);
    }
    sortAndVerifyCollationOrder(list, locale, collation);
}

void TestStringList::sort_mixedLinesInCollationOrder_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QLocale>("collation");
    QTest::addColumn<int>("lines");
    // Enough lines in some rows that those outside ASCII are sorted in
    // several runs.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
    QTest::newRow("C") << QLocale::c() << english << 20000;
    QTest::newRow("en_US") << english << english << 20000;
    QTest::newRow("cs_CZ") << czech << czech << 20000;
    for (const QLocale &locale :
         {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Danish, QLocale::Denmark),
          QLocale(QLocale::Hungarian, QLocale::Hungary), QLocale(QLocale::Lithuanian, QLocale::Lithuania),
          QLocale(QLocale::Turkish, QLocale::Turkey), QLocale(QLocale::Swedish, QLocale::Sweden),
          QLocale(QLocale::Spanish, QLocale::Spain), QLocale(QLocale::Welsh, QLocale::UnitedKingdom),
          QLocale(QLocale::Slovak, QLocale::Slovakia), QLocale(QLocale::Croatian, QLocale::Croatia),
          QLocale(QLocale::Japanese, QLocale::Japan)})
        QTest::newRow(qPrintable(locale.name())) << locale << locale << 3000;
}

// ASCII lines, lines with Latin-1 or UTF-8 characters, empty lines, control
// characters and letter pairs that some locales weigh as one letter.
void TestStringList::sort_mixedLinesInCollationOrder()
{
    QFETCH(QLocale, locale);
    QFETCH(QLocale, collation);
    QFETCH(int, lines);

    // Whole pieces are picked, so a UTF-8 character is not cut in half. A line that also draws the
    // byte E9 or FF is no longer valid UTF-8 and is read as Latin-1 throughout, which turns C3 A9
    // into two characters.
    const QByteArrayView pieces[] = {"a", "A", "b", "c", "C", "h", "H", "ch", "CH", "Ch", "aa", "AA", "cs", "dz",
                                     "dzs", "ll", "i", "I", "y", "z", "0", "9", " ", "\t", "_", "-", ",", "\x01",
                                     "\x1f", "\x7f", "\xe9", "\xc3\xa9", "\xc4\x8d", "\xff"};
    QRandomGenerator random(11);
    StringList list;
    for (int i = 0; i < lines; ++i) {
        QByteArray line;
        for (int length = random.bounded(7); length > 0; --length)
            line += pieces[random.bounded(int(std::size(pieces)))];
        list.append(line);
    }
    sortAndVerifyCollationOrder(list, locale, collation);
}

QTEST_APPLESS_MAIN(TestStringList)
#include "tst_stringlist.moc"
