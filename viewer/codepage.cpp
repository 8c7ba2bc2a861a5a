/*
 * Converts between Unicode characters and code page 1252 codes, using the table for 0x80 to 0x9F
 * and passing everything else through unchanged.
 */
#include "codepage.h"

#include <algorithm>
#include <array>

namespace {

// The characters at 0x80 to 0x9F; zero where the code page has none.
// clang-format off
constexpr std::array<char16_t, 32> high = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};
// clang-format on

} // namespace

qint16 CodePage1252::code(char32_t character)
{
    // C1 controls U+0080 to U+009F are excluded here and become '?'.
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return qint16(character);
    const auto found = std::find(high.begin(), high.end(), character);
    // E.g. U+20AC is entry 0 and gives 0x80.
    if (character > 0xFF && found != high.end())
        return qint16(0x80 + (found - high.begin()));
    return '?';
}

QString CodePage1252::text(qint16 code)
{
    if (code < 0 || code > 0xFF)
        return {};
    const char16_t character = code >= 0x80 && code < 0xA0 ? high[code - 0x80] : char16_t(code);
    // Table gaps, e.g. code 0x81, give empty text; code 0 itself gives a single NUL character.
    if (character == 0 && code != 0)
        return {};
    return QString(QChar(character));
}
