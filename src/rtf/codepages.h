#pragma once

#include <QChar>
#include <QString>

// The Windows and DOS code pages that note bodies use: bytes of "\'xx" escapes and 8-bit
// text decode through small tables; the East Asian double-byte code pages (932 Shift-JIS,
// 936 GBK, 949 Hangul, 950 Big5) through the system's converters, a character at a time.
namespace Rtf::CodePages {

// The symbol font's own encoding (charset 2) gets this pseudo code page number.
inline constexpr int kSymbol = 42;

// The code page of a font charset ("\fcharsetN"); ansiCodePage for the default charsets.
int forCharset(int charset, int ansiCodePage);

// The font charset of a code page, -1 for code pages without one (the DOS code pages).
int charsetOf(int codePage);

// True when decode() knows the code page; unknown ones decode as Windows-1252.
bool isKnown(int codePage);

// One byte of text in a single-byte code page (a double-byte code page's single bytes too).
char16_t decode(int codePage, unsigned char byte);

// Double-byte code pages: which bytes begin a character of two, and that character.
bool isDoubleByte(int codePage);
bool isLeadByte(int codePage, unsigned char byte);
QString decodePair(int codePage, unsigned char lead, unsigned char trail);

// The Windows-1252 byte of a character, or -1 when it has none.
int encode1252(char16_t ch);

} // namespace Rtf::CodePages
