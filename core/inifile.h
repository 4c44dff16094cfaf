#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A settings file of sections and keys. Every call reads (and a write
// rewrites) the file itself; nothing is cached.
//
// The file is 8-bit text: "[section]" lines and "key=value" lines, ended by
// CR LF or LF. Section and key names match without regard to case. Lines the
// program never writes are read like this:
// - a line whose first non-blank character is ';' is a comment;
// - blanks and tabs around a section name, a key and a value are ignored;
// - a line without '=' is not a key; a key before the first section belongs to none;
// - of a section or a key given twice, the first one counts.
class TIniFile
{
public:
    explicit TIniFile(const QString &fileName);

    // The value of key in section, or defaultValue when the file, the section
    // or the key is missing (a present, empty value gives the empty text).
    // One pair of enclosing single or double quotes is dropped; at most 2047
    // characters are returned. Never fails.
    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;

    // Replaces the value of key in section, or adds the key at the end of the
    // section, or adds the section at the end of the file; every other byte of
    // the file stays. The value is written as it stands. Throws
    // EIniFileException "Unable to write to %s" when the file cannot be
    // written (or a name or the value holds a line break).
    void WriteString(const QString &section, const QString &key, const QString &value);

private:
    QString m_fileName;
};

// The same two operations on a settings file's bytes, so that they can be
// checked without a file.
namespace profile {
QString readString(QByteArrayView bytes, const QString &section, const QString &key, const QString &defaultValue);
// The bytes with the key written; the caller has refused line breaks.
QByteArray writeString(QByteArray bytes, const QString &section, const QString &key, const QString &value);
}
