// The character codes in which key presses reach the turntable: code page
// 1252 both ways.

#include "codepage.h"

#include <QList>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

// One row of the table: a character as a code point, the code it should map to, and a name that
// becomes the test's suffix.
struct CodeCase
{
    const char *name;
    char32_t character;
    qint16 code;
};

// Lets gtest print a failing case by name, hexadecimal code point and decimal code.
void PrintTo(const CodeCase &c, std::ostream *os)
{
    *os << c.name << ": U+" << std::hex << std::uppercase << std::uint32_t(c.character) << std::dec
        << ", code " << c.code;
}

class CharacterCode : public ::testing::TestWithParam<CodeCase>
{
};

// Every character the page holds comes back from its code; any other is '?'.
TEST_P(CharacterCode, RoundTrip)
{
    const CodeCase &c = GetParam();
    EXPECT_EQ(CodePage1252::code(c.character), c.code);
    // Code 63 is '?', which stands for any character the page lacks, so turning it back would not
    // give the character; only codes of mapped characters are checked both ways.
    if (c.code != 63) {
        EXPECT_EQ(CodePage1252::text(c.code).toUcs4(), QList<uint> { uint(c.character) });
    }
}

// The cases cover both ends of ASCII, a C1 control that 1252 leaves unmapped (0x81 gives 63),
// Latin-1 letters that keep their value, characters 1252 places in 128 to 159 (the euro at 128),
// and characters outside the page.
INSTANTIATE_TEST_SUITE_P(Table, CharacterCode,
    ::testing::Values(CodeCase { "Escape", 0x1B, 27 }, CodeCase { "Nul", 0x00, 0 },
        CodeCase { "Minus", '-', 45 }, CodeCase { "Space", ' ', 32 },
        CodeCase { "Delete", 0x7F, 127 }, CodeCase { "C1Control", 0x81, 63 },
        CodeCase { "NoBreakSpace", 0xA0, 160 }, CodeCase { "EAcute", 0xE9, 233 },
        CodeCase { "SmallYDiaeresis", 0xFF, 255 }, CodeCase { "Euro", 0x20AC, 128 },
        CodeCase { "PerMille", 0x2030, 137 }, CodeCase { "CapitalYDiaeresis", 0x178, 159 },
        CodeCase { "AMacron", 0x100, 63 }, CodeCase { "Cyrillic", 0x416, 63 },
        CodeCase { "BeyondTheBmp", 0x1F600, 63 }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
