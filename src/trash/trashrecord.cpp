/*
 * Copies a note's sections from the settings image into a separate trash record, and reads such a
 * record back into a RestoredNote that writeRestoredRecord stores under a new note number. Reading
 * goes through BlockReader, which falls back to a given value per key when the value is missing or
 * unreadable. The alarm block is read only for a note whose alarm was active. Writing uses the
 * store's text forms: TRUE/FALSE flags, colour identifiers or numbers, and decimals with a dot.
 */
#include "trash/trashrecord.h"

#include "store/inimage.h"
#include "store/valueforms.h"

namespace {

const QString NoteBlock = QStringLiteral("Notiz");
const QString AlarmBlock = QStringLiteral("Alarm");
const QString FontStyleBlock = QStringLiteral("FontStyle");
const QString FontBlock = QStringLiteral("FontSettings");

// Index i is bit i of RestoredAlarm::weekdays, with Monday as bit 0.
const char *const WeekdayKeys[7]
    = { "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag" };

// Every key of the section goes into the record's block with its text unchanged; a section without
// keys adds nothing.
void copyBlock(const IniImage &from, const QString &section, IniImage &to, const QString &block)
{
    for (const QString &key : from.keys(section))
        to.setValue(block, key, from.value(section, key));
}

// Reads one block of a trash record.
class BlockReader final
{
public:
    BlockReader(const IniImage &record, const QString &block)
        : m_record(record)
        , m_block(block)
    { }

    // Empty when the key is absent; the typed readers below use that to apply their fallback.
    std::optional<QString> raw(const char *key) const
    {
        return m_record.valueIfPresent(m_block, QLatin1String(key));
    }
    QString text(const char *key, const QString &fallback = {}) const { return raw(key).value_or(fallback); }
    // A Boolean of the trash record is true unless its text is "FALSE".
    bool boolean(const char *key, bool fallback) const
    {
        const auto value = raw(key);
        // Anything but FALSE counts, so "NO" or "0" reads as true, and "false" reads as false
        // because case is ignored. Only a missing key gives the fallback.
        return value ? value->compare(QLatin1String("FALSE"), Qt::CaseInsensitive) != 0 : fallback;
    }
    // A colour in either form the record storage writes: identifier or number.
    std::optional<ColorRef> color(const char *key) const
    {
        const auto value = raw(key);
        // Text that is present but unreadable also gives an empty result, the same as a missing
        // key.
        return value ? colorFromText(*value) : std::nullopt;
    }
    int integer(const char *key, int fallback) const
    {
        return m_record.intValue(m_block, QLatin1String(key), fallback);
    }
    double decimal(const char *key, double fallback) const
    {
        const auto value = raw(key);
        // Unreadable text also gives the fallback; for example, "abc" for Item0_Time leaves
        // alarm.time at 0.
        return value ? decimalFromText(*value).value_or(fallback) : fallback;
    }

private:
    const IniImage &m_record;
    QString m_block;
};

// Each field starts at the RestoredAlarm default and keeps it when its key is missing.
RestoredAlarm readAlarm(const IniImage &record)
{
    const BlockReader a(record, AlarmBlock);
    RestoredAlarm alarm;
    // Surrounding blanks are dropped, so a kind made only of blanks counts as empty and is not
    // written back.
    alarm.kind = a.text("Item0_Kind").trimmed();
    alarm.time = a.decimal("Item0_Time", alarm.time);
    alarm.customRepeat = a.decimal("Item0_CustomRepeat", alarm.customRepeat);
    alarm.customUnit = a.text("Item0_CustomUnit", alarm.customUnit);
    alarm.customValue = a.integer("Item0_CustomValue", alarm.customValue);
    quint8 days = 0;
    // A missing weekday key counts as 1. With only "Sonntag=0" in the block, the mask is 0x3F,
    // Monday to Saturday.
    for (int day = 0; day < 7; ++day) {
        if (a.integer(WeekdayKeys[day], 1) != 0)
            days |= quint8(1u << day);
    }
    alarm.weekdays = days;
    return alarm;
}

} // namespace

QByteArray trashRecordText(const IniImage &image, int number)
{
    const QString section = noteSection(number);
    IniImage record;
    // Text that Windows-1252 cannot hold stays whole: the record is then UTF-8 with its mark.
    if (image.isUnicode())
        record.parse("\xEF\xBB\xBF");
    copyBlock(image, section, record, NoteBlock);
    if (!record.hasSection(NoteBlock)) {
        // A record without any key still gets its block, so that every entry has one.
        record.setValue(NoteBlock, QStringLiteral("x"), QString());
        record.removeKey(NoteBlock, QStringLiteral("x"));
    }
    copyBlock(image, noteAlarmSection(section), record, AlarmBlock);
    copyBlock(image, noteFontStyleSection(section), record, FontStyleBlock);
    copyBlock(image, noteFontSection(section), record, FontBlock);
    return record.serialize();
}

RestoredNote readTrashRecord(const IniImage &record, const QString &identifier, const RestoreDefaults &defaults)
{
    const BlockReader n(record, NoteBlock);
    RestoredNote note;
    note.color = n.color("color").value_or(note.color);
    note.reminderChecked = n.boolean("MnErinnerung_checked", false);
    note.reminder2Checked = n.boolean("MnErinnerung2_checked", false);
    note.alarmLabelVisible = n.boolean("LbAlarmZeitAnzeige_Visible", false);
    note.alarmLabelCaption = n.text("LbAlarmZeitAnzeige_Caption");
    note.editModeLabelVisible = n.boolean("LbBearbeitenModus_Visible", false);
    note.standardButtonsVisible = n.boolean("StandardButtons_Visible", true);
    note.editButtonsVisible = n.boolean("BearbeitenButtons_Visible", false);
    note.alarmActive = n.boolean("JvAlarms1_Active", false);
    note.buttonsChecked = n.boolean("MnButtonssichtbar_Checked", defaults.standardButtons);
    note.buttons2Checked = n.boolean("MnButtonssichtbar2_Checked", defaults.editButtons);
    // A record without a title key takes the identifier. The quotes that quoteStoredText may have
    // added are removed.
    note.title = unquoteStoredText(n.text("LbNotizTitel_Caption", identifier));
    note.titleTransparent = n.boolean("LbNotizTitel_transparent", true);
    // Without a title colour key, the gradient's start colour is used; with neither, the optional
    // stays empty.
    note.titleColor = n.color("LbNotizTitel_Color");
    if (!note.titleColor)
        note.titleColor = n.color("GrNotizTitel_StartColor");
    note.gradientEndColor = n.color("GrNotizTitel_EndColor");
    // The title font colour comes from the FontSettings block, not from Notiz.
    note.titleFontColor = BlockReader(record, FontBlock).color("Color");
    note.noOldAlarms = n.boolean("JvAlarms1_NoOldAlarms", false);
    note.ownAlarmSound = n.integer("EigenerAlarmSound", 0) != 0;
    note.ownAlarmSoundPath = n.text("EigenerAlarmSoundPfad");
    // Kept as raw text without parsing; when absent it stays empty and is then not written.
    note.created = n.raw("Erstelldatum");
    // A minimised note comes back at the height it had before it was minimised.
    const bool minimised = n.integer("Minimiert", 0) != 0;
    note.height = minimised ? n.integer("Normalsize", defaults.height) : n.integer("height", defaults.height);
    note.width = n.integer("width", defaults.width);
    // With an inactive alarm, note.alarm keeps its defaults and the writer does not use it.
    if (note.alarmActive)
        note.alarm = readAlarm(record);
    return note;
}

void writeRestoredRecord(IniImage &image, int number, const RestoredNote &note)
{
    const QString s = noteSection(number);
    // Flags are written as TRUE or FALSE through wordFlagText.
    const auto flag = [&](const char *key, bool value) {
        image.setValue(s, QLatin1String(key), wordFlagText(value));
    };
    // A colour without a value writes no key, so the section keeps whatever it already held under
    // that key.
    const auto color = [&](const QString &section, const char *key, const std::optional<ColorRef> &value) {
        if (value)
            image.setValue(section, QLatin1String(key), colorToText(*value));
    };

    image.setInt(s, QStringLiteral("height"), note.height);
    image.setInt(s, QStringLiteral("width"), note.width);
    flag("MnErinnerung_Checked", note.reminderChecked);
    flag("MnErinnerung2_Checked", note.reminder2Checked);
    flag("MnButtonsSichtbar_Checked", note.buttonsChecked);
    flag("MnButtonsSichtbar2_Checked", note.buttons2Checked);
    flag("JvAlarms1_Active", note.alarmActive);
    flag("StandardButtons_Visible", note.standardButtonsVisible);
    flag("BearbeitenButtons_Visible", note.editButtonsVisible);
    image.setValue(s, QStringLiteral("lbNotizTitel_Caption"), quoteStoredText(note.title));
    color(s, "GrNotizTitel_EndColor", note.gradientEndColor);
    // The one title colour fills both the gradient start key and the title colour key.
    color(s, "GrNotizTitel_StartColor", note.titleColor);
    color(s, "lbNotizTitel_Color", note.titleColor);
    flag("lbNotizTitel_Transparent", note.titleTransparent);
    color(noteFontSection(s), "Color", note.titleFontColor);
    flag("LbAlarmZeitAnzeige_Visible", note.alarmLabelVisible);
    flag("JvAlarms1_NoOldAlarms", note.noOldAlarms);
    image.setValue(s, QStringLiteral("LbAlarmZeitAnzeige_Caption"), note.alarmLabelCaption);
    image.setValue(s, QStringLiteral("Sichtbar"), QStringLiteral("1"));
    if (note.created)
        image.setValue(s, QStringLiteral("Erstelldatum"), *note.created);
    // The background colour is written as a plain integer, unlike the title colours.
    image.setInt(s, QStringLiteral("Color"), note.color);
    // Without an active alarm, neither the sound keys nor the alarm section are written.
    if (!note.alarmActive)
        return;

    image.setValue(s, QStringLiteral("EigenerAlarmSound"), note.ownAlarmSound ? QStringLiteral("1") : QStringLiteral("0"));
    image.setValue(s, QStringLiteral("EigenerAlarmSoundPfad"), note.ownAlarmSoundPath);
    const QString a = noteAlarmSection(s);
    const RestoredAlarm &alarm = note.alarm;
    // An empty kind writes no key, so the item keeps the kind it already has.
    if (!alarm.kind.isEmpty())
        image.setValue(a, QStringLiteral("Item0_Kind"), alarm.kind);
    // decimalText writes a dot whatever the locale; for example, 1.5 becomes "1.5".
    image.setValue(a, QStringLiteral("Item0_Time"), decimalText(alarm.time));
    image.setValue(a, QStringLiteral("Item0_CustomRepeat"), decimalText(alarm.customRepeat));
    image.setValue(a, QStringLiteral("Item0_CustomUnit"), alarm.customUnit);
    image.setInt(a, QStringLiteral("Item0_CustomValue"), alarm.customValue);
    // Each bit becomes a key holding "1" or "0": the mask 0x3F writes 1 for Montag to Samstag and
    // 0 for Sonntag.
    for (int day = 0; day < 7; ++day)
        image.setValue(a, QLatin1String(WeekdayKeys[day]),
            (alarm.weekdays >> day) & 1 ? QStringLiteral("1") : QStringLiteral("0"));
}
