// The settings file as the start-up reads it and as a close rewrites it:
// the input is the file; a few keys and values are written into it and
// read back.

#include "check.h"

#include "core/inifile.h"

#include <QList>
#include <QStringList>

namespace {

const QString sentinel = QStringLiteral("\x01missing");

qsizetype codePoints(const QString &text)
{
    return text.toUcs4().size();
}

QString read(QByteArrayView bytes, const QString &section, const QString &key)
{
    const QString value = profile::readString(bytes, section, key, sentinel);
    FUZZ_CHECK(codePoints(value) <= 2047);
    return value;
}

// What reading gives for a value written as it stands: blanks and tabs
// around it are not part of it, one pair of quotes is dropped, and no more
// than 2047 characters come back.
QString readBackAs(const QString &value)
{
    QString text = value;
    while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t'))
        text.remove(0, 1);
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front())
        text = text.mid(1, text.size() - 2);
    const QList<uint> ucs4 = text.toUcs4();
    return ucs4.size() > 2047 ? QString::fromUcs4(reinterpret_cast<const char32_t *>(ucs4.constData()), 2047) : text;
}

QList<QByteArray> linesOf(const QByteArray &bytes)
{
    return bytes.split('\n');
}

void checkWrite(const QByteArray &file, const QString &section, const QString &key, const QString &other,
                const QString &value)
{
    const QString before = read(file, section, key);
    const QString otherBefore = read(file, section, other);
    const QByteArray written = profile::writeString(file, section, key, value);
    FUZZ_CHECK(read(written, section, key) == readBackAs(value));
    FUZZ_CHECK(read(written, section, other) == otherBefore);
    FUZZ_CHECK(profile::writeString(written, section, key, value) == written);

    if (before == sentinel) {
        // A new key or section is inserted in one piece; nothing else moves.
        qsizetype prefix = 0;
        while (prefix < file.size() && file[prefix] == written[prefix])
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < file.size() - prefix && file[file.size() - 1 - suffix] == written[written.size() - 1 - suffix])
            ++suffix;
        FUZZ_CHECK(prefix + suffix == file.size());
    } else {
        // A present key changes on its own line only.
        const QList<QByteArray> a = linesOf(file);
        const QList<QByteArray> b = linesOf(written);
        FUZZ_CHECK(a.size() == b.size());
        int changed = 0;
        for (qsizetype i = 0; i < a.size(); ++i)
            changed += a[i] != b[i];
        FUZZ_CHECK(changed <= 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString defaults = QStringLiteral("defaults");
    for (const QString &key : {QStringLiteral("raddir"), QStringLiteral("CurFile"), QStringLiteral("a")})
        read(file, defaults, key);
    read(file, QStringLiteral("DEFAULTS"), QStringLiteral("RADDIR"));

    // Values from the input itself, with what a value cannot hold taken out.
    QString fromInput = QString::fromUtf8(file.left(64));
    fromInput.remove(u'\r');
    fromInput.remove(u'\n');
    const QStringList values = {QString(), QStringLiteral("/home/user/maps/"), fromInput,
                                QString::fromUtf8(file).remove(u'\r').remove(u'\n').repeated(3),
                                QStringLiteral("\"quoted\""), QString(3000, u'v')};
    for (const QString &value : values) {
        checkWrite(file, defaults, QStringLiteral("raddir"), QStringLiteral("curfile"), value);
        checkWrite(file, QStringLiteral("Defaults"), QStringLiteral("CURFILE"), QStringLiteral("raddir"), value);
        checkWrite(file, QStringLiteral("other"), QStringLiteral("k"), QStringLiteral("raddir"), value);
    }
    return 0;
}
