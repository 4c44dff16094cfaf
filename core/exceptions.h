#pragma once

#include <QString>
#include <QByteArray>
#include <exception>

// The editor's errors. Every failure the editor reports to the user is one
// of these, thrown where it happens and shown by the exception box
// (see guard.h); nothing between the two catches them.
class Exception : public std::exception
{
public:
    explicit Exception(QString message);
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Silent abort: ends a handler without a message.
class EAbort : public Exception
{
public:
    EAbort() : Exception(QString()) {}
};

// "'%s' is not a valid integer value"
class EConvertError : public Exception
{
public:
    using Exception::Exception;
    static EConvertError invalidInteger(const QByteArray &text);
};

// "Cannot open file %s"
class EFOpenError : public Exception
{
public:
    using Exception::Exception;
    static EFOpenError cannotOpen(const QString &path);
    // A RAD file with text after a NUL byte: Open reads only the text before
    // it, so a later Save would drop the rest of the file.
    static EFOpenError textAfterNul(const QString &path);
};

// "Cannot create file %s"
class EFCreateError : public Exception
{
public:
    using Exception::Exception;
    static EFCreateError cannotCreate(const QString &path);
};

// "Stream write error"
class EWriteError : public Exception
{
public:
    EWriteError() : Exception(QStringLiteral("Stream write error")) {}
};

// A directory that cannot be entered; carries the system's error text.
class EInOutError : public Exception
{
public:
    using Exception::Exception;
    static EInOutError fromErrno(int error);
};

// "Unable to write to %s"
class EIniFileException : public Exception
{
public:
    using Exception::Exception;
    static EIniFileException cannotWrite(const QString &path);
};

// "Failed to Load Stream"
class EOutOfResources : public Exception
{
public:
    EOutOfResources() : Exception(QStringLiteral("Failed to Load Stream")) {}
};

// "Not enough memory to open %s" and the like: a command that ran out of
// memory, named with what it could not do. Thrown in place of std::bad_alloc
// once everything the command had built is released.
class EOutOfMemory : public Exception
{
public:
    using Exception::Exception;
    static EOutOfMemory toOpen(const QString &path);
    static EOutOfMemory toImport(const QString &path);
    static EOutOfMemory toSave(const QString &path);
};

// The exception box's text: the message with a full stop added when its
// last character comes after "." in code order.
QString exceptionBoxText(const QString &message);
