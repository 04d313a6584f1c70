#pragma once

#include "store/noterecord.h"

#include <QByteArray>
#include <QString>

#include <optional>

class IniImage;

// The record file of a trashed note (identifier + ".ini"): written from the note's sections of
// merki.ini, and read back into what a restore puts into the new note's record.
//
// The file holds up to four blocks, each "[name]", the key lines unchanged, an empty line:
// [Notiz] the section NotizN, [Alarm] NotizN.JvAlarms1_Alarms, [FontStyle] the title font's
// style section and [FontSettings] the title font section; a block whose section is missing is
// left out, except [Notiz], which is always there.

// The record text of note `number` as it stands in the image (Windows-1252, CR LF).
QByteArray trashRecordText(const IniImage &image, int number);

// What a restore takes from the program's settings where the record has no value.
struct RestoreDefaults
{
    bool standardButtons = true; // setting for MnButtonsSichtbar_Checked
    bool editButtons = true; // setting for MnButtonsSichtbar2_Checked
    int width = 400; // the default note size
    int height = 400;
};

// Alarm item 0 of a restored note, with the readers' defaults for missing keys.
struct RestoredAlarm
{
    QString kind; // empty: the key was missing or empty and the item keeps its kind
    double time = 0;
    double customRepeat = 1;
    QString customUnit = QStringLiteral("Minuten");
    int customValue = 1;
    quint8 weekdays = 0x7F; // bit 0 Monday … bit 6 Sunday
};

// Everything a restore applies to the new note. Colours without a readable value are empty:
// the new note keeps its default there.
struct RestoredNote
{
    ColorRef color = 65535; // yellow
    bool reminderChecked = false; // MnErinnerung_Checked
    bool reminder2Checked = false; // MnErinnerung2_Checked
    bool alarmLabelVisible = false;
    QString alarmLabelCaption;
    bool editModeLabelVisible = false; // the note opens in view mode whatever this says
    bool standardButtonsVisible = true;
    bool editButtonsVisible = false;
    bool alarmActive = false;
    bool buttonsChecked = true; // MnButtonsSichtbar_Checked
    bool buttons2Checked = true; // MnButtonsSichtbar2_Checked
    QString title;
    bool titleTransparent = true;
    std::optional<ColorRef> titleColor; // the title background and the gradient's start
    std::optional<ColorRef> gradientEndColor;
    std::optional<ColorRef> titleFontColor;
    bool noOldAlarms = false;
    bool ownAlarmSound = false;
    QString ownAlarmSoundPath;
    std::optional<QString> created; // Erstelldatum, as text
    int width = 400;
    int height = 400;
    RestoredAlarm alarm; // used while alarmActive
};

// Reads a trash record (already parsed into an image). The identifier is the title of a note
// whose record has none.
RestoredNote readTrashRecord(
    const IniImage &record, const QString &identifier, const RestoreDefaults &defaults);

// Writes the restored note into the image as note `number`: its record keys, "Sichtbar" = 1,
// and with an active alarm the alarm section with item 0 and the weekdays. The window that
// shows the note later fills in what the record does not say (placement, gradient, font).
void writeRestoredRecord(IniImage &image, int number, const RestoredNote &note);
