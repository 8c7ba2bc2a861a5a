#pragma once

#include <QString>
#include <QtGlobal>

// Code page 1252, in which key presses reach the turntable as character codes.
namespace CodePage1252 {

// The code of a character: ASCII and Latin-1 as they are, the code page's
// other characters at 0x80 to 0x9F, and 63 ('?') for any other.
qint16 code(char32_t character);

// The one-character text of a code; empty for a code the page does not map.
QString text(qint16 code);

} // namespace CodePage1252
