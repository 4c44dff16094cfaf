#pragma once
// The RAD reader's cutting rule, written out step by step as the format
// describes it, to check the fast cutter against.

#include <QByteArray>
#include <QByteArrayView>
#include <array>

inline std::array<QByteArray, 5> referenceCut(QByteArrayView line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && uchar(line[begin]) <= 32)
        ++begin;
    while (end > begin && uchar(line[end - 1]) <= 32)
        --end;
    QByteArray rest = line.sliced(begin, end - begin).toByteArray();
    rest.replace('\t', ',');
    rest.replace(' ', ',');

    std::array<QByteArray, 5> cells;
    for (int field = 0; field < 4; ++field) {
        const qsizetype comma = rest.indexOf(',');
        if (comma >= 0) {
            cells[size_t(field)] = rest.left(comma);
            rest.remove(0, comma + 1);
        }
        qsizetype commas = 0;
        while (commas < rest.size() && rest[commas] == ',')
            ++commas;
        rest.remove(0, commas);
    }
    cells[4] = rest;
    return cells;
}

inline bool isSeparator(char c)
{
    return c == '\t' || c == ' ' || c == ',';
}
