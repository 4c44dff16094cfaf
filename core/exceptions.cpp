#include "core/exceptions.h"

#include "core/text.h"

#include <cstring>

Exception::Exception(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

EConvertError EConvertError::invalidInteger(const QByteArray &text)
{
    return EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(displayText(text)));
}

EFOpenError EFOpenError::cannotOpen(const QString &path)
{
    return EFOpenError(QStringLiteral("Cannot open file %1").arg(path));
}

EFOpenError EFOpenError::textAfterNul(const QString &path)
{
    return EFOpenError(
        QStringLiteral("Cannot open file %1: it has text after a NUL byte, which saving would lose").arg(path));
}

EFCreateError EFCreateError::cannotCreate(const QString &path)
{
    return EFCreateError(QStringLiteral("Cannot create file %1").arg(path));
}

EInOutError EInOutError::fromErrno(int error)
{
    return EInOutError(QString::fromLocal8Bit(std::strerror(error)));
}

EIniFileException EIniFileException::cannotWrite(const QString &path)
{
    return EIniFileException(QStringLiteral("Unable to write to %1").arg(path));
}

EOutOfMemory EOutOfMemory::toOpen(const QString &path)
{
    return EOutOfMemory(QStringLiteral("Not enough memory to open %1").arg(path));
}

EOutOfMemory EOutOfMemory::toImport(const QString &path)
{
    return EOutOfMemory(QStringLiteral("Not enough memory to import %1").arg(path));
}

EOutOfMemory EOutOfMemory::toSave(const QString &path)
{
    return EOutOfMemory(QStringLiteral("Not enough memory to save %1").arg(path));
}

QString exceptionBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}
