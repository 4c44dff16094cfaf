#include "core/cellstore.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace {
uint64_t rowBytes(const std::array<uint32_t, CellStore::Columns> &length)
{
    return std::accumulate(length.begin(), length.end(), uint64_t(0));
}
}

QByteArrayView CellStore::cell(int col, int row) const
{
    const Row &r = m_rows[size_t(row)];
    uint64_t offset = r.offset;
    for (int c = 0; c < col; ++c)
        offset += r.length[size_t(c)];
    return QByteArrayView(m_bytes.data() + offset, qsizetype(r.length[size_t(col)]));
}

CellStore::RowTexts CellStore::row(int row) const
{
    const Row &r = m_rows[size_t(row)];
    RowTexts texts;
    const char *at = m_bytes.data() + r.offset;
    for (int c = 0; c < Columns; ++c) {
        texts[size_t(c)] = QByteArrayView(at, qsizetype(r.length[size_t(c)]));
        at += r.length[size_t(c)];
    }
    return texts;
}

CellStore::Row CellStore::store(const RowTexts &texts)
{
    Row row;
    row.offset = m_bytes.size();
    uint64_t total = 0;
    for (int c = 0; c < Columns; ++c) {
        const qsizetype n = texts[size_t(c)].size();
        if (uint64_t(n) > UINT32_MAX)
            throw std::length_error("Cell text too long");
        row.length[size_t(c)] = uint32_t(n);
        total += uint64_t(n);
    }
    // Reserving only what this row needs would copy the whole buffer for
    // every row appended; grow it by half as much again instead.
    if (m_bytes.capacity() - m_bytes.size() < total)
        m_bytes.reserve(std::max<size_t>(m_bytes.size() + total, m_bytes.capacity() + m_bytes.capacity() / 2));
    for (const QByteArrayView &t : texts)
        m_bytes.insert(m_bytes.end(), t.begin(), t.end());
    return row;
}

void CellStore::release(const Row &row)
{
    m_stale += rowBytes(row.length);
}

void CellStore::setRow(int row, const RowTexts &texts)
{
    // The texts may point into our own buffer, which store() may move: copy first.
    std::array<QByteArray, Columns> copies;
    RowTexts views;
    for (int c = 0; c < Columns; ++c) {
        copies[size_t(c)] = texts[size_t(c)].toByteArray();
        views[size_t(c)] = copies[size_t(c)];
    }
    release(m_rows[size_t(row)]);
    m_rows[size_t(row)] = store(views);
    compactIfWasteful();
}

void CellStore::setCell(int col, int row, QByteArrayView text)
{
    RowTexts texts;
    for (int c = 0; c < Columns; ++c)
        texts[size_t(c)] = c == col ? text : cell(c, row);
    setRow(row, texts);
}

void CellStore::resize(int rows)
{
    for (size_t r = size_t(rows); r < m_rows.size(); ++r)
        release(m_rows[r]);
    m_rows.resize(size_t(rows), Row{m_bytes.size(), {}});
    compactIfWasteful();
}

void CellStore::insertRow(int at, const RowTexts &texts)
{
    std::array<QByteArray, Columns> copies;
    RowTexts views;
    for (int c = 0; c < Columns; ++c) {
        copies[size_t(c)] = texts[size_t(c)].toByteArray();
        views[size_t(c)] = copies[size_t(c)];
    }
    const Row row = store(views);
    m_rows.insert(m_rows.begin() + at, row);
}

void CellStore::removeRow(int at)
{
    release(m_rows[size_t(at)]);
    m_rows.erase(m_rows.begin() + at);
    compactIfWasteful();
}

void CellStore::appendRow(const RowTexts &texts)
{
    m_rows.push_back(store(texts));
}

void CellStore::reserve(int rows, qsizetype bytes)
{
    m_rows.reserve(size_t(rows));
    m_bytes.reserve(size_t(bytes));
}

void CellStore::clear()
{
    m_rows.clear();
    m_bytes.clear();
    m_stale = 0;
}

void CellStore::compactIfWasteful()
{
    if (m_stale < 4096 || m_stale * 2 < m_bytes.size())
        return;
    std::vector<char> bytes;
    bytes.reserve(m_bytes.size() - m_stale);
    for (Row &row : m_rows) {
        const uint64_t n = rowBytes(row.length);
        const uint64_t offset = bytes.size();
        bytes.insert(bytes.end(), m_bytes.begin() + qsizetype(row.offset),
                     m_bytes.begin() + qsizetype(row.offset + n));
        row.offset = offset;
    }
    m_bytes.swap(bytes);
    m_stale = 0;
}
