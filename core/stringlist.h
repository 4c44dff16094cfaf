#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <initializer_list>
#include <vector>

class QCollator;

// A list of text lines, as file contents: 8-bit bytes kept exactly as
// read. All lines share one byte buffer, so a file of a million
// lines costs two allocations rather than a million.
class StringList
{
public:
    // The load rule: lines end at CR LF, CR or LF; LF CR is two line ends;
    // a line end at the very end adds no line; a NUL byte ends the text.
    static StringList fromBytes(QByteArrayView data);

    // Replaces the lines with the file's, read by the load rule. Throws
    // EFOpenError "Cannot open file %s" and leaves the list as it was when
    // the file cannot be opened or read.
    void loadFromFile(const QString &path);
    // The lines came from bytes that hold a byte other than NUL after their
    // first NUL: text the load rule left out. NUL padding at the end is not.
    bool textAfterNul() const { return m_textAfterNul; }

    int count() const { return int(m_lines.size()); }
    // Valid until the list next changes.
    QByteArrayView at(int i) const;
    void append(QByteArrayView line);
    // Appends one line made of the parts, one after the other.
    void append(std::initializer_list<QByteArrayView> parts);
    void replace(int i, QByteArrayView line);
    // Appends the same bytes to every line, in one pass over the buffer.
    void appendToEach(QByteArrayView suffix);
    void clear();
    // Room for that many more lines of that many bytes in all.
    void reserve(int lines, qsizetype bytes);

    // Ascending, locale-aware, case ignored; empty lines first; not stable.
    void sort();

    // Every line followed by CR LF.
    QByteArray text() const;
    // Writes text() through writeFileSafely (EFCreateError, EWriteError).
    void saveToFile(const QString &path) const;

private:
    struct Line
    {
        qsizetype offset;
        qsizetype size;
    };

    static StringList adopt(QByteArray data);
    void compact();

    QByteArray m_data;
    std::vector<Line> m_lines;
    // Bytes of m_data that replaced lines no longer use.
    qsizetype m_unused = 0;
    // Every line stands in m_data in list order, each followed by CR LF, and
    // nothing else does: m_data is then text() itself, and a list built line
    // by line is saved without a copy.
    bool m_asText = true;
    bool m_textAfterNul = false;
};

// The order sort() puts lines in: the user's locale, case ignored.
QCollator sortCollator();
