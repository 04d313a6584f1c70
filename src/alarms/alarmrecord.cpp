/*
 * Reads and writes the alarm keys of one note record in an IniImage. Item 0 (the alarm), item 1 (a
 * pending snooze) and the weekday flags live in the note's ".JvAlarms1_Alarms" subsection, and the
 * Active, NoOldAlarms, label and sound keys live in the note's own section. An item is read
 * through readKind and readTime, and the whole item is rejected when either fails, while its other
 * keys fall back to defaults. readHiddenAlarms combines these readers into the start-up records of
 * a hidden note.
 */
#include "alarms/alarmrecord.h"

#include "store/inimage.h"
#include "store/valueforms.h"

namespace {

// Joins index and field name, so itemKey(1, "Time") gives "Item1_Time".
QString itemKey(int index, const char *name)
{
    return QStringLiteral("Item%1_%2").arg(index).arg(QLatin1String(name));
}

// removeSnoozeItem deletes each of these fields for index 1, so a field added here is also removed
// with the snooze.
const char *const ItemFields[] = { "Kind", "Time", "CustomRepeat", "CustomUnit", "CustomValue" };

// The kind of Item{index}_Kind: the default for a missing or empty key, nothing for a text
// that names no kind.
std::optional<TAlarmTriggerKind> readKind(const IniImage &image, const QString &section, int index)
{
    const std::optional<QString> text = image.valueIfPresent(section, itemKey(index, "Kind"));
    // Whitespace-only text counts as empty and gives tkOneShot, while a non-blank text is left to
    // alarmKindFromName, which may yield nothing.
    if (!text || text->trimmed().isEmpty())
        return TAlarmTriggerKind::tkOneShot;
    return alarmKindFromName(*text);
}

// Item{index}_Time: 0 when missing, nothing when the text is no usable time.
std::optional<double> readTime(const IniImage &image, const QString &section, int index)
{
    const std::optional<QString> text = image.valueIfPresent(section, itemKey(index, "Time"));
    // A missing key means day 0, but text that is present and unparsable or unusable rejects the
    // whole item.
    if (!text)
        return 0.0;
    const std::optional<double> time = decimalFromText(*text);
    if (!time || !isUsableAlarmTime(*time))
        return std::nullopt;
    return time;
}

std::optional<TJvAlarmItem> readItem(const IniImage &image, const QString &section, int index)
{
    const std::optional<TAlarmTriggerKind> kind = readKind(image, section, index);
    const std::optional<double> time = readTime(image, section, index);
    // Kind and time are the only fields that can reject an item; CustomRepeat falls back to 1 day
    // on missing or unparsable text, CustomUnit to "Minuten", CustomValue to 1.
    if (!kind || !time)
        return std::nullopt;
    TJvAlarmItem item;
    item.Kind = *kind;
    item.Time = *time;
    item.CustomRepeat = decimalFromText(image.value(section, itemKey(index, "CustomRepeat"))).value_or(1.0);
    item.CustomUnit = image.value(section, itemKey(index, "CustomUnit"), QStringLiteral("Minuten"));
    item.CustomValue = image.intValue(section, itemKey(index, "CustomValue"), 1);
    return item;
}

} // namespace

QString alarmItemsSection(const QString &noteSection)
{
    return noteSection + QStringLiteral(".JvAlarms1_Alarms");
}

std::optional<TJvAlarmItem> readAlarmItem(const IniImage &image, const QString &noteSection)
{
    std::optional<TJvAlarmItem> item = readItem(image, alarmItemsSection(noteSection), 0);
    // Only item 0 carries the ticked weekdays; a rejected item gets none.
    if (item)
        item->Wochentage = readWeekdays(image, noteSection);
    return item;
}

std::optional<TJvAlarmItem> readSnoozeItem(const IniImage &image, const QString &noteSection)
{
    const QString section = alarmItemsSection(noteSection);
    // Without this check a missing Item1_Time would read as day 0 and yield a snooze; with it, a
    // present Time and a missing Item1_Kind give a one-shot snooze.
    if (!image.hasKey(section, itemKey(1, "Time")))
        return std::nullopt;
    std::optional<TJvAlarmItem> item = readItem(image, section, 1);
    if (item)
        item->Wochentage = TWochentage::all();
    return item;
}

TWochentage readWeekdays(const IniImage &image, const QString &noteSection)
{
    const QString section = alarmItemsSection(noteSection);
    TWochentage days;
    // Walks Montag to Sonntag as consecutive integers; a missing key counts as ticked (default 1),
    // and any nonzero number counts as ticked too.
    for (int day = Montag; day <= Sonntag; ++day)
        days.set(TWochentagNamen(day), image.intValue(section, weekdayKeyName(TWochentagNamen(day)), 1) != 0);
    return days;
}

double readCustomRepeat(const IniImage &image, const QString &noteSection)
{
    return decimalFromText(image.value(alarmItemsSection(noteSection), itemKey(0, "CustomRepeat")))
        .value_or(1.0);
}

void writeAlarmItem(IniImage &image, const QString &noteSection, const TJvAlarmItem &item)
{
    const QString section = alarmItemsSection(noteSection);
    writeAlarmKindAndTime(image, noteSection, 0, item);
    // Kind and Time go through writeAlarmKindAndTime, so both writers format them alike; the
    // weekday keys are written only by writeWeekdays.
    image.setValue(section, itemKey(0, "CustomRepeat"), decimalText(item.CustomRepeat));
    image.setValue(section, itemKey(0, "CustomUnit"), item.CustomUnit);
    image.setInt(section, itemKey(0, "CustomValue"), item.CustomValue);
}

void writeAlarmKindAndTime(IniImage &image, const QString &noteSection, int index, const TJvAlarmItem &item)
{
    const QString section = alarmItemsSection(noteSection);
    image.setValue(section, itemKey(index, "Kind"), alarmKindName(item.Kind));
    image.setValue(section, itemKey(index, "Time"), decimalText(item.Time));
}

void writeWeekdays(IniImage &image, const QString &noteSection, TWochentage days)
{
    const QString section = alarmItemsSection(noteSection);
    for (int day = Montag; day <= Sonntag; ++day) {
        // "1"/"0" is what readWeekdays reads back through intValue.
        image.setValue(section, weekdayKeyName(TWochentagNamen(day)),
            days.contains(TWochentagNamen(day)) ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

void removeSnoozeItem(IniImage &image, const QString &noteSection)
{
    const QString section = alarmItemsSection(noteSection);
    for (const char *field : ItemFields)
        image.removeKey(section, itemKey(1, field));
}

QVector<THiddenAlarm> readHiddenAlarms(const IniImage &image, const QString &noteSection)
{
    QVector<THiddenAlarm> records;
    // Compared case-sensitively, so "true" yields no records, while NoOldAlarms below is
    // upper-cased before comparing.
    if (image.value(noteSection, QStringLiteral("JvAlarms1_Active"), QStringLiteral("FALSE"))
        != QLatin1String("TRUE"))
        return records;
    const QString section = alarmItemsSection(noteSection);
    // Uses timeFromText, unlike readTime; a missing key becomes "0", which isUsableAlarmTime then
    // judges.
    const std::optional<double> time
        = timeFromText(image.value(section, itemKey(0, "Time"), QStringLiteral("0")));
    const std::optional<TAlarmTriggerKind> kind = readKind(image, section, 0);
    if (time && isUsableAlarmTime(*time) && kind) {
        THiddenAlarm record;
        record.time = *time;
        record.name = noteSection;
        record.noOldAlarms
            = image.value(noteSection, QStringLiteral("JvAlarms1_NoOldAlarms"), QStringLiteral("FALSE"))
                  .toUpper()
            == QLatin1String("TRUE");
        record.kind = *kind;
        record.days = readWeekdays(image, noteSection);
        records.append(record);
    }
    // Read independently of item 0, so a note can yield zero, one or two records, all named after
    // its section; the snooze record keeps noOldAlarms false.
    if (const std::optional<TJvAlarmItem> snooze = readSnoozeItem(image, noteSection)) {
        THiddenAlarm record;
        record.time = snooze->Time;
        record.name = noteSection;
        record.kind = TAlarmTriggerKind::tkOneShot;
        record.days = TWochentage::all();
        records.append(record);
    }
    return records;
}

void writeAlarmEnded(IniImage &image, const QString &noteSection)
{
    // Only these four flags change; the Item0_ keys and weekdays stay as written.
    for (const char *key :
        { "MnErinnerung_Checked", "MnErinnerung2_Checked", "JvAlarms1_Active", "LbAlarmZeitAnzeige_Visible" })
        image.setValue(noteSection, QLatin1String(key), wordFlagText(false));
}

void writeRescheduledAlarm(IniImage &image, const QString &noteSection, double time, const QLocale &locale)
{
    image.setValue(alarmItemsSection(noteSection), itemKey(0, "Time"), decimalText(time));
    // Item0_Time is always written, but the caption changes only when the day count converts to
    // wall milliseconds; otherwise the old caption stays.
    if (const std::optional<qint64> ms = wallMsFromDayCount(time)) {
        image.setValue(noteSection, QStringLiteral("LbAlarmZeitAnzeige_Caption"),
            alarmLabelText(dateTimeFromWallMs(*ms), locale));
    }
}

OwnAlarmSound readOwnAlarmSound(const IniImage &image, const QString &noteSection)
{
    OwnAlarmSound sound;
    // A missing key reads as 0, off; any other number counts as on.
    sound.on = image.intValue(noteSection, QStringLiteral("EigenerAlarmSound"), 0) != 0;
    sound.path = image.value(noteSection, QStringLiteral("EigenerAlarmSoundPfad"));
    return sound;
}

void writeOwnAlarmSound(IniImage &image, const QString &noteSection, const OwnAlarmSound &sound)
{
    image.setInt(noteSection, QStringLiteral("EigenerAlarmSound"), sound.on ? 1 : 0);
    image.setValue(noteSection, QStringLiteral("EigenerAlarmSoundPfad"), sound.path);
}

void writeAlarmLabelCaption(IniImage &image, const QString &noteSection, const QString &caption)
{
    image.setValue(noteSection, QStringLiteral("LbAlarmZeitAnzeige_Caption"), caption);
}
