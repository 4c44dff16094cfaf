#include "core/exceptions.h"
#include "core/text.h"

#include <QTest>

class TestText : public QObject
{
    Q_OBJECT
private slots:
    void strToInt_data();
    void strToInt();
    void intToStr_data();
    void intToStr();
    void trim_data();
    void trim();
    void exceptionBoxText_data();
    void exceptionBoxText();
};

void TestText::strToInt_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");

    QTest::newRow("zero") << QByteArray("0") << true << 0;
    QTest::newRow("leading zeros") << QByteArray("007") << true << 7;
    QTest::newRow("plus") << QByteArray("+5") << true << 5;
    QTest::newRow("minus") << QByteArray("-5") << true << -5;
    QTest::newRow("leading blanks") << QByteArray("   12") << true << 12;
    QTest::newRow("max") << QByteArray("2147483647") << true << 2147483647;
    // The minimum is spelled as a subtraction because 2147483648 does not fit an int before the
    // minus is applied; the cast keeps the value in line with the int column.
    QTest::newRow("min") << QByteArray("-2147483648") << true << int(-2147483647 - 1);
    QTest::newRow("one past max") << QByteArray("2147483648") << false << 0;
    QTest::newRow("one past min") << QByteArray("-2147483649") << false << 0;
    // Twenty-one digits with the value 1: the limit is on the value, not on the length of the
    // text.
    QTest::newRow("many digits") << QByteArray("000000000000000000001") << true << 1;
    QTest::newRow("dollar hex") << QByteArray("$1F") << true << 31;
    QTest::newRow("x hex") << QByteArray("x1f") << true << 31;
    QTest::newRow("X hex") << QByteArray("XfF") << true << 255;
    QTest::newRow("0x hex") << QByteArray("0x10") << true << 16;
    QTest::newRow("0X hex") << QByteArray("0X10") << true << 16;
    // Hex is read as a 32-bit pattern, so eight F digits give -1 and $80000000 gives the minimum.
    // $100000000 needs a 33rd bit and is refused, though leading zeros may be as many as they
    // like.
    QTest::newRow("hex all ones") << QByteArray("$FFFFFFFF") << true << -1;
    QTest::newRow("hex top bit") << QByteArray("$80000000") << true << int(-2147483647 - 1);
    QTest::newRow("hex too wide") << QByteArray("$100000000") << false << 0;
    QTest::newRow("hex long zeros") << QByteArray("$0000000000FF") << true << 255;
    QTest::newRow("blank then hex") << QByteArray(" $a") << true << 10;
    QTest::newRow("0x alone") << QByteArray("0x") << false << 0;
    QTest::newRow("dollar alone") << QByteArray("$") << false << 0;
    QTest::newRow("signed hex") << QByteArray("-$1") << false << 0;
    QTest::newRow("bad hex digit") << QByteArray("$1G") << false << 0;
    QTest::newRow("empty") << QByteArray("") << false << 0;
    QTest::newRow("blanks only") << QByteArray("   ") << false << 0;
    QTest::newRow("lone plus") << QByteArray("+") << false << 0;
    QTest::newRow("lone minus") << QByteArray("-") << false << 0;
    // Blanks are skipped in front of the number but refused behind it, and a tab does not count as
    // a blank.
    QTest::newRow("trailing blank") << QByteArray("12 ") << false << 0;
    QTest::newRow("inner blank") << QByteArray("1 2") << false << 0;
    QTest::newRow("leading tab") << QByteArray("\t12") << false << 0;
    QTest::newRow("sign then blank") << QByteArray("- 1") << false << 0;
    QTest::newRow("letters") << QByteArray("abc") << false << 0;
    QTest::newRow("double sign") << QByteArray("+-1") << false << 0;
    QTest::newRow("decimal point") << QByteArray("1.0") << false << 0;
}

void TestText::strToInt()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(int, value);

    // 12345 is a value no row expects, so a parser that reports success without storing a result
    // fails the comparison below.
    int32_t result = 12345;
    QCOMPARE(tryStrToInt(text, result), ok);
    if (ok) {
        QCOMPARE(result, value);
        QCOMPARE(StrToInt(text), value);
    } else {
        try {
            StrToInt(text);
            // Reached only when StrToInt returns normally for text that tryStrToInt refused; the
            // two must agree on what is valid.
            QFAIL("no exception");
        } catch (const EConvertError &e) {
            // The message quotes the text exactly as passed, blanks included: "12 " gives "'12 '
            // is not a valid integer value".
            QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(text)));
        }
    }
}

void TestText::intToStr_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("zero") << 0 << QByteArray("0");
    QTest::newRow("positive") << 255 << QByteArray("255");
    QTest::newRow("negative") << -1000 << QByteArray("-1000");
    QTest::newRow("min") << int(-2147483647 - 1) << QByteArray("-2147483648");
}

void TestText::intToStr()
{
    QFETCH(int, value);
    QFETCH(QByteArray, text);
    QCOMPARE(IntToStr(value), text);
}

void TestText::trim_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("trimmed");
    QTest::newRow("nothing") << QByteArray("abc") << QByteArray("abc");
    QTest::newRow("blanks") << QByteArray("  a b  ") << QByteArray("a b");
    // The literal is split after \x01 because a hex escape takes in as many hex digits as follow,
    // and the letter a is one.
    QTest::newRow("controls") << QByteArray("\t\r\n\x01" "a\x1f") << QByteArray("a");
    // The length 3 is passed because without it the array would end at the first NUL and be empty.
    QTest::newRow("nul") << QByteArray("\0a\0", 3) << QByteArray("a");
    QTest::newRow("all") << QByteArray(" \t ") << QByteArray("");
    // 0xA0 is above the blank as an unsigned byte but negative as a signed char, so this row
    // catches a signed comparison in Trim.
    QTest::newRow("high bytes kept") << QByteArray("\xa0x\xa0") << QByteArray("\xa0x\xa0");
}

void TestText::trim()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, trimmed);
    QCOMPARE(Trim(text), trimmed);
}

void TestText::exceptionBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("letter") << "Cannot open file /a/b" << "Cannot open file /a/b.";
    QTest::newRow("quote") << "'' is not a valid integer value" << "'' is not a valid integer value.";
    QTest::newRow("ends with dot") << "done." << "done.";
    QTest::newRow("ends with bang") << "stop!" << "stop!";
    // A dot is added after a letter, digit, quote or slash, while a final blank, comma, dash, dot
    // or bang leaves the message as it is.
    QTest::newRow("ends with slash") << "dir/" << "dir/.";
    QTest::newRow("ends with digit") << "error 5" << "error 5.";
    QTest::newRow("ends with blank") << "x " << "x ";
    QTest::newRow("ends with comma") << "a," << "a,";
    QTest::newRow("ends with dash") << "a-" << "a-";
}

void TestText::exceptionBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // The leading :: is needed because the plain name would find this slot instead of the free
    // function.
    QCOMPARE(::exceptionBoxText(message), shown);
}

QTEST_APPLESS_MAIN(TestText)
#include "tst_text.moc"
