#include "core/stringlist.h"

#include "core/loadsteps.h"
#include "core/text.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <queue>
#include <random>

// Under the C locale QCollator skips ICU and its sort keys are the raw
// bytes, which would make the sort case-sensitive.
QCollator sortCollator()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

namespace {

struct SortItem
{
    QCollatorSortKey key;
    int line;
};

bool before(const SortItem &a, const SortItem &b)
{
    return a.key.compare(b.key) < 0;
}

// For ASCII text without contractions the collator, case ignored, compares
// the primary weights of the characters in turn, skipping the ignorable
// ones, a shorter sequence first. A table of those weights sorts such lines
// many times faster than sort keys do. It is taken from the collator and
// checked against it, and not used when the two disagree anywhere (locales
// that give letter pairs a weight of their own, such as Czech "ch").
struct AsciiTable
{
    bool usable = false;
    // 0 for an ignorable character, otherwise 1 + its place in the order.
    uint8_t rank[128] = {};
};

int tableCompare(const AsciiTable &table, QByteArrayView a, QByteArrayView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    for (;;) {
        while (i < a.size() && table.rank[uchar(a[i])] == 0)
            ++i;
        while (j < b.size() && table.rank[uchar(b[j])] == 0)
            ++j;
        if (i == a.size() || j == b.size())
            return (i == a.size() ? 0 : 1) - (j == b.size() ? 0 : 1);
        const int d = int(table.rank[uchar(a[i++])]) - int(table.rank[uchar(b[j++])]);
        if (d != 0)
            return d;
    }
}

int sign(int x)
{
    return (x > 0) - (x < 0);
}

AsciiTable buildAsciiTable(const QCollator &collator)
{
    const auto text = [](QByteArrayView bytes) { return QString::fromLatin1(bytes); };
    AsciiTable table;
    std::vector<char> weighted;
    for (int c = 0; c < 128; ++c) {
        const char pair[] = {'a', char(c)};
        if (collator.compare(text(QByteArrayView(pair, 2)), QStringLiteral("a")) != 0)
            weighted.push_back(char(c));
    }
    const auto one = [&](char c) { return text(QByteArrayView(&c, 1)); };
    std::sort(weighted.begin(), weighted.end(),
              [&](char a, char b) { return collator.compare(one(a), one(b)) < 0; });
    int rank = 0;
    for (size_t i = 0; i < weighted.size(); ++i) {
        if (i == 0 || collator.compare(one(weighted[i - 1]), one(weighted[i])) != 0)
            ++rank;
        table.rank[uchar(weighted[i])] = uint8_t(rank);
    }
    if (weighted.empty())
        return table;

    // Every string of one and two characters, every three letters, and
    // random longer lines of all kinds. Sorted by the table, neighbours must
    // compare alike by the collator; since the collator's order is
    // transitive, every pair then does.
    std::vector<QByteArray> samples;
    for (int c = 0; c < 128; ++c) {
        samples.push_back(QByteArray(1, char(c)));
        for (int d = 0; d < 128; ++d)
            samples.push_back(QByteArray(1, char(c)) + char(d));
    }
    for (char c = 'a'; c <= 'z'; ++c)
        for (char d = 'a'; d <= 'z'; ++d)
            for (char e = 'a'; e <= 'z'; ++e)
                samples.push_back(QByteArray(1, c) + d + e);
    const char common[] = "aAbBcChHzZsSdD09 \t_-,.";
    std::mt19937 random(128);
    for (int i = 0; i < 4000; ++i) {
        QByteArray line;
        for (int length = 1 + int(random() % 12); length > 0; --length)
            line += random() % 2 ? common[random() % (sizeof common - 1)] : char(random() % 128);
        samples.push_back(line);
    }
    std::sort(samples.begin(), samples.end(),
              [&](const QByteArray &a, const QByteArray &b) { return tableCompare(table, a, b) < 0; });
    for (size_t i = 1; i < samples.size(); ++i) {
        if (sign(collator.compare(text(samples[i - 1]), text(samples[i])))
            != sign(tableCompare(table, samples[i - 1], samples[i])))
            return table;
    }
    table.usable = true;
    return table;
}

// Built once per locale: the check costs some milliseconds.
AsciiTable asciiTable(const QCollator &collator)
{
    static std::mutex mutex;
    static std::map<QString, AsciiTable> tables;
    const QString name = collator.locale().name() + u' ' + collator.locale().bcp47Name();
    const std::lock_guard lock(mutex);
    const auto found = tables.find(name);
    if (found != tables.end())
        return found->second;
    return tables.emplace(name, buildAsciiTable(collator)).first->second;
}

// A line of the ASCII group with the ranks of its next (up to) eight
// weighted characters, the first in the top byte, zeros after the end.
struct AsciiItem
{
    quint64 key;
    quint32 line;
    // Where in the line the characters after those of the key begin.
    quint32 next;
};

quint64 nextKey(const AsciiTable &table, QByteArrayView bytes, quint32 &next)
{
    quint64 key = 0;
    int got = 0;
    qsizetype i = next;
    while (got < 8 && i < bytes.size()) {
        if (const uint8_t rank = table.rank[uchar(bytes[i++])]) {
            key = key << 8 | rank;
            ++got;
        }
    }
    next = quint32(i);
    return got == 0 ? 0 : key << (8 * (8 - got));
}

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

void StringList::sort()
{
    const int n = count();
    if (n < 2)
        return;
    const QCollator collator = sortCollator();
    const AsciiTable table = asciiTable(collator);
    const auto sortKey = [&](int i) { return collator.sortKey(displayText(at(i))); };

    // Empty lines go first, also before lines that collate as empty (control
    // characters only).
    std::vector<int> empty;
    std::vector<AsciiItem> ascii;
    std::vector<int> other;
    for (int i = 0; i < n; ++i) {
        const QByteArrayView line = at(i);
        if (line.isEmpty())
            empty.push_back(i);
        else if (table.usable && line.size() <= qsizetype(UINT32_MAX) && isAscii(line))
            ascii.push_back({0, quint32(i), 0});
        else
            other.push_back(i);
    }
    loadsteps::allocating(loadsteps::Step::Sort);

    // Sorts by eight characters at a time; lines that agree on them are
    // then sorted among themselves by the next eight, one round for all
    // such groups. Their lines lie all over memory: the lines some places
    // ahead are fetched while the current one is read.
    const char *const data = m_data.constData();
    const auto bytes = [&](const AsciiItem &item) {
        const Line &line = m_lines[item.line];
        return QByteArrayView(data + line.offset, line.size);
    };
    for (AsciiItem &item : ascii)
        item.key = nextKey(table, bytes(item), item.next);
    using Range = std::pair<quint32, quint32>;
    struct Cursor
    {
        const std::vector<Range> &groups;
        size_t group = 0;
        quint32 at = groups.empty() ? 0 : groups[0].first;
        bool valid() const { return group < groups.size(); }
        void advance()
        {
            if (++at == groups[group].second && ++group < groups.size())
                at = groups[group].first;
        }
    };
    constexpr int ahead = 8;
    std::vector<Range> ranges;
    std::vector<Range> tied;
    if (!ascii.empty())
        ranges.push_back({0, quint32(ascii.size())});
    while (!ranges.empty()) {
        tied.clear();
        for (const auto &[first, last] : ranges) {
            std::sort(ascii.begin() + first, ascii.begin() + last,
                      [](const AsciiItem &a, const AsciiItem &b) { return a.key < b.key; });
            for (quint32 i = first; i < last;) {
                quint32 j = i + 1;
                while (j < last && ascii[j].key == ascii[i].key)
                    ++j;
                // A key that ends in a zero holds the line's last weights.
                if (j - i > 1 && (ascii[i].key & 0xff) != 0)
                    tied.push_back({i, j});
                i = j;
            }
        }
        Cursor lines{tied};
        Cursor texts{tied};
        for (int k = 0; k < 2 * ahead && lines.valid(); ++k) {
            __builtin_prefetch(&m_lines[ascii[lines.at].line]);
            lines.advance();
            if (k >= ahead) {
                __builtin_prefetch(bytes(ascii[texts.at]).data() + ascii[texts.at].next);
                texts.advance();
            }
        }
        for (const auto &[first, last] : tied) {
            for (quint32 k = first; k < last; ++k) {
                if (lines.valid()) {
                    __builtin_prefetch(&m_lines[ascii[lines.at].line]);
                    lines.advance();
                }
                if (texts.valid()) {
                    __builtin_prefetch(bytes(ascii[texts.at]).data() + ascii[texts.at].next);
                    texts.advance();
                }
                ascii[k].key = nextKey(table, bytes(ascii[k]), ascii[k].next);
            }
        }
        ranges.swap(tied);
    }
    std::vector<int> asciiOrder;
    asciiOrder.reserve(ascii.size());
    for (const AsciiItem &item : ascii)
        asciiOrder.push_back(int(item.line));
    ascii = {};

    // A sort key takes a few times the memory of its line, so only one run of
    // lines holds keys at a time: each run is sorted on its own, then the runs
    // are merged, each line getting its key once more as it comes up.
    const auto item = [&](int i) { return SortItem{sortKey(i), i}; };
    const int m = int(other.size());
    constexpr int runLength = 1 << 12;
    std::vector<SortItem> run;
    for (int start = 0; start < m; start += runLength) {
        const int end = std::min(m, start + runLength);
        run.clear();
        for (int i = start; i < end; ++i)
            run.push_back(item(other[size_t(i)]));
        std::sort(run.begin(), run.end(), before);
        for (int i = start; i < end; ++i)
            other[size_t(i)] = run[size_t(i - start)].line;
    }
    run = {};
    if (m > runLength) {
        struct Head
        {
            SortItem item;
            int next;
            int end;
        };
        const auto later = [](const Head &a, const Head &b) { return before(b.item, a.item); };
        std::priority_queue<Head, std::vector<Head>, decltype(later)> heads(later);
        for (int start = 0; start < m; start += runLength)
            heads.push({item(other[size_t(start)]), start + 1, std::min(m, start + runLength)});
        std::vector<int> merged;
        merged.reserve(size_t(m));
        while (!heads.empty()) {
            Head head = heads.top();
            heads.pop();
            merged.push_back(head.item.line);
            if (head.next < head.end) {
                head.item = item(other[size_t(head.next++)]);
                heads.push(std::move(head));
            }
        }
        other = std::move(merged);
    }

    // The two groups meet by the collator alone. Each other line finds its
    // place among the ASCII ones by a search that doubles its step, so a
    // few such lines cost a few keys each.
    std::vector<Line> sorted;
    sorted.reserve(size_t(n));
    for (int i : empty)
        sorted.push_back(m_lines[size_t(i)]);
    const size_t na = asciiOrder.size();
    size_t done = 0;
    for (int i : other) {
        const QCollatorSortKey key = sortKey(i);
        const auto notAfter = [&](size_t p) { return sortKey(asciiOrder[p]).compare(key) <= 0; };
        size_t low = done;
        size_t high = na;
        for (size_t step = 1; low < na; step *= 2) {
            const size_t probe = std::min(na - 1, low + step - 1);
            if (!notAfter(probe)) {
                high = probe;
                break;
            }
            low = probe + 1;
        }
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            if (notAfter(middle))
                low = middle + 1;
            else
                high = middle;
        }
        for (; done < low; ++done)
            sorted.push_back(m_lines[size_t(asciiOrder[done])]);
        sorted.push_back(m_lines[size_t(i)]);
    }
    for (; done < na; ++done)
        sorted.push_back(m_lines[size_t(asciiOrder[done])]);
    m_lines = std::move(sorted);
    m_asText = false;
}
