#pragma once

#include "alarms/alarmitem.h"

#include <QSize>

// The decisions of the alarm window that need no window: which of its controls a firing
// offers, where a snooze lands, how large the window becomes. The window and the handler that
// opens it (in the program's core) only carry them out.

// The snooze panel ("erneut erinnern in" n "Minuten").
struct SnoozeChoice
{
    bool offered = true; // every kind but the every-minute alarm
    int initial = 5; // minutes
    int maximum = 59;
};
// A custom alarm in "Minuten" with a repeat of more than one minute snoozes below its own
// interval: 3 minutes start at 1 with at most 2, 5 at 3 with at most 4, 10 at 5 with at most 9.
SnoozeChoice snoozeChoice(const TJvAlarmItem &firing);

// The buttons of the alarm window.
struct AlarmWindowButtons
{
    bool oneShot = false; // the window's snooze box shows the hide button only once ticked
    bool hideButtonShown = false; // "verstecken bis zum nächsten Alarm"
    bool hideIsDefault = false; // else "O.K." is the default button
};
// firing: the item that fell due; itemCount: the note's items while it fires (2 while a snooze
// is pending); firstKind: the kind of item 0; wasVisible: the note record said the note was
// shown (a hidden note brought back by its alarm offers to hide it again by default).
AlarmWindowButtons alarmWindowButtons(
    TAlarmTriggerKind firing, int itemCount, TAlarmTriggerKind firstKind, bool wasVisible);

// The due time of a snooze chosen at wall time now: now cut to the whole minute plus minutes.
qint64 snoozeTime(qint64 now, int minutes);

// The persist step stores due times without their seconds (hours, minutes and milliseconds
// stay).
double withoutSeconds(double time);

// The alarm window is at least as wide as the note; a note taller than the window makes it the
// note's height plus 120 pixels.
QSize alarmWindowSize(const QSize &window, const QSize &note);

// The file an alarm plays: the note's own sound when it has one (and nothing when that file is
// missing: there is no fallback to the default), else the default sound; empty for none.
QString alarmSoundFile(bool ownSound, const QString &ownPath, const QString &defaultPath);
