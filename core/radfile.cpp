#include "core/radfile.h"

#include "core/exceptions.h"
#include "core/loadsteps.h"
#include "core/safesave.h"
#include "core/stringlist.h"
#include "core/text.h"

#include <new>

namespace {

bool isSeparator(char c)
{
    return c == '\t' || c == ' ' || c == ',';
}

} // namespace

const std::array<const char *, CellStore::Columns> radTitles = {"Texture", "Red", "Green", "Blue", "Intensity"};

CellStore radTable(const StringList &lines)
{
    CellStore cells;
    // The cells hold at most the lines' bytes, less their separators.
    qsizetype bytes = 64;
    for (int i = 0; i < lines.count(); ++i)
        bytes += lines.at(i).size();
    cells.reserve(lines.count() + 2, bytes);
    cells.appendRow({radTitles[0], radTitles[1], radTitles[2], radTitles[3], radTitles[4]});
    RadFields fields;
    for (int i = 0; i < lines.count(); ++i) {
        // Sorted lines lie scattered over the file's buffer: fetch ahead.
        if (i + 16 < lines.count())
            __builtin_prefetch(lines.at(i + 16).data());
        fields.cut(lines.at(i));
        cells.appendRow(fields.cells());
        if (i == 0)
            loadsteps::allocating(loadsteps::Step::Build);
    }
    if (cells.rowCount() < 2)
        cells.appendRow({});
    return cells;
}

RadTable readRadFile(const QString &path)
{
    try {
        StringList lines;
        lines.loadFromFile(path);
        if (lines.textAfterNul())
            throw EFOpenError::textAfterNul(path);
        lines.sort();
        return {radTable(lines), lines.count() > 0};
    } catch (const std::bad_alloc &) {
        throw EOutOfMemory::toOpen(path);
    }
}

RadTable readTextureDump(const QString &path)
{
    try {
        StringList lines;
        lines.loadFromFile(path);
        lines.sort();
        lines.appendToEach("\t\t0 0 0 0");
        return {radTable(lines), lines.count() > 0};
    } catch (const std::bad_alloc &) {
        throw EOutOfMemory::toImport(path);
    }
}

QByteArray radFileText(const CellStore &cells)
{
    StringList lines;
    // Each line is its row's cells and six separator bytes.
    const int rows = cells.rowCount() - 1;
    lines.reserve(rows, cells.bufferSize() + 6 * qsizetype(rows));
    for (int r = 1; r < cells.rowCount(); ++r) {
        const CellStore::RowTexts row = cells.row(r);
        if (row[0].isEmpty())
            continue;
        appendRadLine(lines, row[0], row[1], row[2], row[3], row[4]);
    }
    return lines.text();
}

void writeRadFile(const CellStore &cells, const QString &path)
{
    try {
        writeFileSafely(path, radFileText(cells));
    } catch (const std::bad_alloc &) {
        throw EOutOfMemory::toSave(path);
    }
}

void appendRadLine(StringList &lines, QByteArrayView texture, QByteArrayView red, QByteArrayView green,
                   QByteArrayView blue, QByteArrayView intensity)
{
    lines.append({texture, "\t\t", red, " ", green, " ", blue, " ", intensity});
}

QByteArray radLine(QByteArrayView texture, QByteArrayView red, QByteArrayView green, QByteArrayView blue,
                   QByteArrayView intensity)
{
    StringList lines;
    appendRadLine(lines, texture, red, green, blue, intensity);
    return lines.at(0).toByteArray();
}

void RadFields::cut(QByteArrayView line)
{
    // Characters of code 0 to 32 at either end are not part of the line.
    QByteArrayView rest = trimmedView(line);

    for (int field = 0; field < 4; ++field) {
        qsizetype comma = 0;
        while (comma < rest.size() && !isSeparator(rest[comma]))
            ++comma;
        if (comma == rest.size()) {
            // No separator left: this cell is empty and the rest stays whole.
            m_cells[size_t(field)] = QByteArrayView();
            continue;
        }
        m_cells[size_t(field)] = rest.first(comma);
        qsizetype next = comma + 1;
        while (next < rest.size() && isSeparator(rest[next]))
            ++next;
        rest = rest.sliced(next);
    }

    bool hasSeparator = false;
    for (char c : rest)
        hasSeparator = hasSeparator || c == '\t' || c == ' ';
    if (!hasSeparator) {
        m_cells[4] = rest;
        return;
    }
    m_intensity = rest.toByteArray();
    for (char &c : m_intensity)
        if (c == '\t' || c == ' ')
            c = ',';
    m_cells[4] = m_intensity;
}
