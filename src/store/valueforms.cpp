/*
 * Converts stored values between their text form and their in-memory form. This covers the
 * TRUE/FALSE flags, quoted strings, colours (by name, as decimal, "$" or "0x" hex, and system
 * colours resolved through the application palette), the names of gradient, pitch and charset
 * enumerations, locale-independent decimals, date-times as fractional day counts, and locale date
 * and time text. The tables at the top drive the lookups in both directions, so each enumeration
 * value is the position of its name in its table. The text functions pass a QLocale, and for dates
 * the C locale is tried as a second reading.
 */
#include "store/valueforms.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Sets the high byte to 0xFF as a marker. colorRefToQColor() reads any value with that byte as an
// index into SystemRoles, so sys(0x05) = 0xFF000005 becomes palette entry 5.
constexpr ColorRef sys(quint32 index)
{
    return static_cast<ColorRef>(0xFF000000u | index);
}

// Names are matched without regard to case when reading. When writing, the first entry whose value
// matches gives the name. Plain colours keep red in the low byte, as clRed = 0x0000FF shows.
const ColorIdentifier Colors[] = {
    { "clBlack", 0x000000 },
    { "clMaroon", 0x000080 },
    { "clGreen", 0x008000 },
    { "clOlive", 0x008080 },
    { "clNavy", 0x800000 },
    { "clPurple", 0x800080 },
    { "clTeal", 0x808000 },
    { "clGray", 0x808080 },
    { "clSilver", 0xC0C0C0 },
    { "clRed", 0x0000FF },
    { "clLime", 0x00FF00 },
    { "clYellow", 0x00FFFF },
    { "clBlue", 0xFF0000 },
    { "clFuchsia", 0xFF00FF },
    { "clAqua", 0xFFFF00 },
    { "clWhite", 0xFFFFFF },
    { "clMoneyGreen", 0xC0DCC0 },
    { "clSkyBlue", 0xF0CAA6 },
    { "clCream", 0xF0FBFF },
    { "clMedGray", 0xA4A0A0 },
    { "clScrollBar", sys(0x00) },
    { "clBackground", sys(0x01) },
    { "clActiveCaption", sys(0x02) },
    { "clInactiveCaption", sys(0x03) },
    { "clMenu", sys(0x04) },
    { "clWindow", sys(0x05) },
    { "clWindowFrame", sys(0x06) },
    { "clMenuText", sys(0x07) },
    { "clWindowText", sys(0x08) },
    { "clCaptionText", sys(0x09) },
    { "clActiveBorder", sys(0x0A) },
    { "clInactiveBorder", sys(0x0B) },
    { "clAppWorkSpace", sys(0x0C) },
    { "clHighlight", sys(0x0D) },
    { "clHighlightText", sys(0x0E) },
    { "clBtnFace", sys(0x0F) },
    { "clBtnShadow", sys(0x10) },
    { "clGrayText", sys(0x11) },
    { "clBtnText", sys(0x12) },
    { "clInactiveCaptionText", sys(0x13) },
    { "clBtnHighlight", sys(0x14) },
    { "cl3DDkShadow", sys(0x15) },
    { "cl3DLight", sys(0x16) },
    { "clInfoText", sys(0x17) },
    { "clInfoBk", sys(0x18) },
    { "clHotLight", sys(0x1A) },
    { "clGradientActiveCaption", sys(0x1B) },
    { "clGradientInactiveCaption", sys(0x1C) },
    { "clMenuHighlight", sys(0x1D) },
    { "clMenuBar", sys(0x1E) },
    { "clNone", clNone },
    { "clDefault", clDefault },
};
constexpr int ColorCount = int(sizeof(Colors) / sizeof(Colors[0]));
// colorTable() reports this count to its callers, so the assertion catches an entry added or
// removed by accident.
static_assert(ColorCount == 52);

// The palette entry that plays the part of each system colour, by index (0x00 … 0x1E).
struct SystemColorRole
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};
// Entry i serves sys(i). An entry removed or inserted here shifts every later system colour onto
// the wrong palette role.
const SystemColorRole SystemRoles[] = {
    { QPalette::Active, QPalette::Button }, // scroll bar
    { QPalette::Active, QPalette::Dark }, // desktop
    { QPalette::Active, QPalette::Highlight }, // active caption
    { QPalette::Inactive, QPalette::Mid }, // inactive caption
    { QPalette::Active, QPalette::Window }, // menu
    { QPalette::Active, QPalette::Base }, // window
    { QPalette::Active, QPalette::Shadow }, // window frame
    { QPalette::Active, QPalette::WindowText }, // menu text
    { QPalette::Active, QPalette::Text }, // window text
    { QPalette::Active, QPalette::HighlightedText }, // caption text
    { QPalette::Active, QPalette::Window }, // active border
    { QPalette::Inactive, QPalette::Window }, // inactive border
    { QPalette::Active, QPalette::Dark }, // application work space
    { QPalette::Active, QPalette::Highlight }, // highlight
    { QPalette::Active, QPalette::HighlightedText }, // highlight text
    { QPalette::Active, QPalette::Button }, // button face
    { QPalette::Active, QPalette::Dark }, // button shadow
    { QPalette::Disabled, QPalette::Text }, // grey text
    { QPalette::Active, QPalette::ButtonText }, // button text
    { QPalette::Disabled, QPalette::WindowText }, // inactive caption text
    { QPalette::Active, QPalette::Light }, // button highlight
    { QPalette::Active, QPalette::Shadow }, // 3D dark shadow
    { QPalette::Active, QPalette::Midlight }, // 3D light
    { QPalette::Active, QPalette::ToolTipText }, // info text
    { QPalette::Active, QPalette::ToolTipBase }, // info background
    { QPalette::Active, QPalette::Window }, // (unused index)
    { QPalette::Active, QPalette::Link }, // hot light
    { QPalette::Active, QPalette::Highlight }, // gradient active caption
    { QPalette::Inactive, QPalette::Mid }, // gradient inactive caption
    { QPalette::Active, QPalette::Highlight }, // menu highlight
    { QPalette::Active, QPalette::Window }, // menu bar
};

// A style's enumeration value is its position here in both directions, so the order must follow
// GradientStyle.
const char *const GradientStyles[] = {
    "gsCornerTopLeft",
    "gsCornerTopRight",
    "gsCornerBottomRight",
    "gsCornerBottomLeft",
    "gsDiagonalRising",
    "gsDiagonalFalling",
    "gsEllipse",
    "gsHorizontal",
    "gsPyramid",
    "gsVertical",
};
// As with the styles, position equals enumeration value.
const char *const GradientDirections[] = { "gdDownRight", "gdUpLeft" };
const char *const Pitches[] = { "fpDefault", "fpVariable", "fpFixed" };
const char *const Charsets[] = {
    "ANSI_CHARSET",
    "DEFAULT_CHARSET",
    "SYMBOL_CHARSET",
    "MAC_CHARSET",
    "SHIFTJIS_CHARSET",
    "HANGEUL_CHARSET",
    "JOHAB_CHARSET",
    "GB2312_CHARSET",
    "CHINESEBIG5_CHARSET",
    "GREEK_CHARSET",
    "TURKISH_CHARSET",
    "HEBREW_CHARSET",
    "ARABIC_CHARSET",
    "BALTIC_CHARSET",
    "RUSSIAN_CHARSET",
    "THAI_CHARSET",
    "EASTEUROPE_CHARSET",
    "OEM_CHARSET",
};

// Whole-name match without regard to case and without trimming; -1 when nothing matches.
template<size_t N> int nameIndex(const char *const (&names)[N], const QString &text)
{
    for (size_t i = 0; i < N; ++i) {
        if (text.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// An enumeration value by name, or by its ordinal number.
template<size_t N> int identifierIndex(const char *const (&names)[N], const QString &text)
{
    const int index = nameIndex(names, text);
    if (index >= 0)
        return index;
    // Ordinal fallback: for GradientStyles, "2" gives 2 (gsCornerBottomRight), while "10" and "-1"
    // give -1.
    bool ok = false;
    const int ordinal = text.toInt(&ok);
    return ok && ordinal >= 0 && size_t(ordinal) < N ? ordinal : -1;
}

// Day count 0. For example, 1899-12-31 12:00 is 1.5 and 1899-12-29 06:00 is -1.25.
const QDate DayZero(1899, 12, 30);
constexpr qint64 MsPerDay = 86400000;

// The locale's short date format, with a four-digit year where it has a two-digit one.
QString shortDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // For instance, "dd.MM.yy" becomes "dd.MM.yyyy", and a format that already has "yyyy" stays as
    // it is.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// A time format without its time-zone fields ("t" … "tttt") and the blanks they leave.
QString withoutTimeZone(const QString &format)
{
    QString out;
    bool quoted = false;
    // Quote characters are kept and only toggle the state. So "HH:mm:ss t" becomes "HH:mm:ss",
    // while a quoted 't' in literal text survives.
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('t'))
            out.append(c);
    }
    return out.simplified();
}

QString longTimeFormat(const QLocale &locale)
{
    return withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
}

// Qt reads "yy" as 19xx; take two-digit years as 1930 … 2029 instead.
QDateTime fixTwoDigitYear(QDateTime dateTime, const QString &format)
{
    // Only for formats without "yyyy": "1.2.29" parses to 1929 and becomes 2029, whereas "1.2.30"
    // stays 1930.
    if (dateTime.isValid() && !format.contains(QLatin1String("yyyy")) && dateTime.date().year() < 1930)
        dateTime = dateTime.addYears(100);
    return dateTime;
}

bool isDigits(QStringView text)
{
    return !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Digits only, as a double (long digit strings must not overflow an integer).
std::optional<double> digitsValue(QStringView digits)
{
    // Accepts no sign and no empty text; the caller strips the sign first.
    if (!isDigits(digits))
        return std::nullopt;
    double value = 0;
    for (const QChar c : digits)
        value = value * 10 + (c.unicode() - '0');
    return value;
}

} // namespace

QString wordFlagText(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// Trimmed and compared in upper case. After the words, any integer counts, with non-zero meaning
// true: "yes" and "-3" give true, "0" gives false, and "abc" or "" give the fallback.
bool wordFlagFromText(const QString &text, bool fallback)
{
    const QString upper = text.trimmed().toUpper();
    if (upper == QLatin1String("TRUE") || upper == QLatin1String("YES") || upper == QLatin1String("Y"))
        return true;
    if (upper == QLatin1String("FALSE") || upper == QLatin1String("NO") || upper == QLatin1String("N"))
        return false;
    bool ok = false;
    const qlonglong number = upper.toLongLong(&ok);
    return ok ? number != 0 : fallback;
}

// Paired with unquoteStoredText(), which removes exactly one outer pair. " a" is stored as "\"
// a\"", and "\"x\"" as "\"\"x\"\"" so that reading it back keeps its own quotes.
QString quoteStoredText(const QString &text)
{
    if (text.isEmpty())
        return text;
    const QChar quote = QLatin1Char('"');
    // Blanks at either end would be trimmed away on reading; tabs are trimmed too.
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    // A single double quote both begins and ends the value.
    if (isBlank(text.front()) || isBlank(text.back()) || (text.front() == quote && text.back() == quote))
        return quote + text + quote;
    return text;
}

QString unquoteStoredText(const QString &text)
{
    const QChar quote = QLatin1Char('"');
    // The size check keeps a lone double quote unchanged.
    if (text.size() > 1 && text.front() == quote && text.back() == quote)
        return text.mid(1, text.size() - 2);
    return text;
}

const ColorIdentifier *colorTable(int *count)
{
    // count may be null when the caller needs only the table.
    if (count)
        *count = ColorCount;
    return Colors;
}

QString colorToText(ColorRef color)
{
    // Values without a name are written as the decimal number of the ColorRef, which
    // colorFromText() reads back.
    for (const ColorIdentifier &entry : Colors) {
        if (entry.value == color)
            return QLatin1String(entry.name);
    }
    return QString::number(color);
}

std::optional<ColorRef> colorFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Names are tried first, on trimmed text; then "$FF" and "0x10" are read as hex, and anything
    // else as decimal.
    for (const ColorIdentifier &entry : Colors) {
        if (trimmed.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.value;
    }
    bool ok = false;
    qlonglong number = 0;
    if (trimmed.startsWith(QLatin1Char('$')))
        number = trimmed.mid(1).toLongLong(&ok, 16);
    else if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        number = trimmed.mid(2).toLongLong(&ok, 16);
    else
        number = trimmed.toLongLong(&ok, 10);
    // Accepts every signed 32-bit value and every unsigned one. For example, "-1" and "4294967295"
    // both give the bit pattern 0xFFFFFFFF.
    if (!ok || number < std::numeric_limits<qint32>::min() || number > qlonglong(0xFFFFFFFFu))
        return std::nullopt;
    return static_cast<ColorRef>(static_cast<quint32>(number));
}

QColor colorRefToQColor(ColorRef color)
{
    // These two are tested before the high-byte check, so they never reach the palette lookup.
    if (color == clNone)
        return QColor(Qt::transparent);
    if (color == clDefault)
        return QColor();
    const quint32 bits = static_cast<quint32>(color);
    if ((bits & 0xFF000000u) == 0xFF000000u) {
        const quint32 index = bits & 0x00FFFFFFu;
        // Without a running application, the default QPalette is used, so the conversion also
        // works outside the GUI.
        const QPalette palette = qGuiApp ? QGuiApplication::palette() : QPalette();
        const int count = int(sizeof(SystemRoles) / sizeof(SystemRoles[0]));
        // Indexes past the table fall back to entry 4.
        const SystemColorRole role = index < quint32(count) ? SystemRoles[index] : SystemRoles[4];
        return palette.color(role.group, role.role);
    }
    // Red comes from the low byte, green from the next, blue from the third: 0x0080FF gives red
    // 255, green 128, blue 0.
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

ColorRef colorRefFromQColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    // Alpha is dropped, and the high byte stays 0, so the result is never read back as a system
    // colour.
    return ColorRef(rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16));
}

QString gradientStyleText(GradientStyle style)
{
    return QLatin1String(GradientStyles[int(style)]);
}

std::optional<GradientStyle> gradientStyleFromText(const QString &text)
{
    // Trimmed first, then read by name or by ordinal through identifierIndex().
    const int index = identifierIndex(GradientStyles, text.trimmed());
    return index < 0 ? std::nullopt : std::optional<GradientStyle>(GradientStyle(index));
}

QString gradientDirectionText(GradientDirection direction)
{
    return QLatin1String(GradientDirections[int(direction)]);
}

std::optional<GradientDirection> gradientDirectionFromText(const QString &text)
{
    const int index = identifierIndex(GradientDirections, text.trimmed());
    return index < 0 ? std::nullopt : std::optional<GradientDirection>(GradientDirection(index));
}

bool isPitchText(const QString &text)
{
    return nameIndex(Pitches, text) >= 0;
}

bool isCharsetText(const QString &text)
{
    // Either a charset name or any number from 0 to 255.
    if (nameIndex(Charsets, text) >= 0)
        return true;
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok && number >= 0 && number <= 255;
}

// Writes a double with at most 15 significant digits and without locale, in the form
// decimalFromText() reads. Examples: 1234.5 gives "1234.5", 100 gives "100", 0.001 gives "0.001",
// 1e20 gives "1E20" and 1e-6 gives "1E-6".
QString decimalText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");
    // "d.dddddddddddddde±x": the 15 significant digits, rounded, and the decimal exponent.
    const QByteArray scientific = QByteArray::number(std::fabs(value), 'e', 14);
    const qsizetype e = scientific.indexOf('e');
    // Joins the leading digit with the 14 after the point. For 1234.5, "1.23450000000000e+03"
    // yields the digits "123450000000000" and the exponent 3.
    QByteArray digits = scientific.left(1) + scientific.mid(2, e - 2);
    const int exponent = scientific.mid(e + 1).toInt();
    // Trailing zeros are cut, so 1234.5 keeps "12345" and 100 keeps "1".
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    QByteArray out = value < 0 ? QByteArray("-") : QByteArray();
    // Scientific form is used only for exponents below -5 or from 15 upward; all other values are
    // written in plain positional form.
    if (exponent < -5 || exponent >= 15) {
        out += digits.left(1);
        if (digits.size() > 1)
            out += '.' + digits.mid(1);
        out += 'E' + QByteArray::number(exponent);
    } else if (exponent < 0) {
        // 0.001 has exponent -3, which gives "0." followed by two zeros and then "1".
        out += "0." + QByteArray(-exponent - 1, '0') + digits;
    } else if (digits.size() <= exponent + 1) {
        // Integers shorter than their magnitude are padded: "1" with exponent 2 becomes "100".
        out += digits + QByteArray(exponent + 1 - digits.size(), '0');
    } else {
        // 1234.5 splits after exponent + 1 = 4 digits into "1234" and "5".
        out += digits.left(exponent + 1) + '.' + digits.mid(exponent + 1);
    }
    return QString::fromLatin1(out);
}

std::optional<double> decimalFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // QString::toDouble reads "." whatever the locale; it also takes "nan" and "inf", which no
    // record holds as a number.
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char(',')))
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double dayCountFromDateTime(const QDateTime &dateTime)
{
    // Dates before DayZero give negative days. The fraction of the day is then subtracted, so the
    // sign covers the whole value.
    const qint64 days = DayZero.daysTo(dateTime.date());
    const double fraction = double(dateTime.time().msecsSinceStartOfDay()) / MsPerDay;
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

QDateTime dateTimeFromDayCount(double days)
{
    // Non-finite counts and magnitudes above 3.0e6 give an invalid QDateTime.
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        return QDateTime();
    double whole = std::trunc(days);
    // The fraction is taken by absolute value, so -1.25 gives day -1 at 06:00. Rounding that
    // reaches a full day moves on to the next whole day, so 1.9999999999 becomes day 2 at 00:00.
    qint64 ms = std::llround(std::fabs(days - whole) * MsPerDay);
    if (ms >= MsPerDay) {
        whole += 1;
        ms -= MsPerDay;
    }
    return QDateTime(DayZero.addDays(qint64(whole)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QString dateTimeText(const QDateTime &dateTime, const QLocale &locale)
{
    const QString dateFormat = shortDateFormat(locale);
    // At exactly midnight only the date is written, and dateTimeFromText() reads such text back as
    // midnight.
    if (dateTime.time().msecsSinceStartOfDay() == 0)
        return locale.toString(dateTime.date(), dateFormat);
    return locale.toString(dateTime, dateFormat + QLatin1Char(' ') + longTimeFormat(locale));
}

QDateTime dateTimeFromText(const QString &text, const QLocale &locale)
{
    const QString trimmed = text.simplified();
    if (trimmed.isEmpty())
        return QDateTime();
    // Date formats are tried in this order: the widened short format first, then the locale's own,
    // then fixed German and ISO forms.
    const QString dates[] = {
        shortDateFormat(locale),
        locale.dateFormat(QLocale::ShortFormat),
        QStringLiteral("d.M.yyyy"),
        QStringLiteral("d.M.yy"),
        QStringLiteral("yyyy-MM-dd"),
    };
    const QString times[] = {
        longTimeFormat(locale),
        withoutTimeZone(locale.timeFormat(QLocale::ShortFormat)),
        QStringLiteral("H:mm:ss"),
        QStringLiteral("H:mm"),
    };
    const QLocale c = QLocale::c();
    for (const QString &dateFormat : dates) {
        for (const QString &timeFormat : times) {
            const QString format = dateFormat + QLatin1Char(' ') + timeFormat;
            // Each combination is tried with the given locale and then with the C locale; the
            // first valid result is returned.
            QDateTime parsed = locale.toDateTime(trimmed, format);
            if (!parsed.isValid())
                parsed = c.toDateTime(trimmed, format);
            if (parsed.isValid())
                return fixTwoDigitYear(parsed, dateFormat);
        }
        // Without a time part, the text may still match the date alone, which then means midnight.
        QDate date = locale.toDate(trimmed, dateFormat);
        if (!date.isValid())
            date = c.toDate(trimmed, dateFormat);
        if (date.isValid())
            return fixTwoDigitYear(QDateTime(date, QTime(0, 0)), dateFormat);
    }
    // The last attempt is ISO text, which is converted to local time.
    const QDateTime iso = QDateTime::fromString(trimmed, Qt::ISODate);
    return iso.isValid() ? iso.toLocalTime() : QDateTime();
}

QString alarmLabelText(const QDateTime &time, const QLocale &locale)
{
    // A dot is added only when missing, so the label shows a day name such as "Mo." in the same
    // form whatever the locale returns.
    QString day = locale.dayName(time.date().dayOfWeek(), QLocale::ShortFormat);
    if (!day.endsWith(QLatin1Char('.')))
        day += QLatin1Char('.');
    return QStringLiteral("Alarm:") + day + QStringLiteral(", ")
        + time.date().toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ')
        + time.time().toString(QStringLiteral("HH:mm"));
}

std::optional<double> timeFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Plain "0" is returned as is. Other text without a dot must be an integer, for example "12"
    // gives 12.0.
    if (trimmed == QLatin1String("0"))
        return 0.0;
    const qsizetype dot = trimmed.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        bool ok = false;
        const qlonglong whole = trimmed.toLongLong(&ok, 10);
        return ok ? std::optional<double>(double(whole)) : std::nullopt;
    }
    // The sign is taken off here because digitsValue() accepts only digits.
    QStringView wholeText = QStringView(trimmed).left(dot);
    const bool negative = wholeText.startsWith(QLatin1Char('-'));
    if (negative || wholeText.startsWith(QLatin1Char('+')))
        wholeText = wholeText.mid(1);
    const QStringView fractionText = QStringView(trimmed).mid(dot + 1);
    // Digits beyond the 17th cannot change a double; taking them would overflow to infinity
    // for a few hundred of them.
    const QStringView usedFraction = fractionText.left(17);
    const std::optional<double> whole = digitsValue(wholeText);
    const std::optional<double> fraction = digitsValue(usedFraction);
    // Both parts must be non-empty digits, so ".5", "1." and "1.5x" are rejected. Every fraction
    // digit is checked even beyond the 17 that are used.
    if (!whole || !fraction || !isDigits(fractionText))
        return std::nullopt;
    // The fraction carries the sign of the whole part: "-1.5" is minus one and a half.
    const double value = *whole + *fraction * std::pow(10.0, -double(usedFraction.size()));
    if (!std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

QString shortDateText(const QDate &date, const QLocale &locale)
{
    // Uses the same four-digit-year format that dateTimeText() writes.
    return locale.toString(date, shortDateFormat(locale));
}

QString longTimeText(const QTime &time, const QLocale &locale)
{
    // The long time format has its time-zone fields removed, as dateTimeText() also does.
    return locale.toString(time, longTimeFormat(locale));
}
