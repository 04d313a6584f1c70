#pragma once

#include "alarms/alarmitem.h"
#include "alarms/alarmrules.h"

#include <QLocale>
#include <QString>
#include <QVector>

#include <optional>

class IniImage;

// The alarm keys of a note record in the image of merki.ini, read and written here only, so
// that every writer produces the same text. All functions take the note's own section
// ("Notiz7"); the items live in its subsection "Notiz7.JvAlarms1_Alarms":
//
//   Item0_Kind=tkEachDay          identifier of the kind (read in any case; default tkOneShot)
//   Item0_Time=46094.3125         day count, "." whatever the locale (default 0)
//   Item0_CustomRepeat=0.0625     interval of tkCustom in days (default 1)
//   Item0_CustomUnit=Minuten      (default "Minuten")
//   Item0_CustomValue=90          (default 1)
//   Item1_Kind, Item1_Time        a pending snooze (the other Item1_ keys are never written)
//   Montag=1 … Sonntag=0          weekdays of item 0, "1"/"0" (each default 1)
//
// Numbers are written in the shortest general form with up to 15 significant digits (noon of
// day 46094 is "46094.5"). The component's Active and NoOldAlarms are stored properties of the
// note section (JvAlarms1_Active, JvAlarms1_NoOldAlarms), written with the note record.
//
// Values from the file are untrusted. A key that is missing or not of its form (a CustomValue
// that is no number) gives the default. But an item whose kind names none of the 13 kinds, or
// whose time is not a usable date (not a number, not finite, before 1899-12-30 or after the
// year 9999) is not read at all: the readers return nothing, and the alarm stays inactive.

QString alarmItemsSection(const QString &noteSection); // "Notiz7.JvAlarms1_Alarms"

// Item 0 with its weekday set; nothing when it is unusable (see above).
std::optional<TJvAlarmItem> readAlarmItem(const IniImage &image, const QString &noteSection);
// The pending snooze (item 1) with all seven days, when Item1_Time exists and the item is usable.
std::optional<TJvAlarmItem> readSnoozeItem(const IniImage &image, const QString &noteSection);
TWochentage readWeekdays(const IniImage &image, const QString &noteSection);
// Item0_CustomRepeat as a number (default 1).
double readCustomRepeat(const IniImage &image, const QString &noteSection);

// The five Item0_ keys, as the alarm dialog and the restore from the trash write them.
void writeAlarmItem(IniImage &image, const QString &noteSection, const TJvAlarmItem &item);
// Item{index}_Kind and Item{index}_Time only (index 0 or 1), as the step after an alarm writes
// them.
void writeAlarmKindAndTime(IniImage &image, const QString &noteSection, int index, const TJvAlarmItem &item);
void writeWeekdays(IniImage &image, const QString &noteSection, TWochentage days);
// Removes the five Item1_ keys (the snooze has fired).
void removeSnoozeItem(IniImage &image, const QString &noteSection);

// The pending alarms of a hidden note, read at start-up: nothing unless JvAlarms1_Active is
// exactly "TRUE"; then a record for item 0 (Item0_Time by the text-to-time rule, the kind, the
// weekdays, JvAlarms1_NoOldAlarms) and, when a usable snooze is pending, a one-shot record for it
// with all days, so that a snooze survives a restart. Unusable items give no record.
QVector<THiddenAlarm> readHiddenAlarms(const IniImage &image, const QString &noteSection);
// A hidden note's alarm that has ended or can never fire: the stored properties that say the
// note has an alarm (JvAlarms1_Active, MnErinnerung_Checked, MnErinnerung2_Checked,
// LbAlarmZeitAnzeige_Visible) become "FALSE"; the Item0_ keys stay, as when the dialog switches
// an alarm off.
void writeAlarmEnded(IniImage &image, const QString &noteSection);
// A hidden note's alarm moved on: Item0_Time and the alarm label text LbAlarmZeitAnzeige_Caption.
void writeRescheduledAlarm(
    IniImage &image, const QString &noteSection, double time, const QLocale &locale = QLocale());

// The note's own alarm sound: EigenerAlarmSound ("1"/"0", a number read as on unless 0) and
// EigenerAlarmSoundPfad in the note's section.
struct OwnAlarmSound
{
    bool on = false;
    QString path;
};
OwnAlarmSound readOwnAlarmSound(const IniImage &image, const QString &noteSection);
void writeOwnAlarmSound(IniImage &image, const QString &noteSection, const OwnAlarmSound &sound);
// The alarm label's text (LbAlarmZeitAnzeige_Caption), which the restore from the trash reads.
void writeAlarmLabelCaption(IniImage &image, const QString &noteSection, const QString &caption);
