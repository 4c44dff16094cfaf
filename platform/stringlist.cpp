#include "platform/stringlist.h"

#include "platform/exceptions.h"
#include "platform/safesave.h"
#include "platform/text.h"

#include <QCollator>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <cstring>
#include <functional>
#include <queue>

namespace {

// Under the C locale QCollator skips ICU and its sort keys are the raw
// bytes, which would make the sort case-sensitive.
QCollator caseInsensitiveCollator()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

struct SortItem
{
    QCollatorSortKey key;
    int line;
    bool empty;
};

// Empty lines go first, also before lines that collate as empty (control
// characters only).
bool before(const SortItem &a, const SortItem &b)
{
    if (a.empty != b.empty)
        return a.empty;
    return a.key.compare(b.key) < 0;
}

} // namespace

StringList StringList::fromBytes(QByteArrayView data)
{
    return adopt(data.toByteArray());
}

StringList StringList::adopt(QByteArray data)
{
    if (const qsizetype nul = data.indexOf('\0'); nul >= 0)
        data.truncate(nul);
    StringList list;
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError::cannotOpen(path);
    QByteArray data = file.readAll();
    // A half-read file must never pass for the whole one.
    if (file.error() != QFileDevice::NoError)
        throw EFOpenError::cannotOpen(path);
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
}

void StringList::sort()
{
    const int n = count();
    if (n < 2)
        return;
    const QCollator collator = caseInsensitiveCollator();
    const auto item = [&](int i) {
        return SortItem{collator.sortKey(displayText(at(i))), i, at(i).isEmpty()};
    };

    // A sort key takes a few times the memory of its line, so only one run of
    // lines holds keys at a time: each run is sorted on its own, then the runs
    // are merged, each line getting its key once more as it comes up.
    constexpr int runLength = 1 << 12;
    std::vector<int> order(size_t(n), 0);
    std::vector<SortItem> run;
    for (int start = 0; start < n; start += runLength) {
        const int end = std::min(n, start + runLength);
        run.clear();
        for (int i = start; i < end; ++i)
            run.push_back(item(i));
        std::sort(run.begin(), run.end(), before);
        for (int i = start; i < end; ++i)
            order[size_t(i)] = run[size_t(i - start)].line;
    }
    run = {};

    std::vector<Line> sorted;
    sorted.reserve(size_t(n));
    if (n <= runLength) {
        for (int i : order)
            sorted.push_back(m_lines[size_t(i)]);
    } else {
        struct Head
        {
            SortItem item;
            int next;
            int end;
        };
        const auto later = [](const Head &a, const Head &b) { return before(b.item, a.item); };
        std::priority_queue<Head, std::vector<Head>, decltype(later)> heads(later);
        for (int start = 0; start < n; start += runLength)
            heads.push({item(order[size_t(start)]), start + 1, std::min(n, start + runLength)});
        while (!heads.empty()) {
            Head head = heads.top();
            heads.pop();
            sorted.push_back(m_lines[size_t(head.item.line)]);
            if (head.next < head.end) {
                head.item = item(order[size_t(head.next++)]);
                heads.push(std::move(head));
            }
        }
    }
    m_lines = std::move(sorted);
    m_asText = false;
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
