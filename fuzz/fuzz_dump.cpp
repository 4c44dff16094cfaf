// A texture dump as Import Texture Dump reads it: the load rule, the sort
// of the bare names, "\t\t0 0 0 0" after every name, then the RAD reader.

#include "check.h"
#include "radref.h"

#include "core/cellstore.h"
#include "core/radfile.h"
#include "core/stringlist.h"
#include "core/text.h"

#include <algorithm>

namespace {

constexpr QByteArrayView suffix = "\t\t0 0 0 0";

// What is left of a name once the reader has trimmed the line's start and
// taken the separators before the suffix as one.
QByteArrayView bareName(QByteArrayView name)
{
    while (!name.isEmpty() && uchar(name.front()) <= 32)
        name = name.sliced(1);
    while (!name.isEmpty() && isSeparator(name.back()))
        name.chop(1);
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    StringList lines = StringList::fromBytes(input);
    lines.sort();
    std::vector<QByteArray> names;
    for (int i = 0; i < lines.count(); ++i)
        names.push_back(lines.at(i).toByteArray());

    lines.appendToEach(suffix);
    FUZZ_CHECK(lines.count() == int(names.size()));
    CellStore table;
    RadFields fields;
    for (int i = 0; i < lines.count(); ++i) {
        const QByteArrayView line = lines.at(i);
        FUZZ_CHECK(line == names[size_t(i)] + suffix.toByteArray());
        fields.cut(line);
        const std::array<QByteArray, 5> expected = referenceCut(line);
        for (size_t c = 0; c < 5; ++c)
            FUZZ_CHECK(fields.cells()[c] == expected[c]);
        // Whatever the name, the intensity is the suffix's last zero.
        FUZZ_CHECK(fields.cells()[4].endsWith('0'));
        const QByteArrayView name = bareName(names[size_t(i)]);
        if (!name.isEmpty() && std::none_of(name.begin(), name.end(), isSeparator)) {
            FUZZ_CHECK(fields.cells()[0] == name);
            for (size_t c = 1; c < 5; ++c)
                FUZZ_CHECK(fields.cells()[c] == "0");
        }
        table.appendRow(fields.cells());
    }
    FUZZ_CHECK(table.rowCount() == lines.count());
    FUZZ_CHECK(StringList::fromBytes(lines.text()).count() == lines.count());
    return 0;
}
