#include "alarms/alarmrules.h"

#include <cmath>

namespace {

// Searches past excluded weekdays give up after this many steps. An interval of whole minutes
// that drifts one minute a week needs at most 6 × 1440 steps to reach another day.
constexpr int MaxWeekdaySteps = 16384;
// Calendar steps (months, years) after the item has caught up with now, looking for an
// allowed weekday: every weekday comes round within 14 months or 11 years.
constexpr int MaxCalendarSkips = 400;
constexpr qint64 MsPerWeek = 7 * MsPerDay;

// Gregorian calendar on day numbers (days since 1899-12-30).
struct CivilDate
{
    qint64 year;
    int month; // 1 … 12
    int day; // 1 … 31
};

qint64 daysFromCivil(qint64 year, int month, int day)
{
    year -= month <= 2;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468 + 25569;
}

CivilDate civilFromDays(qint64 days)
{
    const qint64 z = days + 719468 - 25569;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 dayOfEra = z - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    return { yearOfEra + era * 400 + (month <= 2), month, day };
}

bool isLeapYear(qint64 year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(qint64 year, int month)
{
    static const int lengths[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

bool allowed(qint64 time, TWochentage days)
{
    return days.containsIsoWeekday(isoWeekdayOfWallMs(time));
}

// The first step of the grid time + k·step (k ≥ 1) that is not before now.
qint64 firstStepNotBefore(qint64 time, qint64 step, qint64 now)
{
    qint64 k = 1;
    if (time + step < now)
        k = (now - time + step - 1) / step;
    return time + k * step;
}

std::optional<qint64> usable(qint64 time)
{
    return time >= 0 && time < EndOfUsableTime ? std::optional<qint64>(time) : std::nullopt;
}

// Steps on time only: for steps of whole weeks, which never change the weekday.
std::optional<qint64> nextByTime(qint64 time, qint64 step, qint64 now)
{
    return usable(firstStepNotBefore(time, step, now));
}

// Fixed steps, skipping the days not in the set.
std::optional<qint64> nextOnGrid(qint64 time, qint64 step, qint64 now, TWochentage days)
{
    if (days.isEmpty())
        return std::nullopt;
    qint64 next = firstStepNotBefore(time, step, now);
    if (next >= EndOfUsableTime)
        return std::nullopt;
    if (step <= MsPerDay) {
        if (allowed(next, days))
            return next;
        // Every step of at most a day lands on each day it passes: the first step on the
        // next allowed day is the answer.
        qint64 dayStart = (next / MsPerDay + 1) * MsPerDay;
        while (!allowed(dayStart, days))
            dayStart += MsPerDay; // at most six times: the set is not empty
        return usable(time + (dayStart - time + step - 1) / step * step);
    }
    for (int i = 0; i < MaxWeekdaySteps; ++i) {
        if (allowed(next, days))
            return next;
        next += step;
        if (next >= EndOfUsableTime)
            return std::nullopt;
    }
    return std::nullopt;
}

// Calendar steps of stepMonths months with the day of month clamped and kept shortened.
std::optional<qint64> nextByMonths(qint64 time, int stepMonths, qint64 now, TWochentage days)
{
    if (days.isEmpty())
        return std::nullopt;
    const qint64 timeOfDay = time % MsPerDay;
    const CivilDate start = civilFromDays(time / MsPerDay);
    qint64 monthIndex = start.year * 12 + (start.month - 1);
    int day = start.day;
    const CivilDate today = civilFromDays(now / MsPerDay);
    const qint64 nowIndex = today.year * 12 + (today.month - 1);
    int skipsAfterNow = 0;
    for (;;) {
        // Far behind with a day that every month has: whole steps need no clamping.
        if (day <= 28 && nowIndex - monthIndex > 24) {
            const qint64 steps = (nowIndex - monthIndex - 24) / stepMonths;
            monthIndex += steps * stepMonths;
        }
        monthIndex += stepMonths;
        const qint64 year = monthIndex / 12;
        const int month = int(monthIndex % 12) + 1;
        day = qMin(day, daysInMonth(year, month));
        const qint64 next = daysFromCivil(year, month, day) * MsPerDay + timeOfDay;
        if (next >= EndOfUsableTime)
            return std::nullopt;
        if (next < now)
            continue;
        if (allowed(next, days))
            return next;
        if (++skipsAfterNow > MaxCalendarSkips)
            return std::nullopt;
    }
}

// The interval of a tkCustom item in milliseconds; nothing when it is not a sound interval.
std::optional<qint64> customInterval(double customRepeat)
{
    if (!(customRepeat > 0.0 && customRepeat < double(EndOfUsableDays)))
        return std::nullopt;
    const qint64 ms = std::llround(customRepeat * double(MsPerDay));
    if (ms < MsPerMinute)
        return std::nullopt;
    return ms;
}

// The fixed step of a kind in milliseconds; nothing for calendar steps and kinds without one.
std::optional<qint64> fixedStep(const TJvAlarmItem &item)
{
    switch (item.Kind) {
    case TAlarmTriggerKind::tkEachSecond:
        return MsPerSecond;
    case TAlarmTriggerKind::tkEachMinute:
        return MsPerMinute;
    case TAlarmTriggerKind::tkEach30Minutes:
        return 30 * MsPerMinute;
    case TAlarmTriggerKind::tkEachHour:
        return MsPerHour;
    case TAlarmTriggerKind::tkEachDay:
        return MsPerDay;
    case TAlarmTriggerKind::tkEachWeek:
        return MsPerWeek;
    case TAlarmTriggerKind::tkEach14Days:
        return 2 * MsPerWeek;
    case TAlarmTriggerKind::tk4Weeks:
        return 4 * MsPerWeek;
    case TAlarmTriggerKind::tkCustom:
        return customInterval(item.CustomRepeat);
    default:
        return std::nullopt;
    }
}

// The calendar step of a kind in months; 0 for the others.
int monthStep(TAlarmTriggerKind kind)
{
    return kind == TAlarmTriggerKind::tkEachMonth ? 1 : kind == TAlarmTriggerKind::tkEachYear ? 12 : 0;
}

// The first time of a calendar-stepped item not before now, going back from time (which lies
// after now) in whole steps; the day of month of time, clamped to each month's length.
std::optional<qint64> calendarStepBack(qint64 time, int stepMonths, qint64 now, TWochentage days)
{
    const qint64 timeOfDay = time % MsPerDay;
    const CivilDate date = civilFromDays(time / MsPerDay);
    const CivilDate today = civilFromDays(now / MsPerDay);
    const qint64 timeIndex = date.year * 12 + (date.month - 1);
    const qint64 behind = (timeIndex - (today.year * 12 + (today.month - 1))) / stepMonths;
    // From the earliest step that may lie after now towards time; every weekday comes round
    // within MaxCalendarSkips steps.
    for (qint64 j = behind; j > 0 && behind - j <= MaxCalendarSkips; --j) {
        const qint64 index = timeIndex - j * stepMonths;
        const qint64 year = index / 12;
        const int month = int(index % 12) + 1;
        const qint64 candidate
            = daysFromCivil(year, month, qMin(date.day, daysInMonth(year, month))) * MsPerDay + timeOfDay;
        if (candidate >= now && allowed(candidate, days))
            return candidate;
    }
    return std::nullopt;
}

} // namespace

std::optional<qint64> alarmTimeAfterClockBack(const TJvAlarmItem &item, qint64 now)
{
    const std::optional<qint64> time = wallMsFromDayCount(item.Time);
    if (!time || !isAlarmKind(item.Kind))
        return std::nullopt;
    // Daylight saving time moves the clock back an hour every year: that is no reason to fire
    // a daily alarm twice.
    constexpr qint64 Slack = MsPerHour;
    std::optional<qint64> earlier;
    if (const std::optional<qint64> step = fixedStep(item)) {
        if (*time - now <= *step + Slack)
            return std::nullopt;
        // The grid time - k·step reaches back to just before now; its next step is the answer.
        const qint64 before = *time - ((*time - now) / *step + 1) * *step;
        earlier = *step % MsPerWeek == 0 ? nextByTime(before, *step, now)
                                         : nextOnGrid(before, *step, now, item.Wochentage);
    } else if (const int months = monthStep(item.Kind)) {
        // A step of months is at most 31 days long, one of years 366.
        const qint64 longest = months == 1 ? 31 * MsPerDay : 366 * MsPerDay;
        if (*time - now <= longest + Slack)
            return std::nullopt;
        earlier = calendarStepBack(*time, months, now, item.Wochentage);
    }
    if (earlier && *earlier < *time)
        return earlier;
    return std::nullopt;
}

std::optional<qint64> nextAlarmTime(const TJvAlarmItem &item, qint64 now)
{
    const std::optional<qint64> time = wallMsFromDayCount(item.Time);
    if (!time)
        return std::nullopt;
    const TWochentage days = item.Wochentage;
    switch (item.Kind) {
    case TAlarmTriggerKind::tkOneShot:
    case TAlarmTriggerKind::tkEachWorkDay:
        return std::nullopt;
    case TAlarmTriggerKind::tkEachSecond:
        return nextOnGrid(*time, MsPerSecond, now, days);
    case TAlarmTriggerKind::tkEachMinute:
        return nextOnGrid(*time, MsPerMinute, now, days);
    case TAlarmTriggerKind::tkEach30Minutes:
        return nextOnGrid(*time, 30 * MsPerMinute, now, days);
    case TAlarmTriggerKind::tkEachHour:
        return nextOnGrid(*time, MsPerHour, now, days);
    case TAlarmTriggerKind::tkEachDay:
        return nextOnGrid(*time, MsPerDay, now, days);
    case TAlarmTriggerKind::tkEachWeek:
        return nextByTime(*time, MsPerWeek, now);
    case TAlarmTriggerKind::tkEach14Days:
        return nextByTime(*time, 2 * MsPerWeek, now);
    case TAlarmTriggerKind::tk4Weeks:
        return nextByTime(*time, 4 * MsPerWeek, now);
    case TAlarmTriggerKind::tkEachMonth:
        return nextByMonths(*time, 1, now, days);
    case TAlarmTriggerKind::tkEachYear:
        return nextByMonths(*time, 12, now, days);
    case TAlarmTriggerKind::tkCustom: {
        const std::optional<qint64> interval = customInterval(item.CustomRepeat);
        if (!interval)
            return std::nullopt;
        if (*interval % MsPerWeek == 0)
            return nextByTime(*time, *interval, now);
        return nextOnGrid(*time, *interval, now, days);
    }
    }
    return std::nullopt;
}

HiddenAlarmStep checkHiddenAlarm(const THiddenAlarm &record, double customRepeat, qint64 now)
{
    const std::optional<qint64> time = wallMsFromDayCount(record.time);
    if (!time || !isAlarmKind(record.kind))
        return { HiddenAlarmStep::Drop, 0 };
    if (!(now > *time))
        return { HiddenAlarmStep::NotDue, 0 };

    // What the note's own scheduler would do with this firing: not show it when the weekday of
    // its time is not ticked or when it is an old alarm that is not to be shown.
    const bool timeTicked = record.days.containsIsoWeekday(isoWeekdayOfWallMs(*time));
    const bool silent = !timeTicked || (record.noOldAlarms && now >= *time + MsPerMinute);
    if (record.kind == TAlarmTriggerKind::tkOneShot)
        return { silent ? HiddenAlarmStep::Drop : HiddenAlarmStep::Show, 0 };
    const bool todayTicked = record.days.containsIsoWeekday(isoWeekdayOfWallMs(now));
    if (todayTicked && !silent)
        return { HiddenAlarmStep::Show, 0 };

    TJvAlarmItem item;
    item.Time = record.time;
    item.Kind = record.kind;
    item.Wochentage = record.days;
    item.CustomRepeat = customRepeat;
    const std::optional<qint64> next = nextAlarmTime(item, now);
    if (!next)
        return { HiddenAlarmStep::Drop, 0 };
    return { HiddenAlarmStep::Reschedule, dayCountFromWallMs(*next) };
}
