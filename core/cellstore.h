#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>
#include <vector>

// The texts of a five-column table, compactly: every row's five cells stand
// side by side in one shared byte buffer, so a million rows cost two
// allocations rather than five million. A changed row is written anew at the
// end of the buffer; the buffer is compacted once most of it is stale.
class CellStore
{
public:
    static constexpr int Columns = 5;
    using RowTexts = std::array<QByteArrayView, Columns>;

    int rowCount() const { return int(m_rows.size()); }
    QByteArrayView cell(int col, int row) const;
    RowTexts row(int row) const;
    void setCell(int col, int row, QByteArrayView text);
    void setRow(int row, const RowTexts &texts);

    void resize(int rows);               // new rows are empty
    void insertRow(int at, const RowTexts &texts);
    void removeRow(int at);
    void appendRow(const RowTexts &texts);
    void reserve(int rows, qsizetype bytes);
    void clear();

    qsizetype bufferSize() const { return qsizetype(m_bytes.size()); }

private:
    struct Row {
        uint64_t offset = 0;
        std::array<uint32_t, Columns> length{};
    };
    Row store(const RowTexts &texts);
    void release(const Row &row);
    void compactIfWasteful();

    std::vector<Row> m_rows;
    std::vector<char> m_bytes;
    uint64_t m_stale = 0;
};
