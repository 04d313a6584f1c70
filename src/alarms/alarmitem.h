#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class QDateTime;

// The alarm item of a note and the types it is made of: the repeat kind, the weekday set and
// the wall-clock time scale the scheduler computes on.
//
// Times. The records hold a date and time as a double: days since 1899-12-30 plus the time of
// day as a fraction, local wall-clock time (no time zone, no daylight-saving shifts). The
// scheduler converts such a value once, rounded to the nearest millisecond, into "wall
// milliseconds" (the same scale as a whole number of milliseconds) and does all its arithmetic
// there, so that no rounding error builds up over years of repeats. A usable time lies between
// 1899-12-30 00:00 (0) and the end of the year 9999; anything else (negative, not finite,
// absurdly large) is not a time and makes the item unusable, never a loop or a crash.

// The repeat kind. The records store it by identifier ("tkEachDay"), so names and order are
// fixed.
enum class TAlarmTriggerKind {
    tkOneShot,
    tkEachSecond,
    tkEachMinute,
    tkEach30Minutes,
    tkEachHour,
    tkEachDay,
    tkEachWorkDay,
    tkEachWeek,
    tkEach14Days,
    tk4Weeks,
    tkEachMonth,
    tkEachYear,
    tkCustom
};
constexpr int AlarmTriggerKindCount = 13;

// "tkEachDay" for TAlarmTriggerKind::tkEachDay; empty for a value outside the enumeration.
QString alarmKindName(TAlarmTriggerKind kind);
// The kind an identifier names, in any letter case, blanks around it ignored; nothing for any
// other text.
std::optional<TAlarmTriggerKind> alarmKindFromName(const QString &name);
bool isAlarmKind(TAlarmTriggerKind kind);

// The weekdays in their stored order: Montag is bit 0 of the set, Sonntag bit 6.
enum TWochentagNamen { Montag, Dienstag, Mittwoch, Donnerstag, Freitag, Samstag, Sonntag };
// "Montag" … "Sonntag": the names of the weekday keys of the records.
QString weekdayKeyName(TWochentagNamen day);

// A set of weekdays held in one byte: bit 0 Montag … bit 6 Sonntag; 127 is every day.
class TWochentage final
{
public:
    constexpr TWochentage() = default;
    constexpr explicit TWochentage(quint8 bits)
        : m_bits(quint8(bits & 0x7F))
    { }
    static constexpr TWochentage all() { return TWochentage(0x7F); }
    static constexpr TWochentage workDays() { return TWochentage(0x1F); }
    static constexpr TWochentage weekend() { return TWochentage(0x60); }

    constexpr quint8 bits() const { return m_bits; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr bool contains(TWochentagNamen day) const { return (m_bits >> int(day)) & 1; }
    // isoWeekday: 1 Monday … 7 Sunday.
    constexpr bool containsIsoWeekday(int isoWeekday) const { return (m_bits >> (isoWeekday - 1)) & 1; }
    void set(TWochentagNamen day, bool on = true)
    {
        m_bits = on ? quint8(m_bits | (1u << int(day))) : quint8(m_bits & ~(1u << int(day)));
    }
    friend constexpr bool operator==(TWochentage a, TWochentage b) { return a.m_bits == b.m_bits; }
    friend constexpr bool operator!=(TWochentage a, TWochentage b) { return a.m_bits != b.m_bits; }

private:
    quint8 m_bits = 0;
};

// One alarm. The field names are those of the records ("Item0_Time", "Item0_Kind" …).
struct TJvAlarmItem
{
    QString Name; // label only; the alarm dialog writes "alarm", a snooze has none
    double Time = 0; // next due time, days since 1899-12-30
    TAlarmTriggerKind Kind = TAlarmTriggerKind::tkOneShot;
    double CustomRepeat = 0; // tkCustom: the interval in days (90 minutes = 0.0625)
    QString CustomUnit; // tkCustom: "Minuten", "Stunden", "Tage", "Wochen" or "Jahre" (display)
    qint32 CustomValue = 0; // tkCustom: the count of CustomUnit (display, snooze bound)
    TWochentage Wochentage; // the days on which the item may fire
};

// Wall milliseconds: milliseconds since 1899-12-30 00:00 local wall-clock time.
constexpr qint64 MsPerSecond = 1000;
constexpr qint64 MsPerMinute = 60 * MsPerSecond;
constexpr qint64 MsPerHour = 60 * MsPerMinute;
constexpr qint64 MsPerDay = 24 * MsPerHour;
// 10000-01-01 00:00: the first wall millisecond that is no longer a usable time.
constexpr qint64 EndOfUsableDays = 2958466;
constexpr qint64 EndOfUsableTime = EndOfUsableDays * MsPerDay;

// The double of the records as wall milliseconds (rounded to the nearest one); nothing when the
// value is not a usable time.
std::optional<qint64> wallMsFromDayCount(double days);
double dayCountFromWallMs(qint64 ms);
bool isUsableAlarmTime(double days);
// Local date and time fields, whatever the time zone says about them.
qint64 wallMsFromDateTime(const QDateTime &dateTime);
QDateTime dateTimeFromWallMs(qint64 ms);

// ISO weekday (1 Monday … 7 Sunday) of the day a usable wall millisecond falls on.
int isoWeekdayOfWallMs(qint64 ms);
// True when the weekday of the item's Time is not in its Wochentage (an unusable Time counts as
// excluded).
bool weekdayExcluded(const TJvAlarmItem &item);

// A usable Time and a kind of the enumeration: only such items are ever due.
bool isUsableAlarmItem(const TJvAlarmItem &item);
