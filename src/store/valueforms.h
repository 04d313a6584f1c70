#pragma once

#include "store/noterecord.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// The text forms of the values in merki.ini (Word flag, Text, Colour, Identifier, Decimal,
// Date-time text) and the day-count date type of the records.

// Word flag: written "TRUE"/"FALSE"; read TRUE/YES/Y and FALSE/NO/N in any case, else as an
// integer (non-zero true); anything else gives fallback.
QString wordFlagText(bool value);
bool wordFlagFromText(const QString &text, bool fallback);

// Text as the record storage writes it: a value with a blank (or tab) at either end, or one that both
// begins and ends with a double quote, gets one more pair of double quotes around it.
QString quoteStoredText(const QString &text);
// The reverse: one enclosing pair of double quotes goes from a value of more than one character.
QString unquoteStoredText(const QString &text);

// Colour: the identifier of the colour table when the value has one, else the signed decimal.
struct ColorIdentifier
{
    const char *name;
    ColorRef value;
};
const ColorIdentifier *colorTable(int *count);
constexpr ColorRef clNone = 0x1FFFFFFF;
constexpr ColorRef clDefault = 0x20000000;
QString colorToText(ColorRef color);
// An identifier (any case) or an integer (decimal, or hexadecimal after "$" or "0x").
std::optional<ColorRef> colorFromText(const QString &text);
// Plain RGB, or the palette's colour for a system colour (the top byte 0xFF). clNone is
// transparent and clDefault invalid (the caller's own default applies).
QColor colorRefToQColor(ColorRef color);
ColorRef colorRefFromQColor(const QColor &color);

// Enumeration identifiers ("gsDiagonalRising", "gdUpLeft"); reading ignores case.
QString gradientStyleText(GradientStyle style);
std::optional<GradientStyle> gradientStyleFromText(const QString &text);
QString gradientDirectionText(GradientDirection direction);
std::optional<GradientDirection> gradientDirectionFromText(const QString &text);
// The font pitch ("fpDefault", "fpVariable", "fpFixed") and character set (one of the 18
// identifiers such as "DEFAULT_CHARSET", or a number 0 … 255) of the title font.
bool isPitchText(const QString &text);
bool isCharsetText(const QString &text);

// Decimal: general format with "." whatever the locale, up to 15 significant digits, no
// trailing zeros, exponent form ("1E20", "1.5E-6") only below 0.00001 or from 1E15 on.
QString decimalText(double value);
std::optional<double> decimalFromText(const QString &text);

// The date type of the records: days since 1899-12-30 plus the time of day as a fraction of a
// day, local wall-clock time. For negative values the fraction still counts forward from the
// start of the day (-1.25 is 1899-12-29 06:00).
double dayCountFromDateTime(const QDateTime &dateTime);
QDateTime dateTimeFromDayCount(double days);

// Date-time text: the locale's short date with a four-digit year, a blank, and its long time
// without time zone; the time is left out at exactly midnight. German: "14.03.2011 08:30:00".
QString dateTimeText(const QDateTime &dateTime, const QLocale &locale = QLocale());
// Reads that form and a few tolerant variants (no seconds, no time, two-digit year, German and
// ISO forms); an invalid QDateTime when nothing fits.
QDateTime dateTimeFromText(const QString &text, const QLocale &locale = QLocale());

// The alarm label: "Alarm:" + short day name and "., dd.mm.yyyy" + " " + "hh:mm". Day names
// that already end with a dot (German "Mo.") do not get a second one.
QString alarmLabelText(const QDateTime &time, const QLocale &locale = QLocale());

// The text-to-time rule of the readers that take Item0_Time as text: "0" is 0; with a "." the
// whole part and the digits after it are taken separately, whatever the locale; without one
// the text is an integer. Empty when the text fits none of these.
std::optional<double> timeFromText(const QString &text);

// The parts of the date-time text on their own, as the title pattern of new notes uses them.
QString shortDateText(const QDate &date, const QLocale &locale = QLocale());
QString longTimeText(const QTime &time, const QLocale &locale = QLocale());
