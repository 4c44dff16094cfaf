// A RAD file as File Open reads it: the load rule, the sort, then the RAD
// reader cutting every line into the table's five cells. The same bytes
// also describe rows for the writer, whose file must read back as those
// rows wherever the format promises it.

#include "check.h"
#include "radref.h"

#include "core/cellstore.h"
#include "core/radfile.h"
#include "core/stringlist.h"
#include "core/text.h"

#include <QCollator>
#include <algorithm>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <vector>

namespace {

// Copies the lines out, so they can be compared and reordered without touching the list.
std::vector<QByteArray> linesOf(const StringList &list)
{
    std::vector<QByteArray> lines;
    for (int i = 0; i < list.count(); ++i)
        lines.push_back(list.at(i).toByteArray());
    return lines;
}

// The lines must be exactly the text before any NUL, cut at line ends; the
// list knows whether anything but NUL padding came after it.
void checkLoadRule(QByteArrayView input, const StringList &list)
{
    const qsizetype nul = input.indexOf('\0');
    const QByteArrayView text = nul < 0 ? input : input.first(nul);
    const bool padding = nul < 0 || std::all_of(input.begin() + nul, input.end(), [](char c) { return c == '\0'; });
    FUZZ_CHECK(list.textAfterNul() == !padding);
    qsizetype pos = 0;
    for (int i = 0; i < list.count(); ++i) {
        const QByteArrayView line = list.at(i);
        FUZZ_CHECK(!line.contains('\r') && !line.contains('\n') && !line.contains('\0'));
        FUZZ_CHECK(text.sliced(pos).startsWith(line));
        pos += line.size();
        if (pos == text.size()) {
            FUZZ_CHECK(i == list.count() - 1);
            break;
        }
        FUZZ_CHECK(text[pos] == '\r' || text[pos] == '\n');
        pos += (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
    }
    FUZZ_CHECK(pos == text.size());
}

// The product's own order, so the check follows any change to it.
const QCollator &collator()
{
    static const QCollator c = sortCollator();
    return c;
}

void checkSort(const StringList &loaded, const StringList &sorted)
{
    std::vector<QByteArray> before = linesOf(loaded);
    std::vector<QByteArray> after = linesOf(sorted);
    for (size_t i = 1; i < after.size(); ++i) {
        // Empty lines must come first: the check fails only when an empty line follows one with
        // text.
        if (after[i - 1].isEmpty() || after[i].isEmpty()) {
            FUZZ_CHECK(after[i - 1].isEmpty() || !after[i].isEmpty());
            continue;
        }
        // Lines that differ only in case may compare equal, so neighbours need only not be in
        // falling order.
        FUZZ_CHECK(collator().compare(displayText(after[i - 1]), displayText(after[i])) <= 0);
    }
    // With both sides in plain byte order, equality means the sort lost, doubled or altered no
    // line.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    FUZZ_CHECK(before == after);
}

// The rows the table gets, and the first row's colour as the side panel reads it.
void checkReader(const StringList &lines)
{
    CellStore table;
    RadFields fields;
    for (int i = 0; i < lines.count(); ++i) {
        fields.cut(lines.at(i));
        const std::array<QByteArray, 5> expected = referenceCut(lines.at(i));
        for (size_t c = 0; c < 5; ++c)
            FUZZ_CHECK(fields.cells()[c] == expected[c]);
        // The intensity is left out here because it may keep commas.
        for (size_t c = 0; c < 4; ++c)
            FUZZ_CHECK(std::none_of(expected[c].begin(), expected[c].end(), isSeparator));
        table.appendRow(fields.cells());
    }
    FUZZ_CHECK(table.rowCount() == lines.count());
    // The cells are read back only after the last append, so a row disturbed by a later one would
    // show.
    for (int r = 0; r < table.rowCount(); ++r) {
        const std::array<QByteArray, 5> expected = referenceCut(lines.at(r));
        for (int c = 0; c < 5; ++c)
            FUZZ_CHECK(table.cell(c, r) == expected[size_t(c)]);
    }
    if (table.rowCount() > 0) {
        // The cell can hold any text, so the result is ignored; the call only has to return
        // normally.
        int32_t value = 0;
        for (int c = 1; c < 4; ++c)
            (void)tryStrToInt(table.cell(c, 0), value);
    }
}

// A field the format promises to keep: not empty, no separator, nothing
// that ends a line in the file.
QByteArray keptField(std::string text)
{
    // An empty field would shift the ones after it, since the reader takes neighbouring separators
    // as one. With red empty, "T\t\t 2 3 4" reads as T, 2, 3, an empty blue and intensity 4, hence
    // the "0".
    QByteArray field;
    for (char c : text)
        if (!isSeparator(c) && c != '\r' && c != '\n' && c != '\0')
            field.append(c);
    return field.isEmpty() ? QByteArray("0") : field;
}

void checkWriterRoundTrip(FuzzedDataProvider &provider)
{
    using Row = std::array<QByteArray, 5>;
    std::vector<Row> rows;
    StringList file;
    while (provider.remaining_bytes() > 0 && rows.size() < 64) {
        Row row;
        for (QByteArray &field : row)
            field = keptField(provider.ConsumeRandomLengthString(32));
        // The reader trims codes up to 32 from both ends of a line, and a kept field may still
        // hold control characters. A letter at each end shields them: an intensity of "5\x01"
        // becomes "5\x01I".
        if (uchar(row[0].front()) <= 32)
            row[0].prepend('T');
        if (uchar(row[4].back()) <= 32)
            row[4].append('I');
        const QByteArray line = radLine(row[0], row[1], row[2], row[3], row[4]);
        FUZZ_CHECK(referenceCut(line) == row);
        file.append(line);
        rows.push_back(row);
    }
    StringList read = StringList::fromBytes(file.text());
    FUZZ_CHECK(read.count() == int(rows.size()));
    // Sorted as after a load, which changes the row order, so both sides are put in the same order
    // before they are compared.
    read.sort();
    std::vector<Row> back;
    RadFields fields;
    for (int i = 0; i < read.count(); ++i) {
        fields.cut(read.at(i));
        Row row;
        // Copied at once, because the next cut replaces the cells.
        for (size_t c = 0; c < 5; ++c)
            row[c] = fields.cells()[c].toByteArray();
        back.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    std::sort(back.begin(), back.end());
    FUZZ_CHECK(rows == back);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    const StringList loaded = StringList::fromBytes(input);
    checkLoadRule(input, loaded);
    // Writing the loaded lines out and loading them again must give the same lines.
    FUZZ_CHECK(linesOf(StringList::fromBytes(loaded.text())) == linesOf(loaded));

    // The sort works on a copy, as the check needs the order before it too.
    StringList sorted = loaded;
    sorted.sort();
    checkSort(loaded, sorted);
    checkReader(sorted);

    FuzzedDataProvider provider(data, size);
    checkWriterRoundTrip(provider);
    return 0;
}
