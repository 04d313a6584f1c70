#pragma once

#include "alarms/alarmitem.h"

#include <optional>

// The repeat rules of the scheduler as plain functions, for the scheduler itself and for the
// alarms of hidden notes, which have no scheduler of their own.

// Where an item that fell due moves to when the scheduler evaluates it at wall time now: the
// first repeat after its Time, then on until it is no longer before now and falls on one of
// its weekdays. Nothing means the item ends after this firing (it is then removed):
// - tkOneShot;
// - tkEachWorkDay, which has no repeat rule (an item of this kind fires once);
// - tkCustom with a CustomRepeat that is not finite, not positive or below one minute;
// - a Time or kind that is not usable;
// - an empty weekday set for a kind that skips weekdays, or no allowed day in reach;
// - a next time beyond the end of the year 9999.
//
// Steps, from the item's Time:
// - every second, minute, half hour, hour, day, and tkCustom with any interval that is not a
//   whole number of weeks: fixed steps; days not in Wochentage are skipped;
// - every week, 14 days, 4 weeks, and tkCustom in whole weeks: fixed steps on time only (such
//   a step never changes the weekday, so no weekday is skipped; the alarm dialog refuses a
//   date on an unticked weekday for these kinds);
// - every month: one calendar month, the same day of month, the month's last day when the
//   month is shorter, later months going on from the shortened day (31 Jan → 28 Feb → 28 Mar);
// - every year: twelve calendar months by the same rule (29 Feb 2024 → 28 Feb 2025), so a
//   yearly reminder keeps its date.
// Months and years skip days not in Wochentage month by month (year by year).
// Every search is bounded; none takes longer than a few thousand simple steps.
std::optional<qint64> nextAlarmTime(const TJvAlarmItem &item, qint64 now);

// Where a repeating item goes when the wall clock went back after the scheduler moved it, so
// that its Time lies more than one step (plus an hour, for the change of daylight saving time)
// after now: the first time of its own grid (same time of day, same day of month) that is not
// before now and falls on one of its weekdays. Nothing when the item is not that far ahead, is
// not repeating or not usable, or no earlier time of its grid qualifies. A month step counts
// as 31 days, a year step as 366.
std::optional<qint64> alarmTimeAfterClockBack(const TJvAlarmItem &item, qint64 now);

// One pending alarm of a hidden note (a note without a window).
struct THiddenAlarm
{
    double time = 0; // due time, days since 1899-12-30
    QString name; // the note's section, "NotizN"
    bool noOldAlarms = false;
    TAlarmTriggerKind kind = TAlarmTriggerKind::tkOneShot;
    TWochentage days = TWochentage::all();
};

// What the hidden-alarm check does with one record at wall time now.
struct HiddenAlarmStep
{
    enum Action {
        NotDue, // leave it
        Show, // bring the note back as a window; its own scheduler fires the alarm
        Reschedule, // move the record (and Item0_Time) to newTime without showing anything
        Drop // the alarm has ended or can never fire again: remove the record and switch the
             // alarm off in the note record (writeAlarmEnded()), the note stays hidden
    };
    Action action = NotDue;
    double newTime = 0; // for Reschedule
};

// The check of one hidden record: due when now is after its time. The note comes back only
// when its own scheduler would show the alarm, so a hidden note never reappears for a firing
// that is then suppressed: a firing is silent when the weekday of its time is not ticked, or
// when no-old-alarms is set and it is a minute or more overdue. Then a one-shot alarm ends
// (Drop) and a repeating one moves on (Reschedule), as it also does when today's weekday is not
// ticked. The move is exactly one evaluation of the scheduler at now (nextAlarmTime() with
// customRepeat from the record); a move that finds no next time (work-day kind, empty weekday
// set), an unusable time or an unknown kind drop the record instead of retrying every tick.
HiddenAlarmStep checkHiddenAlarm(const THiddenAlarm &record, double customRepeat, qint64 now);
