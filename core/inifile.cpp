#include "core/inifile.h"

#include "core/exceptions.h"
#include "core/filesys.h"
#include "core/safesave.h"

#include <QFile>
#include <QList>

#include <optional>

namespace {

// A value is read back as at most its first 2047 characters.
constexpr qsizetype maxValueLength = 2047;

struct Line
{
    QByteArrayView text; // without its line end
    qsizetype start;     // offset of the line in the file
    qsizetype next;      // offset just past its line end
};

QList<Line> splitLines(QByteArrayView bytes)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', start);
        const qsizetype next = lf < 0 ? bytes.size() : lf + 1;
        qsizetype stop = lf < 0 ? bytes.size() : lf;
        // A CR at the very end is a line end too, as in a CR LF file cut short.
        if (stop > start && bytes[stop - 1] == '\r')
            --stop;
        lines.append({bytes.sliced(start, stop - start), start, next});
        start = next;
    }
    return lines;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

bool sameName(QByteArrayView name, const QString &wanted)
{
    return QString::fromUtf8(name).compare(wanted, Qt::CaseInsensitive) == 0;
}

// The name of a "[name]" line: everything up to its last ']'.
std::optional<QByteArrayView> sectionName(QByteArrayView line)
{
    line = trimmed(line);
    if (!line.startsWith('['))
        return std::nullopt;
    const qsizetype close = line.lastIndexOf(']');
    if (close < 0)
        return std::nullopt;
    return trimmed(line.sliced(1, close - 1));
}

struct KeyLine
{
    QByteArrayView name;
    QByteArrayView value;
    qsizetype equals; // offset of '=' in the line
};

std::optional<KeyLine> keyLine(QByteArrayView line)
{
    if (trimmed(line).startsWith(';'))
        return std::nullopt;
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return std::nullopt;
    return KeyLine{trimmed(line.first(equals)), trimmed(line.sliced(equals + 1)), equals};
}

struct Place
{
    qsizetype section = -1;    // the first section line of that name
    qsizetype key = -1;        // the first line of that key in it
    qsizetype lastInside = -1; // its last key line, or its section line
};

Place find(const QList<Line> &lines, const QString &section, const QString &key)
{
    Place place;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionName(lines[i].text)) {
            if (place.section >= 0)
                break;
            if (sameName(*name, section))
                place.section = place.lastInside = i;
        } else if (place.section >= 0) {
            if (const auto entry = keyLine(lines[i].text)) {
                place.lastInside = i;
                if (place.key < 0 && sameName(entry->name, key))
                    place.key = i;
            }
        }
    }
    return place;
}

QByteArrayView withoutQuotes(QByteArrayView value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

// Cuts by characters, never inside a surrogate pair.
QString firstCharacters(const QString &text, qsizetype count)
{
    qsizetype end = 0;
    for (qsizetype n = 0; n < count && end < text.size(); ++n)
        end += (text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate()) ? 2 : 1;
    return text.left(end);
}

bool holdsLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// The line end the file already uses; CR LF for a file without one.
QByteArray lineEndOf(QByteArrayView bytes)
{
    const qsizetype lf = bytes.indexOf('\n');
    return (lf > 0 && bytes[lf - 1] != '\r') ? QByteArray("\n") : QByteArray("\r\n");
}

// What ends the last line of text before something is added after it: nothing
// when it has its line end, an LF after a CR that the file was cut after.
QByteArray endOfLastLine(QByteArrayView text, const QByteArray &eol)
{
    if (text.isEmpty() || text.endsWith('\n'))
        return {};
    return text.endsWith('\r') ? QByteArray("\n") : eol;
}

}

TIniFile::TIniFile(const QString &fileName)
    : m_fileName(fileName)
{
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    // What is not a regular file reads as missing.
    QByteArray bytes;
    if (readRegularFile(m_fileName, bytes) != FileRead::Done)
        return defaultValue;
    return profile::readString(bytes, section, key, defaultValue);
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    // A line break would split the entry and could plant other keys.
    if (holdsLineBreak(section) || holdsLineBreak(key) || holdsLineBreak(value))
        throw EIniFileException::cannotWrite(m_fileName);

    // Never rewrite a file whose content could not be read whole, nor put
    // one in the place of something that is not a regular file.
    QByteArray bytes;
    const FileRead read = readRegularFile(m_fileName, bytes);
    if (read != FileRead::Done && read != FileRead::Missing)
        throw EIniFileException::cannotWrite(m_fileName);
    bytes = profile::writeString(std::move(bytes), section, key, value);

    try {
        writeFileSafely(m_fileName, bytes);
    } catch (const EFCreateError &) {
        throw EIniFileException::cannotWrite(m_fileName);
    } catch (const EWriteError &) {
        throw EIniFileException::cannotWrite(m_fileName);
    }
}

QString profile::readString(QByteArrayView bytes, const QString &section, const QString &key,
                            const QString &defaultValue)
{
    const QList<Line> lines = splitLines(bytes);
    const Place place = find(lines, section, key);
    if (place.key < 0)
        return defaultValue;
    const QByteArrayView value = withoutQuotes(keyLine(lines[place.key].text)->value);
    return firstCharacters(QFile::decodeName(value.toByteArray()), maxValueLength);
}

QByteArray profile::writeString(QByteArray bytes, const QString &section, const QString &key, const QString &value)
{
    const QByteArray keyValue = key.toUtf8() + '=' + QFile::encodeName(value);
    const QByteArray eol = lineEndOf(bytes);
    const QList<Line> lines = splitLines(bytes);
    const Place place = find(lines, section, key);
    if (place.key >= 0) {
        const Line &line = lines[place.key];
        const qsizetype valueStart = line.start + keyLine(line.text)->equals + 1;
        bytes.replace(valueStart, line.start + line.text.size() - valueStart, QFile::encodeName(value));
    } else if (place.section >= 0) {
        const Line &line = lines[place.lastInside];
        bytes.insert(line.next, endOfLastLine(bytes.first(line.next), eol) + keyValue + eol);
    } else {
        bytes += endOfLastLine(bytes, eol);
        bytes += '[' + section.toUtf8() + ']' + eol + keyValue + eol;
    }
    return bytes;
}
