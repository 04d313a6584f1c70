/*
 * Saves and restores a note window's record in the INI image: the main "NotizN" section plus the
 * font, font-style and alarm sections whose names derive from it. Saving goes through
 * RecordWriter, which turns flags, colours and integers into text under one section. Restoring
 * goes through RecordReader, which changes a target only when its key exists and its text parses,
 * so whatever the caller's state holds acts as the default. The placement is written under keys
 * suffixed with the screen size and under plain keys. Restore prefers the sized rectangle and
 * drops the placement when pixels per inch differ.
 */
#include "store/noterecord.h"

#include "store/inimage.h"
#include "store/valueforms.h"

#include <QStringList>

#include <array>
#include <optional>

namespace {

// The index is the bit number in the weekday mask: index 0 is bit 0 (Monday), index 6 is bit 6
// (Sunday).
const char *const WeekdayKeys[7]
    = { "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag" };

// For key "NormPos" on a 1920 by 1080 screen this gives "NormPos(1920x1080)".
QString screenKey(const char *key, const QSize &screen)
{
    return QStringLiteral("%1(%2x%3)").arg(QLatin1String(key)).arg(screen.width()).arg(screen.height());
}

QString joinInts(std::initializer_list<int> values)
{
    QStringList parts;
    for (int v : values)
        parts.append(QString::number(v));
    return parts.join(QLatin1Char(','));
}

// Four integers joined by ",", as the placement keys hold them.
std::optional<std::array<int, 4>> splitInts(const QString &text)
{
    // Each part is trimmed before conversion, so "1, 2, 3, 4" is accepted. A wrong count rejects
    // the whole text, as "1,2,3" or "1,2,3,4," (five parts) do, and so does any part that is not a
    // number.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    std::array<int, 4> values {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[size_t(i)] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    return values;
}

// The writer of the record storage: each value in its form, under one section.
class RecordWriter final
{
public:
    RecordWriter(IniImage &image, const QString &section)
        : m_image(image)
        , m_section(section)
    { }
    void text(const QString &key, const QString &value) { m_image.setValue(m_section, key, value); }
    void integer(const QString &key, int value) { m_image.setInt(m_section, key, value); }
    // Flags go out as wordFlagText() and come back through wordFlagFromText(); colours pair
    // colorToText() with colorFromText() the same way.
    void flag(const QString &key, bool value) { text(key, wordFlagText(value)); }
    void color(const QString &key, ColorRef value) { text(key, colorToText(value)); }

private:
    IniImage &m_image;
    QString m_section;
};

// The reader of the record storage: a value replaces the target only when its key exists and
// its text has the expected form.
class RecordReader final
{
public:
    RecordReader(const IniImage &image, const QString &section)
        : m_image(image)
        , m_section(section)
    { }
    // Nothing when the key is missing; every optional reader below relies on that to leave its
    // target alone.
    std::optional<QString> raw(const QString &key) const { return m_image.valueIfPresent(m_section, key); }
    void text(const QString &key, QString &target) const
    {
        // Unquoting here undoes the quoteStoredText() that the writers apply to the title and the
        // font name.
        if (const auto v = raw(key))
            target = unquoteStoredText(*v);
    }
    // The current target is passed as the fallback, so a missing key keeps it.
    void integer(const QString &key, int &target) const { target = m_image.intValue(m_section, key, target); }
    void flag(const QString &key, bool &target) const
    {
        if (const auto v = raw(key))
            target = wordFlagFromText(*v, target);
    }
    void color(const QString &key, ColorRef &target) const
    {
        if (const auto v = raw(key))
            target = colorFromText(*v).value_or(target);
    }
    // For enum values: parse returns nothing for text it does not know, and the target then keeps
    // its value.
    template<typename T>
    void identifier(const QString &key, T &target, std::optional<T> (*parse)(const QString &)) const
    {
        if (const auto v = raw(key))
            target = parse(*v).value_or(target);
    }
    void checkedText(const QString &key, QString &target, bool (*valid)(const QString &)) const
    {
        // The text is stored as read, without unquoting, and only when valid accepts it.
        if (const auto v = raw(key); v && valid(*v))
            target = *v;
    }

private:
    const IniImage &m_image;
    QString m_section;
};

// Example: a normal rectangle at left 10, top 20, 300 wide and 200 high is stored as
// "10,20,310,220".
void writePlacement(RecordWriter &w, const WindowPlacement &p, const ScreenInfo &screen)
{
    const QString minMax = joinInts({ p.minMax[0], p.minMax[1], p.minMax[2], p.minMax[3] });
    // The normal rectangle is stored with right and bottom one past the last pixel.
    const QRect &r = p.normal;
    const QString norm = joinInts({ r.left(), r.top(), r.left() + r.width(), r.top() + r.height() });
    w.integer(QStringLiteral("Flags"), p.flags);
    // Stored so that restore can reject a placement saved at a different pixels per inch.
    w.integer(QStringLiteral("PixelsPerInch"), screen.pixelsPerInch);
    // Each position is written twice: under the key for this screen size and under the plain key,
    // which any screen size can fall back to.
    w.text(screenKey("MinMaxPos", screen.size), minMax);
    w.text(QStringLiteral("MinMaxPos"), minMax);
    w.text(screenKey("NormPos", screen.size), norm);
    w.text(QStringLiteral("NormPos"), norm);
}

void writeTitleFont(IniImage &image, const QString &section, const TitleFont &font)
{
    // The font goes to "NotizN\lbNotizTitel_Font" and its style flags to the "\Style" section
    // below that, not to the main section.
    RecordWriter w(image, noteFontSection(section));
    w.text(QStringLiteral("Charset"), font.charset);
    w.color(QStringLiteral("Color"), font.color);
    w.integer(QStringLiteral("Height"), font.height);
    // Only the name is quoted; Charset and Pitch are written as they are and read back through
    // checkedText().
    w.text(QStringLiteral("Name"), quoteStoredText(font.name));
    w.integer(QStringLiteral("Orientation"), font.orientation);
    w.text(QStringLiteral("Pitch"), font.pitch);
    w.integer(QStringLiteral("Size"), font.size);
    RecordWriter s(image, noteFontStyleSection(section));
    s.flag(QStringLiteral("fsBold"), font.bold);
    s.flag(QStringLiteral("fsItalic"), font.italic);
    s.flag(QStringLiteral("fsUnderline"), font.underline);
    s.flag(QStringLiteral("fsStrikeOut"), font.strikeOut);
}

void writeProperties(IniImage &image, const QString &section, const StoredProperties &p)
{
    RecordWriter w(image, section);
    w.flag(QStringLiteral("MnErinnerung_Checked"), p.mnErinnerungChecked);
    w.flag(QStringLiteral("MnErinnerung2_Checked"), p.mnErinnerung2Checked);
    w.flag(QStringLiteral("MnButtonsSichtbar_Checked"), p.mnButtonsSichtbarChecked);
    w.flag(QStringLiteral("MnButtonsSichtbar2_Checked"), p.mnButtonsSichtbar2Checked);
    w.flag(QStringLiteral("JvAlarms1_Active"), p.jvAlarms1Active);
    w.flag(QStringLiteral("StandardButtons_Visible"), p.standardButtonsVisible);
    w.flag(QStringLiteral("BearbeitenButtons_Visible"), p.bearbeitenButtonsVisible);
    w.text(QStringLiteral("lbNotizTitel_Caption"), quoteStoredText(p.title));
    w.text(QStringLiteral("GrNotizTitel_Direction"), gradientDirectionText(p.direction));
    w.color(QStringLiteral("GrNotizTitel_EndColor"), p.endColor);
    w.color(QStringLiteral("GrNotizTitel_StartColor"), p.startColor);
    w.text(QStringLiteral("GrNotizTitel_Style"), gradientStyleText(p.style));
    w.color(QStringLiteral("lbNotizTitel_Color"), p.titleColor);
    w.flag(QStringLiteral("lbNotizTitel_Transparent"), p.titleTransparent);
    // Since the font keys go to sections of their own, calling this between the main section's
    // keys does not interleave them; on a first save those sections are added at the end of the
    // file.
    writeTitleFont(image, section, p.titleFont);
    w.flag(QStringLiteral("LbAlarmZeitAnzeige_Visible"), p.alarmLabelVisible);
    w.flag(QStringLiteral("JvAlarms1_NoOldAlarms"), p.noOldAlarms);
}

void readTitleFont(const IniImage &image, const QString &section, TitleFont &font)
{
    const RecordReader r(image, noteFontSection(section));
    // A charset or pitch that isCharsetText or isPitchText rejects leaves the default in place.
    r.checkedText(QStringLiteral("Charset"), font.charset, isCharsetText);
    r.color(QStringLiteral("Color"), font.color);
    r.integer(QStringLiteral("Height"), font.height);
    r.text(QStringLiteral("Name"), font.name);
    r.integer(QStringLiteral("Orientation"), font.orientation);
    r.checkedText(QStringLiteral("Pitch"), font.pitch, isPitchText);
    r.integer(QStringLiteral("Size"), font.size);
    const RecordReader s(image, noteFontStyleSection(section));
    s.flag(QStringLiteral("fsBold"), font.bold);
    s.flag(QStringLiteral("fsItalic"), font.italic);
    s.flag(QStringLiteral("fsUnderline"), font.underline);
    s.flag(QStringLiteral("fsStrikeOut"), font.strikeOut);
}

void readProperties(const IniImage &image, const QString &section, StoredProperties &p)
{
    const RecordReader r(image, section);
    r.flag(QStringLiteral("MnErinnerung_Checked"), p.mnErinnerungChecked);
    r.flag(QStringLiteral("MnErinnerung2_Checked"), p.mnErinnerung2Checked);
    r.flag(QStringLiteral("MnButtonsSichtbar_Checked"), p.mnButtonsSichtbarChecked);
    r.flag(QStringLiteral("MnButtonsSichtbar2_Checked"), p.mnButtonsSichtbar2Checked);
    r.flag(QStringLiteral("JvAlarms1_Active"), p.jvAlarms1Active);
    r.flag(QStringLiteral("StandardButtons_Visible"), p.standardButtonsVisible);
    r.flag(QStringLiteral("BearbeitenButtons_Visible"), p.bearbeitenButtonsVisible);
    r.text(QStringLiteral("lbNotizTitel_Caption"), p.title);
    // Direction and style are parsed from their identifiers; unknown text keeps the current value.
    r.identifier(QStringLiteral("GrNotizTitel_Direction"), p.direction, gradientDirectionFromText);
    r.color(QStringLiteral("GrNotizTitel_EndColor"), p.endColor);
    r.color(QStringLiteral("GrNotizTitel_StartColor"), p.startColor);
    r.identifier(QStringLiteral("GrNotizTitel_Style"), p.style, gradientStyleFromText);
    r.color(QStringLiteral("lbNotizTitel_Color"), p.titleColor);
    r.flag(QStringLiteral("lbNotizTitel_Transparent"), p.titleTransparent);
    readTitleFont(image, section, p.titleFont);
    r.flag(QStringLiteral("LbAlarmZeitAnzeige_Visible"), p.alarmLabelVisible);
    r.flag(QStringLiteral("JvAlarms1_NoOldAlarms"), p.noOldAlarms);
}

// The placement is used only when it was saved at the current screen's pixels per inch; the
// rectangle saved with the current screen size wins over the plain one.
bool readPlacement(
    const IniImage &image, const QString &section, const ScreenInfo &screen, WindowPlacement &placement)
{
    // The fallback is the screen's own value, so a record without PixelsPerInch counts as
    // matching. Example: saved at 120 and read at 96 returns false and leaves the placement
    // untouched.
    if (image.intValue(section, QStringLiteral("PixelsPerInch"), screen.pixelsPerInch)
        != screen.pixelsPerInch)
        return false;
    const QString sized = screenKey("NormPos", screen.size);
    // When the sized key exists it is used even if its text is malformed; the plain key is then
    // not tried, and restore returns false.
    const QString key = image.hasKey(section, sized) ? sized : QStringLiteral("NormPos");
    const auto norm = splitInts(image.value(section, key));
    if (!norm)
        return false;
    const auto [left, top, right, bottom] = *norm;
    // The size must fit an int: "-2147483648,0,2147483647,0" is no rectangle.
    const qint64 width = qint64(right) - left;
    const qint64 height = qint64(bottom) - top;
    if (width != int(width) || height != int(height))
        return false;
    // Turns the one-past right and bottom back into a width and height: "10,20,310,220" gives 300
    // by 200 at 10,20.
    placement.normal = QRect(left, top, int(width), int(height));
    // Flags and the min/max position are taken only once the rectangle has been accepted.
    placement.flags = image.intValue(section, QStringLiteral("Flags"), placement.flags);
    placement.pixelsPerInch = screen.pixelsPerInch;
    // The min/max position is read only from the plain key. A malformed value leaves minMax as it
    // was, and the placement still applies.
    if (const auto minMax = splitInts(image.value(section, QStringLiteral("MinMaxPos")))) {
        for (int i = 0; i < 4; ++i)
            placement.minMax[i] = (*minMax)[size_t(i)];
    }
    return true;
}

} // namespace

QString noteSection(int number)
{
    return QStringLiteral("Notiz") + QString::number(number);
}

QString noteFontSection(const QString &section)
{
    return section + QStringLiteral("\\lbNotizTitel_Font");
}

QString noteFontStyleSection(const QString &section)
{
    return noteFontSection(section) + QStringLiteral("\\Style");
}

QString noteAlarmSection(const QString &section)
{
    return section + QStringLiteral(".JvAlarms1_Alarms");
}

// The prefix matches in any case ("notiz12" gives 12). A leading zero ("Notiz07"), more than three
// digits, any non-digit ("Notiz1x") or a value above MaxNoteNumber ("Notiz401") gives 0. The
// three-digit limit keeps the sum from overflowing.
int noteNumberFromSection(const QString &section)
{
    const QLatin1String prefix("Notiz");
    if (!section.startsWith(prefix, Qt::CaseInsensitive))
        return 0;
    const QStringView digits = QStringView(section).mid(prefix.size());
    if (digits.isEmpty() || digits.size() > 3 || digits.front() == QLatin1Char('0'))
        return 0;
    int number = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        number = number * 10 + (c.unicode() - '0');
    }
    return number <= MaxNoteNumber ? number : 0;
}

void saveNoteRecord(
    IniImage &image, const QString &section, const NoteRecordState &state, const ScreenInfo &screen)
{
    RecordWriter w(image, section);
    // FormVersion is always written as 0.
    w.integer(QStringLiteral("FormVersion"), 0);
    w.integer(QStringLiteral("height"), state.height);
    w.integer(QStringLiteral("width"), state.width);
    // Bit day of the mask becomes "1" or "0" under that weekday's key; 0x1F (Monday to Friday)
    // writes Samstag=0 and Sonntag=0.
    if (state.writeWeekdays) {
        const QString alarms = noteAlarmSection(section);
        for (int day = 0; day < 7; ++day)
            image.setValue(alarms, QLatin1String(WeekdayKeys[day]),
                (state.weekdays >> day) & 1 ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // New keys go to the end of their section in call order, so a first save lays out the main
    // section in the order of these calls.
    writePlacement(w, state.placement, screen);
    writeProperties(image, section, state.properties);
}

RestoreResult restoreNoteRecord(const IniImage &image, const QString &section, NoteRecordState &state,
    const ScreenInfo &screen, int defaultWidth, int defaultHeight)
{
    RestoreResult result;
    result.placementApplied = readPlacement(image, section, screen, state.placement);
    // The position is reported only when the stored placement was accepted; otherwise
    // result.position stays a default QPoint.
    if (result.placementApplied)
        result.position = state.placement.normal.topLeft();
    readProperties(image, section, state.properties);
    // Width and height fall back to the caller's defaults, not to what state already holds.
    state.height = image.intValue(section, QStringLiteral("height"), defaultHeight);
    state.width = image.intValue(section, QStringLiteral("width"), defaultWidth);
    // The weekday set is rebuilt only when the alarm flag just read is on; otherwise
    // state.weekdays stays as it was.
    if (state.properties.jvAlarms1Active) {
        const QString alarms = noteAlarmSection(section);
        quint8 days = 0;
        for (int day = 0; day < 7; ++day) {
            // A missing key counts as on (fallback 1), and so does any non-zero value. With only
            // "Sonntag=0" present the set is 0x3F.
            if (image.intValue(alarms, QLatin1String(WeekdayKeys[day]), 1) != 0)
                days |= quint8(1u << day);
        }
        state.weekdays = days;
    }
    return result;
}
