#include "core/stringlist.h"

#include "core/exceptions.h"
#include "core/filesys.h"
#include "core/loadsteps.h"
#include "core/safesave.h"
#include "core/text.h"

#include <algorithm>
#include <cstring>
#include <functional>


StringList StringList::fromBytes(QByteArrayView data)
{
    return adopt(data.toByteArray());
}

StringList StringList::adopt(QByteArray data)
{
    StringList list;
    if (const qsizetype nul = data.indexOf('\0'); nul >= 0) {
        const char *const end = data.constEnd();
        list.m_textAfterNul = std::find_if(data.constBegin() + nul, end, [](char c) { return c != '\0'; }) != end;
        data.truncate(nul);
    }
    const char *p = data.constData();
    const qsizetype n = data.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] != '\r' && p[i] != '\n')
            continue;
        list.m_lines.push_back({start, i - start});
        if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        list.m_lines.push_back({start, n - start});
    list.m_data = std::move(data);
    list.m_asText = list.m_data.isEmpty();
    return list;
}

void StringList::loadFromFile(const QString &path)
{
    // Only a regular file read whole: a half-read file must never pass for
    // the whole one.
    QByteArray data;
    if (readRegularFile(path, data) != FileRead::Done)
        throw EFOpenError::cannotOpen(path);
    loadsteps::allocating(loadsteps::Step::Read);
    *this = adopt(std::move(data));
}

QByteArrayView StringList::at(int i) const
{
    Q_ASSERT(i >= 0 && i < count());
    const Line &line = m_lines[size_t(i)];
    return QByteArrayView(m_data.constData() + line.offset, line.size);
}

void StringList::append(QByteArrayView line)
{
    append({line});
}

void StringList::append(std::initializer_list<QByteArrayView> parts)
{
    // A part may be a view into m_data, which resize() may move: the old
    // buffer is then kept until the parts are copied.
    const std::less<const char *> below;
    const char *const first = m_data.constData();
    const char *const last = first + m_data.size();
    qsizetype size = 0;
    bool own = false;
    for (QByteArrayView part : parts) {
        size += part.size();
        own = own || (!part.isEmpty() && !below(part.data(), first) && below(part.data(), last));
    }
    const QByteArray old = own ? m_data : QByteArray();
    const qsizetype offset = m_data.size();
    const qsizetype end = m_asText ? 2 : 0;
    m_data.resize(offset + size + end);
    char *out = m_data.data() + offset;
    for (QByteArrayView part : parts) {
        if (!part.isEmpty())
            std::memcpy(out, part.data(), size_t(part.size()));
        out += part.size();
    }
    if (m_asText)
        std::memcpy(out, "\r\n", 2);
    m_lines.push_back({offset, size});
}

void StringList::reserve(int lines, qsizetype bytes)
{
    m_lines.reserve(m_lines.size() + size_t(lines));
    m_data.reserve(m_data.size() + bytes + (m_asText ? 2 * qsizetype(lines) : 0));
}

void StringList::replace(int i, QByteArrayView line)
{
    Q_ASSERT(i >= 0 && i < count());
    m_unused += m_lines[size_t(i)].size;
    m_lines[size_t(i)] = {m_data.size(), line.size()};
    m_data.append(line);
    m_asText = false;
    if (m_unused > 4096 && m_unused > m_data.size() / 2)
        compact();
}

void StringList::appendToEach(QByteArrayView suffix)
{
    QByteArray data;
    data.reserve(m_data.size() - m_unused + qsizetype(m_lines.size()) * suffix.size());
    for (Line &line : m_lines) {
        const qsizetype offset = data.size();
        data.append(m_data.constData() + line.offset, line.size);
        data.append(suffix);
        line = {offset, line.size + suffix.size()};
    }
    m_data = std::move(data);
    m_unused = 0;
    m_asText = m_lines.empty();
}

void StringList::compact()
{
    appendToEach({});
}

void StringList::clear()
{
    m_data.clear();
    m_lines.clear();
    m_unused = 0;
    m_asText = true;
    m_textAfterNul = false;
}

QByteArray StringList::text() const
{
    if (m_asText)
        return m_data;
    QByteArray result;
    result.reserve(m_data.size() - m_unused + 2 * qsizetype(m_lines.size()));
    for (const Line &line : m_lines) {
        result.append(m_data.constData() + line.offset, line.size);
        result.append("\r\n", 2);
    }
    return result;
}

void StringList::saveToFile(const QString &path) const
{
    writeFileSafely(path, text());
}
