// The integer text conversion against a plain reading of its rule built on
// strtoll and strtoull, for every text; and the decimal text of every value.

#include "check.h"

#include "core/exceptions.h"
#include "core/text.h"

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Empty text counts as a failure, which is how a bare "$", "0x" or "+" gets refused.
bool allOf(const std::string &s, const char *set)
{
    return !s.empty() && s.find_first_not_of(set) == std::string::npos;
}

std::optional<int32_t> reference(const std::string &text)
{
    // Only leading spaces are skipped. A trailing space stays in the text and fails the digit
    // test.
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return std::nullopt;
    const std::string t = text.substr(start);
    std::string digits;
    if (t[0] == '$' || t[0] == 'x' || t[0] == 'X')
        digits = t.substr(1);
    else if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        digits = t.substr(2);
    else {
        // The sign is dropped only for the digit test, so "+-5" is refused; strtoll then reads the
        // text with its sign.
        const std::string unsigned_ = (t[0] == '+' || t[0] == '-') ? t.substr(1) : t;
        if (!allOf(unsigned_, "0123456789"))
            return std::nullopt;
        // strtoll sets errno on overflow but does not reset it on success, so an old ERANGE has to
        // be cleared first.
        errno = 0;
        const long long v = std::strtoll(t.c_str(), nullptr, 10);
        if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
            return std::nullopt;
        return int32_t(v);
    }
    if (!allOf(digits, "0123456789abcdefABCDEF"))
        return std::nullopt;
    errno = 0;
    const unsigned long long v = std::strtoull(digits.c_str(), nullptr, 16);
    if (errno == ERANGE || v > 0xFFFFFFFFull)
        return std::nullopt;
    // Hexadecimal text may fill all 32 bits and wraps to negative: "$FFFFFFFF" gives -1, while
    // decimal "4294967295" is refused above.
    return int32_t(uint32_t(v));
}

QByteArray decimalOf(int32_t value)
{
    // The longest text, "-2147483648", takes 11 characters and the closing NUL.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%" PRId32, value);
    return buffer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The input has no closing NUL and may hold NULs inside. The string keeps its full length, so
    // such a byte fails the digit test instead of ending the number early.
    const std::string text(reinterpret_cast<const char *>(data), size);
    const QByteArrayView view(text.data(), qsizetype(text.size()));
    const std::optional<int32_t> expected = reference(text);

    int32_t value = 0;
    const bool accepted = tryStrToInt(view, value);
    FUZZ_CHECK(accepted == expected.has_value());
    if (accepted) {
        FUZZ_CHECK(value == *expected);
        FUZZ_CHECK(StrToInt(view) == value);
    } else {
        try {
            StrToInt(view);
            FUZZ_CHECK(!"StrToInt accepted what tryStrToInt refused");
        } catch (const EConvertError &e) {
            FUZZ_CHECK(e.message() == u'\'' + displayText(view) + QStringLiteral("' is not a valid integer value"));
        }
    }

    // The first four bytes serve a second time, as a plain value that must survive the trip to
    // text and back.
    if (size >= 4) {
        int32_t any = 0;
        std::memcpy(&any, data, 4);
        const QByteArray decimal = IntToStr(any);
        FUZZ_CHECK(decimal == decimalOf(any));
        int32_t back = 0;
        FUZZ_CHECK(tryStrToInt(decimal, back) && back == any);
    }
    return 0;
}
