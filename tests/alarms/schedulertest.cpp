/*
 * Checks the alarm scheduler TJvAlarms and the free functions behind it on a FakeAlarmClock that
 * keeps a wall time and a separate monotonic time. Items are added with add(), and setActive(true)
 * starts the scheduler. checkDueAlarms(), or a tick from a shared AlarmTicks, evaluates at most
 * once per monotonic second. Each evaluation fires the alarm signal for due items, then moves each
 * one to its next time or removes it. nextAlarmTime, checkHiddenAlarm and alarmTimeAfterClockBack
 * are compared against table rows, a step-by-step model and the scheduler itself. Times are day
 * counts converted to and from wall milliseconds.
 */
#include "fakealarmclock.h"

#include "alarms/alarmrules.h"
#include "alarms/tjvalarms.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>

// Registers the kind enum with the meta-type system. The tables still store it as int and cast it
// back.
Q_DECLARE_METATYPE(TAlarmTriggerKind)

// Tests the scheduler and its repeat rules on a fake clock.
class SchedulerTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void evaluation_data();
    void evaluation();
    void calendarMonthsKeepTheShortenedDay();
    void oneShotEndsAndStopsTheScheduler();
    void higherIndexFiresFirst();
    void evaluatesAtMostOnceASecondOnTheMonotonicClock();
    void handlerMayReenterAddOrDelete();
    void ticksRunExactlyWhileASchedulerRuns();
    void nextTimeMatchesTheStepByStepRule();
    void hiddenAlarm_data();
    void hiddenAlarm();
    void hiddenRescheduleEqualsOneEvaluation();
    void timeAfterClockBack_data();
    void timeAfterClockBack();
    void clockAYearAheadForAMoment();
};

namespace {

// Turns a seven-character pattern into a weekday bit set. Days("1111100") sets bits 0 to 4, which
// is 31, and all seven ticked is 127, the value the tables use for every day.
constexpr int Days(const char *bits)
{
    // "MDMDFSS" pattern: '1' ticks the day, Monday first.
    int set = 0;
    for (int i = 0; i < 7; ++i)
        set |= bits[i] == '1' ? 1 << i : 0;
    return set;
}

// One item on a scheduler of its own, activated on the fake clock.
struct Fixture
{
    FakeAlarmClock clock;
    TJvAlarms alarms { clock, nullptr };
    // Counts alarm signals. silent and triggerTime keep the values from the last one.
    int events = 0;
    bool silent = false;
    double triggerTime = 0;

    Fixture()
    {
        // Reads noAlarmEvent() while the signal is being emitted. That is when it tells whether
        // this firing is silent.
        QObject::connect(&alarms, &TJvAlarms::alarm, &alarms, [this](TJvAlarmItem &, double trigger) {
            ++events;
            silent = alarms.noAlarmEvent();
            triggerTime = trigger;
        });
    }
    // Moves the fake wall clock to the given text and runs one evaluation.
    void evaluateAt(const QString &now)
    {
        clock.setWall(wallMs(now));
        alarms.checkDueAlarms();
    }
};

} // namespace

void SchedulerTest::evaluation_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("due");
    QTest::addColumn<int>("days");
    QTest::addColumn<double>("customRepeat");
    QTest::addColumn<bool>("noOldAlarms");
    QTest::addColumn<QString>("now");
    QTest::addColumn<int>("events");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("next"); // a time, "removed" or "unchanged"

    using K = TAlarmTriggerKind;
    // 127 ticks all seven days.
    const int all = 127;
    const int workDays = Days("1111100");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Adds one table row per call. The kind travels as int because its column is int.
    auto row = [](const char *name, K kind, const char *due, int days, double custom, bool noOld,
                   const char *now, int events, bool silent, const char *next) {
        QTest::newRow(name) << int(kind) << QString::fromLatin1(due) << days << custom << noOld
                            << QString::fromLatin1(now) << events << silent << QString::fromLatin1(next);
    };

    // The rules at work (2026-03-13 is a Friday).
    row("one-shot overdue fires once", K::tkOneShot, "2026-03-13 08:00", all, 0, false, "2026-03-13 09:00", 1,
        false, "removed");
    // One second before its time nothing fires, and the item keeps its time.
    row("not yet due", K::tkEachDay, "2026-03-13 10:00", all, 0, false, "2026-03-13 09:59:59", 0, false,
        "unchanged");
    row("due this very millisecond", K::tkEachHour, "2026-03-13 10:00", all, 0, false, "2026-03-13 10:00", 1,
        false, "2026-03-13 11:00");
    // Three missed days fire only once, and the next time is the first 08:00 after now.
    row("daily missed for three days", K::tkEachDay, "2026-03-10 08:00", all, 0, false, "2026-03-13 10:00", 1,
        false, "2026-03-14 08:00");
    // Friday's firing skips the unticked Saturday and Sunday.
    row("daily work days, Friday to Monday", K::tkEachDay, "2026-03-13 08:00", workDays, 0, false,
        "2026-03-13 08:00:00.300", 1, false, "2026-03-16 08:00");
    // An item due on an unticked day still fires, but silently, and moves on to Monday.
    row("daily work days due on a Saturday: silent", K::tkEachDay, "2026-03-14 08:00", workDays, 0, false,
        "2026-03-14 08:00:01", 1, true, "2026-03-16 08:00");
    row("hourly catches up", K::tkEachHour, "2026-03-13 08:15", all, 0, false, "2026-03-13 11:40", 1, false,
        "2026-03-13 12:15");
    row("half-hourly catches up", K::tkEach30Minutes, "2026-03-13 08:15", all, 0, false, "2026-03-13 11:40",
        1, false, "2026-03-13 11:45");
    row("every minute into the weekend", K::tkEachMinute, "2026-03-13 23:59", Days("0000011"), 0, false,
        "2026-03-13 23:59:00.500", 1, true, "2026-03-14 00:00");
    row("every minute from an unticked Monday", K::tkEachMinute, "2026-03-09 10:00", Days("0000011"), 0,
        false, "2026-03-09 10:00:30", 1, true, "2026-03-14 00:00");
    // 25.0 / 24 days is 25 hours. From Friday 08:00 the steps land on Saturday 09:00 and Sunday
    // 10:00, both unticked, then on Monday 11:00.
    row("every 25 hours on work days", K::tkCustom, "2026-03-13 08:00", workDays, 25.0 / 24, false,
        "2026-03-13 08:00:01", 1, false, "2026-03-16 11:00");
    // 31 January clamps to the end of February: the 28th in 2026, and the 29th in the leap year
    // 2024 below.
    row("monthly on 31 January", K::tkEachMonth, "2026-01-31 09:00", all, 0, false, "2026-01-31 09:00:01", 1,
        false, "2026-02-28 09:00");
    row("monthly on 31 January of a leap year", K::tkEachMonth, "2024-01-31 09:00", all, 0, false,
        "2024-01-31 09:00:01", 1, false, "2024-02-29 09:00");
    // From October 2025 the monthly steps pass 15 March, still before now on the 20th, and stop at
    // 15 April.
    row("monthly catches up", K::tkEachMonth, "2025-10-15 09:00", all, 0, false, "2026-03-20 09:00", 1, false,
        "2026-04-15 09:00");
    row("monthly skips unticked weekdays", K::tkEachMonth, "2026-02-13 09:00", Days("0000100"), 0, false,
        "2026-02-13 09:00:01", 1, false, "2026-03-13 09:00");
    // Only Friday is ticked. Stepping the 13th month by month, the next 13th that falls on a
    // Friday is in November.
    row("monthly skips a month on an unticked day", K::tkEachMonth, "2026-03-13 09:00", Days("0000100"), 0,
        false, "2026-03-13 09:00:01", 1, false, "2026-11-13 09:00");
    // With noOldAlarms set, 59 seconds late still shows, while a full minute late fires silently.
    row("old alarm 59 s late is shown", K::tkEachDay, "2026-03-13 08:00", all, 0, true, "2026-03-13 08:00:59",
        1, false, "2026-03-14 08:00");
    row("old alarm a minute late is not", K::tkEachDay, "2026-03-13 08:00", all, 0, true, "2026-03-13 08:01",
        1, true, "2026-03-14 08:00");
    // 0.0625 days is 90 minutes: 08:00, 09:30, 11:00, 12:30. The first of these past 12:10 is
    // 12:30.
    row("custom 90 minutes catches up", K::tkCustom, "2026-03-13 08:00", all, 0.0625, false,
        "2026-03-13 12:10", 1, false, "2026-03-13 12:30");
    // A day count of 0 still steps forward, to the first midnight after now.
    row("time 0 of a daily alarm", K::tkEachDay, "0", all, 0, false, "2026-03-13 10:00", 1, false,
        "2026-03-14 00:00");
    row("time 0 of a monthly alarm", K::tkEachMonth, "0", all, 0, false, "2026-03-13 10:00", 1, false,
        "2026-03-28 00:00");

    // Week-multiple steps on an unticked weekday advance by time and never loop
    // (2026-03-16 is a Monday, only Tuesday ticked).
    const int tuesday = Days("0100000");
    // A step of a whole number of weeks keeps the weekday, so skipping unticked days would never
    // end. These items fire silently and move by plain time.
    row("weekly on an unticked weekday", K::tkEachWeek, "2026-03-16 08:00", tuesday, 0, false,
        "2026-03-16 08:00:01", 1, true, "2026-03-23 08:00");
    // From Monday 1 December, seven 14-day steps (98 days) reach Monday 9 March, still before now,
    // so the next time is the 23rd.
    row("14 days on an unticked weekday, months late", K::tkEach14Days, "2025-12-01 08:00", tuesday, 0, false,
        "2026-03-13 10:00", 1, true, "2026-03-23 08:00");
    row("4 weeks on an unticked weekday", K::tk4Weeks, "2026-03-16 08:00", tuesday, 0, false,
        "2026-03-16 08:00:01", 1, true, "2026-04-13 08:00");
    row("custom 2 weeks on an unticked weekday", K::tkCustom, "2026-03-16 08:00", tuesday, 14.0, false,
        "2026-03-16 08:00:01", 1, true, "2026-03-30 08:00");
    // 10081 minutes is a week and a minute, not a whole number of weeks, so weekday skipping
    // applies again. Monday 08:01 a week later is ticked.
    row("custom a week and a minute, Mondays only", K::tkCustom, "2026-03-16 08:00", Days("1000000"),
        10081.0 / 1440, false, "2026-03-16 08:00:01", 1, false, "2026-03-23 08:01");

    // A custom interval that is not positive, not finite or below a minute ends after one firing.
    row("custom interval 0", K::tkCustom, "2026-03-13 08:00", all, 0, false, "2026-03-13 08:00:01", 1, false,
        "removed");
    row("custom interval negative", K::tkCustom, "2026-03-13 08:00", all, -1, false, "2026-03-13 08:00:01", 1,
        false, "removed");
    row("custom interval NaN", K::tkCustom, "2026-03-13 08:00", all, nan, false, "2026-03-13 08:00:01", 1,
        false, "removed");
    row("custom interval infinite", K::tkCustom, "2026-03-13 08:00", all,
        std::numeric_limits<double>::infinity(), false, "2026-03-13 08:00:01", 1, false, "removed");
    // 30.0 / 86400 days is 30 seconds, under a minute, so the item ends like the rows above.
    row("custom interval 30 seconds", K::tkCustom, "2026-03-13 08:00", all, 30.0 / 86400, false,
        "2026-03-13 08:00:01", 1, false, "removed");
    // This stored form of one minute is a hair under 1/1440 day. Rounded to whole milliseconds, as
    // stepByStep does, it is 60000 ms, so it steps to 08:01.
    row("custom interval one minute as stored", K::tkCustom, "2026-03-13 08:00", all, 0.000694444444444444,
        false, "2026-03-13 08:00:00.500", 1, false, "2026-03-13 08:01");

    // An overdue every-second item is caught up instead of firing every second for ever.
    row("every second, a day late", K::tkEachSecond, "2026-03-12 08:00", all, 0, false,
        "2026-03-13 10:00:00.500", 1, false, "2026-03-13 10:00:01");

    // A yearly alarm moves by calendar years.
    row("yearly 1 March 2024", K::tkEachYear, "2024-03-01 09:00", all, 0, false, "2024-03-01 09:00:01", 1,
        false, "2025-03-01 09:00");
    row("yearly 1 March 2023", K::tkEachYear, "2023-03-01 09:00", all, 0, false, "2023-03-01 09:00:01", 1,
        false, "2024-03-01 09:00");
    row("yearly 29 February", K::tkEachYear, "2024-02-29 09:00", all, 0, false, "2024-02-29 09:00:01", 1,
        false, "2025-02-28 09:00");
    // Once clamped to the 28th, the yearly item stays there. 2025, 2026 and 2027 fall on the 28th,
    // and so does 2028 although it is a leap year.
    row("yearly 29 February catches up on 28th", K::tkEachYear, "2024-02-29 09:00", all, 0, false,
        "2027-03-05 09:00", 1, false, "2028-02-28 09:00");

    // Kinds without a next time, empty weekday sets: one firing, then the item ends.
    row("work-day kind fires once", K::tkEachWorkDay, "2026-03-13 08:00", all, 0, false, "2026-03-13 09:00",
        1, false, "removed");
    row("daily with no weekday", K::tkEachDay, "2026-03-13 08:00", 0, 0, false, "2026-03-13 09:00", 1, true,
        "removed");
    row("monthly with no weekday", K::tkEachMonth, "2026-03-13 08:00", 0, 0, false, "2026-03-13 09:00", 1,
        true, "removed");

    // Values no date can have: the item never fires and never moves.
    row("unknown kind", TAlarmTriggerKind(99), "2026-03-13 08:00", all, 0, false, "2026-03-13 09:00", 0,
        false, "unchanged");
    row("negative kind", TAlarmTriggerKind(-1), "2026-03-13 08:00", all, 0, false, "2026-03-13 09:00", 0,
        false, "unchanged");
    row("time NaN", K::tkEachDay, "nan", all, 0, false, "2026-03-13 09:00", 0, false, "unchanged");
    row("time infinite", K::tkEachMinute, "-inf", all, 0, false, "2026-03-13 09:00", 0, false, "unchanged");
    row("time absurdly large", K::tkOneShot, "1e300", all, 0, false, "2026-03-13 09:00", 0, false,
        "unchanged");
    row("time negative", K::tkEachHour, "-5", all, 0, false, "2026-03-13 09:00", 0, false, "unchanged");
    row("time past the year 9999", K::tkEachDay, "2958466.5", all, 0, false, "2026-03-13 09:00", 0, false,
        "unchanged");
    // The first firing happens, then no next time exists within the range, so the item is removed.
    row("next would pass the year 9999", K::tkEachYear, "9999-06-01 09:00", all, 0, false,
        "9999-06-01 09:00:01", 1, false, "removed");
}

void SchedulerTest::evaluation()
{
    QFETCH(int, kind);
    QFETCH(QString, due);
    QFETCH(int, days);
    QFETCH(double, customRepeat);
    QFETCH(bool, noOldAlarms);
    QFETCH(QString, now);
    QFETCH(int, events);
    QFETCH(bool, silent);
    QFETCH(QString, next);

    Fixture f;
    TJvAlarmItem &item = f.alarms.add();
    item.Kind = TAlarmTriggerKind(kind);
    item.Time = dayCount(due);
    item.Wochentage = TWochentage(quint8(days));
    item.CustomRepeat = customRepeat;
    f.alarms.setNoOldAlarms(noOldAlarms);
    f.alarms.setActive(true);
    f.evaluateAt(now);

    QCOMPARE(f.events, events);
    if (events > 0) {
        QCOMPARE(f.silent, silent);
        // The trigger time handed to the handler is now, not the item's due time.
        QCOMPARE(f.triggerTime, dayCountFromWallMs(wallMs(now)));
    }
    if (next == QLatin1String("removed")) {
        QCOMPARE(f.alarms.count(), 0);
        QVERIFY(!f.alarms.isRunning());
    } else {
        QCOMPARE(f.alarms.count(), 1);
        const QString expected
            = next == QLatin1String("unchanged") ? wallText(dayCount(due)) : wallText(dayCount(next));
        QCOMPARE(wallText(f.alarms.item(0).Time), expected);
        if (next == QLatin1String("unchanged") && std::isnan(dayCount(due)))
            QVERIFY(std::isnan(f.alarms.item(0).Time));
    }
    // Caught up: an evaluation a second later at the same wall time fires nothing more.
    f.clock.monotonic += 1000;
    f.alarms.checkDueAlarms();
    QCOMPARE(f.events, events);
}

void SchedulerTest::calendarMonthsKeepTheShortenedDay()
{
    Fixture f;
    TJvAlarmItem &item = f.alarms.add();
    item.Kind = TAlarmTriggerKind::tkEachMonth;
    item.Time = dayCount(QStringLiteral("2026-01-31 09:00"));
    item.Wochentage = TWochentage::all();
    f.alarms.setActive(true);
    QStringList seen;
    // Each pass evaluates exactly at the item's current time, so it fires every round.
    for (int i = 0; i < 3; ++i) {
        f.evaluateAt(wallText(f.alarms.item(0).Time));
        seen.append(wallText(f.alarms.item(0).Time).left(10));
    }
    // 31 January clamps to 28 February, and the later months keep the 28th instead of going back
    // to the 31st.
    QCOMPARE(seen, (QStringList { "2026-02-28", "2026-03-28", "2026-04-28" }));
    QCOMPARE(f.events, 3);
}

void SchedulerTest::oneShotEndsAndStopsTheScheduler()
{
    FakeAlarmClock clock;
    clock.wall = wallMs(QStringLiteral("2026-03-13 10:00"));
    AlarmTicks ticks;
    TJvAlarms alarms(clock, &ticks);
    int events = 0;
    connect(&alarms, &TJvAlarms::alarm, this, [&events] { ++events; });

    TJvAlarmItem &item = alarms.add();
    item.Time = dayCount(QStringLiteral("2026-03-13 09:00"));
    QVERIFY(!alarms.isRunning()); // adding items does not start it
    alarms.setActive(true);
    QVERIFY(alarms.isRunning());
    // A running scheduler holds one reference on the shared tick source.
    QCOMPARE(ticks.holders(), 1);

    alarms.checkDueAlarms(); // the first evaluation comes a second after setActive()
    QCOMPARE(events, 0);
    // After a full monotonic second the shared tick evaluates. With no kind set, the item fires
    // once and is removed.
    clock.advance(1000);
    Q_EMIT ticks.tick();
    QCOMPARE(events, 1);
    QCOMPARE(alarms.count(), 0);
    // With no items left the scheduler stops running but stays active, and it gives back its tick
    // hold.
    QVERIFY(!alarms.isRunning());
    QVERIFY(alarms.isActive());
    QCOMPARE(ticks.holders(), 0);
}

void SchedulerTest::higherIndexFiresFirst()
{
    Fixture f;
    for (const char *name : { "first", "second" }) {
        TJvAlarmItem &item = f.alarms.add();
        item.Name = QLatin1String(name);
        item.Kind = TAlarmTriggerKind::tkEachDay;
        item.Time = dayCount(QStringLiteral("2026-03-13 08:00"));
        item.Wochentage = TWochentage::all();
    }
    QStringList order;
    connect(&f.alarms, &TJvAlarms::alarm, this, [&order](TJvAlarmItem &item) { order.append(item.Name); });
    f.alarms.setActive(true);
    f.evaluateAt(QStringLiteral("2026-03-13 08:00:01"));
    // Items are evaluated from the last index down.
    QCOMPARE(order, (QStringList { "second", "first" }));
}

void SchedulerTest::evaluatesAtMostOnceASecondOnTheMonotonicClock()
{
    Fixture f;
    TJvAlarmItem &item = f.alarms.add();
    item.Kind = TAlarmTriggerKind::tkEachSecond;
    item.Wochentage = TWochentage::all();
    f.clock.wall = wallMs(QStringLiteral("2026-03-13 10:00"));
    item.Time = dayCountFromWallMs(f.clock.wall);
    f.alarms.setActive(true);

    // Ticks every 500 ms for ten seconds: ten evaluations, each firing once.
    for (int i = 0; i < 20; ++i) {
        f.clock.advance(500);
        f.alarms.checkDueAlarms();
    }
    QCOMPARE(f.events, 10);

    // The wall clock goes back an hour (end of daylight saving time): evaluations go on.
    const int before = f.events;
    item.Kind = TAlarmTriggerKind::tkEachMinute;
    f.clock.wall -= MsPerHour;
    // The item is due thirty seconds after the turned-back wall time. The 62 half-second ticks
    // cover 31 seconds, enough for exactly one firing.
    item.Time = dayCountFromWallMs(f.clock.wall + 30 * MsPerSecond);
    for (int i = 0; i < 62; ++i) {
        f.clock.advance(500);
        f.alarms.checkDueAlarms();
    }
    QCOMPARE(f.events, before + 1);

    // Suspended for eight hours: the monotonic clock stood still, the wall clock did not. The
    // overdue alarm fires within the next two ticks.
    item.Kind = TAlarmTriggerKind::tkEachDay;
    // Due an hour after the old wall time, so after the eight-hour jump it is seven hours overdue,
    // while no monotonic time passed.
    item.Time = dayCountFromWallMs(f.clock.wall + MsPerHour);
    f.clock.wall += 8 * MsPerHour;
    for (int i = 0; i < 2; ++i) {
        f.clock.advance(500);
        f.alarms.checkDueAlarms();
    }
    QCOMPARE(f.events, before + 2);
    QVERIFY(f.silent == false);

    // setActive() restarts the second.
    item.Time = dayCountFromWallMs(f.clock.wall);
    // Without the restart, these 900 ms and the next 900 would add up to more than a second.
    f.clock.advance(900);
    f.alarms.setActive(true);
    f.clock.advance(900);
    f.alarms.checkDueAlarms();
    // 900 ms after setActive is still under a second, so nothing fires. The next 100 ms completes
    // it.
    QCOMPARE(f.events, before + 2);
    f.clock.advance(100);
    f.alarms.checkDueAlarms();
    QCOMPARE(f.events, before + 3);
}

void SchedulerTest::handlerMayReenterAddOrDelete()
{
    FakeAlarmClock clock;
    clock.wall = wallMs(QStringLiteral("2026-03-13 10:00"));
    AlarmTicks ticks;
    // Heap-allocated because it is deleted at the end, after its handlers ran.
    auto *first = new TJvAlarms(clock, &ticks);
    TJvAlarms second(clock, &ticks);
    for (TJvAlarms *alarms : { first, &second }) {
        TJvAlarmItem &item = alarms->add();
        item.Kind = TAlarmTriggerKind::tkEachMinute;
        item.Time = dayCountFromWallMs(clock.wall);
        item.Wochentage = TWochentage::all();
        alarms->setActive(true);
    }
    // One second on, so both schedulers evaluate on the next tick.
    clock.advance(1000);

    // The first handler opens a "modal window": its loop ticks again a few seconds later. The
    // first scheduler ignores that tick, the second evaluates inside it. The handler adds a
    // snooze, which waits for the next pass.
    int firstEvents = 0;
    int secondEvents = 0;
    connect(&second, &TJvAlarms::alarm, this, [&secondEvents] { ++secondEvents; });
    connect(first, &TJvAlarms::alarm, this, [&](TJvAlarmItem &) {
        ++firstEvents;
        clock.advance(3000);
        Q_EMIT ticks.tick();
        TJvAlarmItem &snooze = first->add();
        // The snooze is already a minute overdue, yet it is not fired in this pass.
        snooze.Time = dayCountFromWallMs(clock.wall - MsPerMinute);
    });
    Q_EMIT ticks.tick();
    QCOMPARE(firstEvents, 1);
    QCOMPARE(secondEvents, 1);
    QCOMPARE(first->count(), 2);
    // The repeating item moved one minute on, and the count of 2 shows the snooze was kept.
    QCOMPARE(wallText(first->item(0).Time), QStringLiteral("2026-03-13 10:01:00.000"));

    // A handler that wrongly removes the items, then one that deletes the scheduler itself.
    disconnect(first, &TJvAlarms::alarm, this, nullptr);
    // The evaluation has to cope with the list being emptied under it. Afterwards the list is
    // empty.
    connect(first, &TJvAlarms::alarm, this, [&] { first->clear(); });
    clock.advance(1000);
    first->checkDueAlarms();
    QCOMPARE(first->count(), 0);

    second.item(0).Time = dayCountFromWallMs(clock.wall);
    disconnect(&second, &TJvAlarms::alarm, this, nullptr);
    TJvAlarms *doomed = &second;
    auto *third = new TJvAlarms(clock, &ticks);
    // third gets a copy of second's item, due now, and shares the tick source with second.
    third->add(second.item(0));
    third->setActive(true);
    int thirdEvents = 0;
    // Deletes the scheduler from inside its own alarm signal. The tick that second also receives
    // still has to complete.
    connect(third, &TJvAlarms::alarm, this, [&] {
        ++thirdEvents;
        delete third;
    });
    clock.advance(1000);
    Q_EMIT ticks.tick();
    QCOMPARE(thirdEvents, 1);
    Q_UNUSED(doomed)
    delete first;
}

void SchedulerTest::ticksRunExactlyWhileASchedulerRuns()
{
    FakeAlarmClock clock;
    // Heap-allocated so it can be deleted while b still refers to it.
    auto *ticks = new AlarmTicks;
    TJvAlarms a(clock, ticks);
    TJvAlarms b(clock, ticks);
    a.add();
    a.setActive(true);
    b.setActive(true); // no item: not running
    // holders() counts running schedulers: only a here, since b has no item.
    QCOMPARE(ticks->holders(), 1);
    b.add();
    QCOMPARE(ticks->holders(), 1); // adding does not start it
    b.setActive(true);
    QCOMPARE(ticks->holders(), 2);
    // Deleting a's only item stops it and releases its hold.
    a.deleteAlarm(0);
    QVERIFY(!a.isRunning());
    QCOMPARE(ticks->holders(), 1);
    b.setActive(false);
    QCOMPARE(ticks->holders(), 0);
    b.setActive(true);
    delete ticks; // the source may go first
    b.setActive(false);
    QVERIFY(!b.isRunning());
}

namespace {

// The repeat rule step by step, as a person would apply it: one step, skip unticked days,
// then on while before now or unticked. Calendar steps through QDate.
std::optional<qint64> stepByStep(const TJvAlarmItem &item, qint64 now)
{
    // randomItem only makes times that convert, so the optional is dereferenced directly.
    qint64 t = *wallMsFromDayCount(item.Time);
    auto excluded
        = [&](qint64 time) { return !item.Wochentage.containsIsoWeekday(isoWeekdayOfWallMs(time)); };
    std::function<qint64(qint64)> step;
    bool skipsWeekdays = true;
    qint64 fixed = 0;
    // Fixed steps are in milliseconds. Custom repeats are in days, rounded to whole milliseconds,
    // so 0.125 days becomes 10800000 ms.
    switch (item.Kind) {
    case TAlarmTriggerKind::tkEachSecond:
        fixed = MsPerSecond;
        break;
    case TAlarmTriggerKind::tkEachMinute:
        fixed = MsPerMinute;
        break;
    case TAlarmTriggerKind::tkEach30Minutes:
        fixed = 30 * MsPerMinute;
        break;
    case TAlarmTriggerKind::tkEachHour:
        fixed = MsPerHour;
        break;
    case TAlarmTriggerKind::tkEachDay:
        fixed = MsPerDay;
        break;
    case TAlarmTriggerKind::tkEachWeek:
        fixed = 7 * MsPerDay;
        break;
    case TAlarmTriggerKind::tkEach14Days:
        fixed = 14 * MsPerDay;
        break;
    case TAlarmTriggerKind::tk4Weeks:
        fixed = 28 * MsPerDay;
        break;
    case TAlarmTriggerKind::tkCustom:
        fixed = std::llround(item.CustomRepeat * MsPerDay);
        break;
    case TAlarmTriggerKind::tkEachMonth:
    case TAlarmTriggerKind::tkEachYear: {
        const int months = item.Kind == TAlarmTriggerKind::tkEachMonth ? 1 : 12;
        step = [months](qint64 time) {
            // QDate::addMonths clamps to the month's end; the next step starts from there.
            const QDateTime dt = dateTimeFromWallMs(time);
            return wallMsFromDateTime(QDateTime(dt.date().addMonths(months), dt.time()));
        };
        break;
    }
    // Kinds with no repeat rule here, one-shot among them, have no next time.
    default:
        return std::nullopt;
    }
    if (fixed) {
        // A step of a whole number of weeks always lands on the same weekday, so such kinds never
        // skip. Daily, hourly and other fixed steps do skip.
        skipsWeekdays = fixed % (7 * MsPerDay) != 0;
        step = [fixed](qint64 time) { return time + fixed; };
    }
    // No day could ever be ticked, so there is no next time.
    if (skipsWeekdays && item.Wochentage.isEmpty())
        return std::nullopt;
    auto blocked = [&](qint64 time) { return skipsWeekdays && excluded(time); };
    // Always takes at least one step, even if the stored time is already after now.
    t = step(t);
    // For fixed steps, first leave any unticked days. The million-step cap only bounds the loop.
    for (int i = 0; fixed && i < 1000000 && blocked(t); ++i)
        t = step(t);
    // Then keeps stepping while still before now or on an unticked day. Example: daily at 08:00 on
    // Friday with work days and now Friday 10:00; one step gives Saturday, which is skipped to
    // Monday 08:00, after now.
    for (int i = 0; i < 1000000 && (now > t || blocked(t)); ++i)
        t = step(t);
    return t;
}

TJvAlarmItem randomItem(QRandomGenerator &random, qint64 now)
{
    static const TAlarmTriggerKind kinds[]
        = { TAlarmTriggerKind::tkEachSecond, TAlarmTriggerKind::tkEachMinute,
              TAlarmTriggerKind::tkEach30Minutes, TAlarmTriggerKind::tkEachHour, TAlarmTriggerKind::tkEachDay,
              TAlarmTriggerKind::tkEachWeek, TAlarmTriggerKind::tkEach14Days, TAlarmTriggerKind::tk4Weeks,
              TAlarmTriggerKind::tkEachMonth, TAlarmTriggerKind::tkEachYear, TAlarmTriggerKind::tkCustom };
    TJvAlarmItem item;
    item.Kind = kinds[random.bounded(int(std::size(kinds)))];
    // Around now; every-second items only a little overdue, so that stepping stays quick.
    const qint64 span = item.Kind == TAlarmTriggerKind::tkEachSecond ? 2 * MsPerDay : 400 * MsPerDay;
    // The time lies between span before now and a day after now, truncated to whole seconds.
    item.Time
        = dayCountFromWallMs(now - span + qint64(random.bounded(double(span + MsPerDay))) / 1000 * 1000);
    // A value from 1 to 127, so the weekday set is never empty.
    item.Wochentage = TWochentage(quint8(1 + random.bounded(127)));
    static const int unitMinutes[] = { 1, 60, 1440, 10080 };
    // 1 to 100 minutes, hours, days or weeks, expressed in days. For example, 3 hours gives 3 * 60
    // / 1440 = 0.125.
    item.CustomRepeat = double(1 + random.bounded(100)) * unitMinutes[random.bounded(4)] / 1440.0;
    return item;
}

} // namespace

void SchedulerTest::nextTimeMatchesTheStepByStepRule()
{
    // A fixed seed makes every run draw the same 3000 items, so a failure repeats.
    QRandomGenerator random(20260313);
    const qint64 now = wallMs(QStringLiteral("2026-03-13 10:17:23.250"));
    for (int i = 0; i < 3000; ++i) {
        const TJvAlarmItem item = randomItem(random, now);
        const std::optional<qint64> expected = stepByStep(item, now);
        const std::optional<qint64> actual = nextAlarmTime(item, now);
        if (actual != expected) {
            // Prints the item before the comparison fails, since QCOMPARE shows only the two
            // times.
            qWarning() << alarmKindName(item.Kind) << wallText(item.Time) << item.Wochentage.bits()
                       << item.CustomRepeat;
        }
        QCOMPARE(actual.has_value(), expected.has_value());
        if (actual)
            QCOMPARE(wallText(dayCountFromWallMs(*actual)), wallText(dayCountFromWallMs(*expected)));
    }
}

void SchedulerTest::hiddenAlarm_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("noOldAlarms");
    QTest::addColumn<QString>("now");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("newTime");

    using K = TAlarmTriggerKind;
    using H = HiddenAlarmStep;
    const int workDays = Days("1111100");
    auto row = [](const char *name, K kind, const char *time, int days, bool noOld, const char *now,
                   H::Action action, const char *newTime) {
        QTest::newRow(name) << int(kind) << QString::fromLatin1(time) << days << noOld
                            << QString::fromLatin1(now) << int(action) << QString::fromLatin1(newTime);
    };
    // A record whose time equals now is reported NotDue, whereas the scheduler fires an item due
    // this very millisecond.
    row("not due yet", K::tkEachDay, "2026-03-13 08:00", 127, false, "2026-03-13 08:00", H::NotDue, "");
    row("one-shot comes back", K::tkOneShot, "2026-03-13 08:00", 127, false, "2026-03-13 09:00", H::Show, "");
    // A firing the note's scheduler would not show never brings the note back.
    row("old one-shot ends unseen", K::tkOneShot, "2026-03-13 08:00", 127, true, "2026-03-13 08:01", H::Drop,
        "");
    row("one-shot on an unticked day ends unseen", K::tkOneShot, "2026-03-14 08:00", workDays, false,
        "2026-03-14 09:00", H::Drop, "");
    row("old alarm 59 s late comes back", K::tkEachDay, "2026-03-13 08:00", 127, true, "2026-03-13 08:00:59",
        H::Show, "");
    // Due on a ticked Friday and half a second late: shown.
    row("daily due comes back", K::tkEachDay, "2026-03-13 08:00", workDays, false, "2026-03-13 08:00:00.500",
        H::Show, "");
    // Set for a Saturday by hand, checked on that Saturday: moved to Monday unseen.
    row("work days, set for a Saturday", K::tkEachDay, "2026-03-14 08:00", workDays, false,
        "2026-03-14 08:00:00.500", H::Reschedule, "2026-03-16 08:00");
    // Off from Thursday evening to Friday 10:00, old alarms not shown.
    row("old alarm after a night off", K::tkEachDay, "2026-03-12 08:00", workDays, true, "2026-03-13 10:00",
        H::Reschedule, "2026-03-16 08:00");
    // Its time falls on an unticked day while today is ticked: moved on, never a silent comeback.
    row("time on an unticked day", K::tkEachDay, "2026-03-15 08:00", workDays, false, "2026-03-16 07:00",
        H::Reschedule, "2026-03-16 08:00");
    // Hourly from Sunday 23:30: the steps through Monday are still before now until 07:30, the
    // first hour mark after 07:10.
    row("hourly on an unticked day", K::tkEachHour, "2026-03-15 23:30", workDays, false, "2026-03-16 07:10",
        H::Reschedule, "2026-03-16 07:30");
    // Moves that cannot pass now drop the record instead of repeating every 500 ms.
    row("work-day kind on an unticked day", K::tkEachWorkDay, "2026-03-14 08:00", workDays, false,
        "2026-03-14 09:00", H::Drop, "");
    row("empty weekday set", K::tkEachDay, "2026-03-13 08:00", 0, false, "2026-03-13 09:00", H::Drop, "");
    row("unknown kind", K(42), "2026-03-13 08:00", 127, false, "2026-03-13 09:00", H::Drop, "");
    row("time not a number", K::tkEachDay, "nan", 127, false, "2026-03-13 09:00", H::Drop, "");
    row("absurd time", K::tkOneShot, "1e18", 127, false, "2026-03-13 09:00", H::Drop, "");
}

void SchedulerTest::hiddenAlarm()
{
    QFETCH(int, kind);
    QFETCH(QString, time);
    QFETCH(int, days);
    QFETCH(bool, noOldAlarms);
    QFETCH(QString, now);
    QFETCH(int, action);
    QFETCH(QString, newTime);

    THiddenAlarm record;
    record.time = dayCount(time);
    record.name = QStringLiteral("Notiz7");
    record.kind = TAlarmTriggerKind(kind);
    record.days = TWochentage(quint8(days));
    record.noOldAlarms = noOldAlarms;
    // 1.0 is passed as the custom interval in days, the same argument
    // hiddenRescheduleEqualsOneEvaluation fills from item.CustomRepeat.
    const HiddenAlarmStep step = checkHiddenAlarm(record, 1.0, wallMs(now));
    QCOMPARE(int(step.action), action);
    if (step.action == HiddenAlarmStep::Reschedule) {
        QCOMPARE(wallText(step.newTime), wallText(dayCount(newTime)));
        // A rescheduled record never lands before now.
        QVERIFY(wallMsFromDayCount(step.newTime) >= wallMs(now));
    }
}

void SchedulerTest::hiddenRescheduleEqualsOneEvaluation()
{
    QRandomGenerator random(4711);
    FakeAlarmClock clock;
    clock.wall = wallMs(QStringLiteral("2026-03-13 10:17:23"));
    for (int i = 0; i < 500; ++i) {
        const TJvAlarmItem item = randomItem(random, clock.wall);
        THiddenAlarm record;
        record.time = item.Time;
        record.kind = item.Kind;
        record.days = item.Wochentage;
        record.noOldAlarms = true;
        const HiddenAlarmStep step = checkHiddenAlarm(record, item.CustomRepeat, clock.wall);

        TJvAlarms alarms(clock, nullptr);
        alarms.add(item);
        alarms.setActive(true);
        // One second of monotonic time, so the fresh scheduler evaluates once.
        clock.monotonic += 1000;
        alarms.checkDueAlarms();
        // Only Reschedule and NotDue are compared. Show and Drop have no new time to check
        // against.
        if (step.action == HiddenAlarmStep::Reschedule)
            QCOMPARE(wallText(alarms.item(0).Time), wallText(step.newTime));
        else if (step.action == HiddenAlarmStep::NotDue)
            QCOMPARE(alarms.item(0).Time, item.Time);
    }
}

void SchedulerTest::timeAfterClockBack_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("days");
    QTest::addColumn<double>("customRepeat");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("expected"); // empty: stays

    using K = TAlarmTriggerKind;
    const int all = 127;
    auto row = [](const char *name, K kind, const char *time, int days, double custom, const char *now,
                   const char *expected) {
        QTest::newRow(name) << int(kind) << QString::fromLatin1(time) << days << custom
                            << QString::fromLatin1(now) << QString::fromLatin1(expected);
    };
    // 2026-03-13 is a Friday.
    row("daily a year ahead, before today's time", K::tkEachDay, "2027-03-14 08:00", all, 0,
        "2026-03-13 07:30", "2026-03-13 08:00");
    row("daily a year ahead, after today's time", K::tkEachDay, "2027-03-14 08:00", all, 0,
        "2026-03-13 09:00", "2026-03-14 08:00");
    row("daily on work days a year ahead", K::tkEachDay, "2027-03-15 08:00", Days("1111100"), 0,
        "2026-03-13 09:00", "2026-03-16 08:00");
    row("hourly a day ahead", K::tkEachHour, "2026-03-14 10:15", all, 0, "2026-03-13 09:00",
        "2026-03-13 09:15");
    row("custom 90 minutes a week ahead", K::tkCustom, "2026-03-20 08:00", all, 0.0625, "2026-03-13 09:10",
        "2026-03-13 09:30");
    // 2027-03-12 is a Friday. Now is Friday 09:00, after 08:00, so the result is the next Friday,
    // the 20th.
    row("weekly a year ahead keeps its weekday", K::tkEachWeek, "2027-03-12 08:00", all, 0,
        "2026-03-13 09:00", "2026-03-20 08:00");
    row("monthly on the 31st a year ahead", K::tkEachMonth, "2027-03-31 08:00", all, 0, "2026-03-13 09:00",
        "2026-03-31 08:00");
    // From 1 April the next 31st clamps to 30 April.
    row("monthly on the 31st, next in a short month", K::tkEachMonth, "2027-05-31 08:00", all, 0,
        "2026-04-01 09:00", "2026-04-30 08:00");
    row("yearly three years ahead", K::tkEachYear, "2029-06-01 08:00", all, 0, "2026-03-13 09:00",
        "2026-06-01 08:00");
    // Within one step (and the hour the clock goes back for daylight saving time): stays.
    row("daily 24.5 hours ahead", K::tkEachDay, "2026-03-14 02:30", all, 0, "2026-03-13 02:00", "");
    row("daily on work days over the weekend", K::tkEachDay, "2026-03-16 08:00", Days("1111100"), 0,
        "2026-03-13 09:00", "");
    row("monthly a month ahead", K::tkEachMonth, "2026-04-13 08:00", all, 0, "2026-03-13 09:00", "");
    // One-shot items and items with no weekday have no step to bring them back, so they stay.
    row("one-shot a year ahead", K::tkOneShot, "2027-03-13 08:00", all, 0, "2026-03-13 09:00", "");
    row("daily with no weekday", K::tkEachDay, "2027-03-13 08:00", 0, 0, "2026-03-13 09:00", "");
    row("time not usable", K::tkEachDay, "nan", all, 0, "2026-03-13 09:00", "");
}

void SchedulerTest::timeAfterClockBack()
{
    QFETCH(int, kind);
    QFETCH(QString, time);
    QFETCH(int, days);
    QFETCH(double, customRepeat);
    QFETCH(QString, now);
    QFETCH(QString, expected);
    TJvAlarmItem item;
    item.Kind = TAlarmTriggerKind(kind);
    item.Time = dayCount(time);
    item.Wochentage = TWochentage(quint8(days));
    item.CustomRepeat = customRepeat;
    // An empty result means the stored time stays.
    const std::optional<qint64> earlier = alarmTimeAfterClockBack(item, wallMs(now));
    QCOMPARE(earlier.has_value(), !expected.isEmpty());
    if (earlier)
        QCOMPARE(wallText(dayCountFromWallMs(*earlier)), wallText(dayCount(expected)));
}

void SchedulerTest::clockAYearAheadForAMoment()
{
    Fixture f;
    int rescheduled = 0;
    // Counts the moves back made after a clock correction.
    QObject::connect(&f.alarms, &TJvAlarms::rescheduled, &f.alarms, [&](TJvAlarmItem &) { ++rescheduled; });
    TJvAlarmItem &daily = f.alarms.add();
    daily.Kind = TAlarmTriggerKind::tkEachDay;
    daily.Time = dayCount(QStringLiteral("2026-03-13 08:00"));
    daily.Wochentage = TWochentage::all();
    // Chosen by the user to begin in two years: never moved back.
    TJvAlarmItem &later = f.alarms.add();
    later.Kind = TAlarmTriggerKind::tkEachDay;
    later.Time = dayCount(QStringLiteral("2028-06-01 09:00"));
    later.Wochentage = TWochentage::all();
    f.alarms.setActive(true);

    f.evaluateAt(QStringLiteral("2026-03-13 07:00"));
    QCOMPARE(f.events, 0);
    // The clock is a year ahead for a moment: the alarm fires once and moves on from there.
    f.evaluateAt(QStringLiteral("2027-03-13 07:00:05"));
    QCOMPARE(f.events, 1);
    QCOMPARE(wallText(daily.Time), wallText(dayCount(QStringLiteral("2027-03-13 08:00"))));
    // Put right, the clock stands before the moment of that move: the alarm comes back to its
    // next time from now, not a year later.
    f.evaluateAt(QStringLiteral("2026-03-13 07:00:10"));
    // Exactly one move back, made for the daily item.
    QCOMPARE(rescheduled, 1);
    QCOMPARE(wallText(daily.Time), wallText(dayCount(QStringLiteral("2026-03-13 08:00"))));
    QCOMPARE(wallText(later.Time), wallText(dayCount(QStringLiteral("2028-06-01 09:00"))));
    // The daily item fires again at its real time and moves to the next day.
    f.evaluateAt(QStringLiteral("2026-03-13 08:00"));
    QCOMPARE(f.events, 2);
    QCOMPARE(wallText(daily.Time), wallText(dayCount(QStringLiteral("2026-03-14 08:00"))));
    f.evaluateAt(QStringLiteral("2026-03-13 09:00"));
    // No further move back happens once the clock is right.
    QCOMPARE(rescheduled, 1);
}

QTEST_GUILESS_MAIN(SchedulerTest)
#include "schedulertest.moc"
