#pragma once

#include "alarms/talarmdialog.h"

class NoteStore;
class TNotiz;

// The alarm of a shown note between its record and the alarm dialog.

// What the dialog opens with: the note's title, whether it has an alarm, item 0 of its record
// with the weekdays, and its own sound. An alarm item that cannot be read opens as no alarm.
NoteAlarmSetting readNoteAlarm(const NoteStore &store, const TNotiz &note);

// Saves what the dialog returned: the title, and with an alarm the item (replacing a pending
// snooze), the own sound, the label and its stored text, the checked items, Active and
// NoOldAlarms and the weekday keys; without one the note's alarm is switched off, its item keys
// staying in the record. The record is saved and the image flushed (a failed flush is reported
// by the store).
void applyNoteAlarm(NoteStore &store, TNotiz &note, const NoteAlarmSetting &setting);
