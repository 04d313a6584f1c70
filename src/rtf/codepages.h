#pragma once

#include <QChar>

// The single-byte Windows code pages that note bodies use, without a codec library:
// bytes of "\'xx" escapes and 8-bit text decode through these small tables.
namespace Rtf::CodePages {

// The symbol font's own encoding (charset 2) gets this pseudo code page number.
inline constexpr int kSymbol = 42;

// The code page of a font charset ("\fcharsetN"); ansiCodePage for the default charsets.
int forCharset(int charset, int ansiCodePage);

// True when decode() knows the code page; unknown ones decode as Windows-1252.
bool isKnown(int codePage);

// One byte of text in the code page.
char16_t decode(int codePage, unsigned char byte);

// The Windows-1252 byte of a character, or -1 when it has none.
int encode1252(char16_t ch);

} // namespace Rtf::CodePages
