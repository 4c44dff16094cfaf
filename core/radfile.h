#pragma once

#include "core/cellstore.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>

class StringList;

// The RAD line: texture, two tabs, then red, green, blue and intensity
// separated by single blanks. The writer writes it; the reader accepts
// tabs, blanks and commas in any mix between the fields.

void appendRadLine(StringList &lines, QByteArrayView texture, QByteArrayView red, QByteArrayView green,
                   QByteArrayView blue, QByteArrayView intensity);

// The titles of the header row.
extern const std::array<const char *, CellStore::Columns> radTitles;

// The table that lines (already loaded and sorted) give: the header row
// with the titles, then one entry row per line; one empty entry row when
// there are no lines.
CellStore radTable(const StringList &lines);

// A table read from a file and not yet shown. With entries, row 1 holds the
// first line; without, the file had none and row 1 is the empty entry row.
struct RadTable {
    CellStore cells;
    bool entries = false;
};

// A RAD file as Open reads it: loaded, sorted, cut into cells.
// EFOpenError when the file cannot be read or holds text after a NUL byte
// (the table would not hold it, and Save would write the file without it),
// EOutOfMemory::toOpen when the table does not fit.
RadTable readRadFile(const QString &path);
// A texture dump as Import reads it: one entry per name, sorted, its colour
// and intensity 0; text after a NUL byte is left out, as the load rule says
// (Save never writes over the dump). EFOpenError, or EOutOfMemory::toImport.
RadTable readTextureDump(const QString &path);

// The RAD file of a table: one line for each entry row with a texture,
// every line followed by CR LF.
QByteArray radFileText(const CellStore &cells);
// Writes radFileText() through writeFileSafely (EFCreateError, EWriteError),
// or EOutOfMemory::toSave when the text does not fit.
void writeRadFile(const CellStore &cells, const QString &path);

// The same line on its own, without its line end.
QByteArray radLine(QByteArrayView texture, QByteArrayView red, QByteArrayView green, QByteArrayView blue,
                   QByteArrayView intensity);

// One line cut into its five cells. The first four are views into the line;
// the intensity keeps its inner separators, each turned into a comma, so it
// may need storage of its own.
class RadFields
{
public:
    void cut(QByteArrayView line);
    // The cells would outlive a line that is gone at the end of the call.
    void cut(QByteArray &&line) = delete;
    const std::array<QByteArrayView, 5> &cells() const { return m_cells; }

private:
    std::array<QByteArrayView, 5> m_cells;
    QByteArray m_intensity;
};
