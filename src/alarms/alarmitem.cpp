/*
 * Converts between the records' day counts, wall milliseconds and QDateTime, and names kinds and
 * weekdays; kind identifiers come from NoteStore, and every time check goes through
 * wallMsFromDayCount, so its range is the one rule for a usable time.
 */
#include "alarms/alarmitem.h"

#include "store/notestore.h"

#include <QDateTime>

#include <cmath>

namespace {

const char *const WeekdayNames[7]
    = { "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag" };

const QDate DayZero(1899, 12, 30);

} // namespace

bool isAlarmKind(TAlarmTriggerKind kind)
{
    return int(kind) >= 0 && int(kind) < AlarmTriggerKindCount;
}

QString alarmKindName(TAlarmTriggerKind kind)
{
    return isAlarmKind(kind) ? NoteStore::alarmKindIdentifier(int(kind)) : QString();
}

std::optional<TAlarmTriggerKind> alarmKindFromName(const QString &name)
{
    const int ordinal = NoteStore::alarmKindOrdinal(name);
    // NoteStore's ordinal is checked against the enumeration too, so an unknown name (negative) or
    // a higher ordinal gives nothing.
    if (ordinal < 0 || ordinal >= AlarmTriggerKindCount)
        return std::nullopt;
    return TAlarmTriggerKind(ordinal);
}

QString weekdayKeyName(TWochentagNamen day)
{
    return int(day) >= 0 && int(day) < 7 ? QString::fromLatin1(WeekdayNames[int(day)]) : QString();
}

std::optional<qint64> wallMsFromDayCount(double days)
{
    // Compared in days first, so that no huge value reaches the conversion to an integer.
    if (!(days >= 0.0 && days < double(EndOfUsableDays)))
        return std::nullopt;
    const qint64 ms = std::llround(days * double(MsPerDay));
    // Rounding can still reach the end: a count just below EndOfUsableDays may round up to
    // EndOfUsableTime.
    if (ms >= EndOfUsableTime)
        return std::nullopt;
    return ms;
}

double dayCountFromWallMs(qint64 ms)
{
    // Whole days and the fraction separately: the whole part stays exact.
    const qint64 day = ms / MsPerDay;
    // Example: 108,000,000 ms is day 1 plus 21,600,000 / 86,400,000, so 1.25.
    return double(day) + double(ms - day * MsPerDay) / double(MsPerDay);
}

bool isUsableAlarmTime(double days)
{
    return wallMsFromDayCount(days).has_value();
}

qint64 wallMsFromDateTime(const QDateTime &dateTime)
{
    return DayZero.daysTo(dateTime.date()) * MsPerDay + dateTime.time().msecsSinceStartOfDay();
}

QDateTime dateTimeFromWallMs(qint64 ms)
{
    qint64 day = ms / MsPerDay;
    qint64 rest = ms % MsPerDay;
    // Division truncates toward zero, so negative values are floored here: -1 ms becomes day -1 at
    // 23:59:59.999.
    if (rest < 0) {
        rest += MsPerDay;
        --day;
    }
    return QDateTime(DayZero.addDays(day), QTime::fromMSecsSinceStartOfDay(int(rest)));
}

int isoWeekdayOfWallMs(qint64 ms)
{
    qint64 day = ms / MsPerDay;
    if (ms % MsPerDay < 0)
        --day;
    // Day 0, 1899-12-30, was a Saturday (6).
    qint64 w = (day + 5) % 7;
    if (w < 0)
        w += 7;
    // Day 2, 1900-01-01, gives (2 + 5) % 7 = 0, returned as 1, Monday.
    return int(w) + 1;
}

bool weekdayExcluded(const TJvAlarmItem &item)
{
    const std::optional<qint64> time = wallMsFromDayCount(item.Time);
    return !time || !item.Wochentage.containsIsoWeekday(isoWeekdayOfWallMs(*time));
}

bool isUsableAlarmItem(const TJvAlarmItem &item)
{
    return isAlarmKind(item.Kind) && isUsableAlarmTime(item.Time);
}
