#include "core/text.h"

#include "core/exceptions.h"

QByteArray IntToStr(int32_t value)
{
    return QByteArray::number(value);
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool tryStrToInt(QByteArrayView text, int32_t &value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    if (i == n)
        return false;

    const char first = text[i];
    bool hex = false;
    if (first == '$' || first == 'x' || first == 'X') {
        hex = true;
        ++i;
    } else if (first == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }

    if (hex) {
        if (i == n)
            return false;
        uint64_t v = 0;
        for (; i < n; ++i) {
            const int d = hexDigitValue(text[i]);
            if (d < 0)
                return false;
            v = v * 16 + uint64_t(d);
            if (v > 0xFFFFFFFFull)
                return false;
        }
        value = int32_t(uint32_t(v));
        return true;
    }

    bool negative = false;
    if (first == '+' || first == '-') {
        negative = first == '-';
        ++i;
    }
    if (i == n)
        return false;
    const uint64_t limit = negative ? 2147483648ull : 2147483647ull;
    uint64_t v = 0;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + uint64_t(c - '0');
        if (v > limit)
            return false;
    }
    value = negative ? int32_t(-int64_t(v)) : int32_t(v);
    return true;
}

int32_t StrToInt(QByteArrayView text)
{
    int32_t value = 0;
    if (!tryStrToInt(text, value))
        throw EConvertError::invalidInteger(text.toByteArray());
    return value;
}

QByteArrayView trimmedView(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && uchar(text[begin]) <= 32)
        ++begin;
    while (end > begin && uchar(text[end - 1]) <= 32)
        --end;
    return text.sliced(begin, end - begin);
}

QByteArray Trim(QByteArrayView text)
{
    return trimmedView(text).toByteArray();
}

QString displayText(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    return QString::fromLatin1(bytes);
}

QByteArray typedBytes(const QString &text)
{
    return text.toUtf8();
}
