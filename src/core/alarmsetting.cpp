/*
 * Carries a note's alarm between its stored record and the dialog's NoteAlarmSetting.
 * readNoteAlarm gathers the title, the NoOldAlarms flag, the stored alarm item and the own sound
 * from the store's image under the note's section. applyNoteAlarm writes a returned setting back
 * under the same section, then saves the note record and flushes the store.
 */
#include "core/alarmsetting.h"

#include "alarms/alarmrecord.h"
#include "note/tnotiz.h"
#include "store/notestore.h"
#include "store/valueforms.h"

NoteAlarmSetting readNoteAlarm(const NoteStore &store, const TNotiz &note)
{
    const IniImage &image = store.image();
    const QString section = note.sectionName();
    NoteAlarmSetting setting;
    setting.title = note.title();
    setting.noOldAlarms = note.noOldAlarms();
    const std::optional<TJvAlarmItem> item = readAlarmItem(image, section);
    // Both must hold: a note marked as having an alarm whose item cannot be read opens as having
    // none.
    setting.active = note.hasAlarm() && item.has_value();
    if (item)
        setting.item = *item;
    const OwnAlarmSound sound = readOwnAlarmSound(image, section);
    setting.ownSound = sound.on;
    setting.soundPath = sound.path;
    return setting;
}

void applyNoteAlarm(NoteStore &store, TNotiz &note, const NoteAlarmSetting &setting)
{
    IniImage &image = store.image();
    const QString section = note.sectionName();
    if (setting.title != note.title())
        note.setTitle(setting.title);
    // The alarm is replaced or switched off: a snooze of the old one never comes.
    removeSnoozeItem(image, section);
    if (setting.active) {
        writeOwnAlarmSound(image, section, { setting.ownSound, setting.soundPath });
        writeAlarmItem(image, section, setting.item);
        const QString label = alarmLabelText(dateTimeFromDayCount(setting.item.Time));
        writeAlarmLabelCaption(image, section, label);
        note.setAlarmOptions(setting.noOldAlarms, setting.item.Wochentage.bits(), true);
        note.setAlarmState(true, label);
    } else {
        // Switching off keeps the note's own NoOldAlarms flag and resets the weekdays to all of
        // them.
        note.setAlarmOptions(note.noOldAlarms(), TWochentage::all().bits(), false);
        note.setAlarmState(false);
    }
    note.saveRecord();
    store.flush();
}
