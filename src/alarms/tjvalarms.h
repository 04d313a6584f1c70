#pragma once

#include "alarms/alarmitem.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QTimer;

// The alarm scheduler of a note: a small list of alarm items (the alarm, plus a pending snooze),
// checked on a periodic tick; it raises alarm() when an item falls due and then moves the item
// on by its repeat rule (alarmrules.h) or removes it. It knows nothing of notes, windows or
// files: the owner sets the items, handles alarm() and writes the items to the record.
//
// Contract:
// - Add or change items first, then setActive(true): the scheduler runs (takes ticks) exactly
//   while it is active and holds at least one item. setActive() also restarts the throttle, so
//   the first evaluation comes a second after it.
// - checkDueAlarms() runs on every tick (every 500 ms) and evaluates at most once a second,
//   measured on the monotonic clock, so setting the wall clock back never pauses alarms, and
//   after a resume from suspend overdue alarms fire at the next tick. Which items are due is
//   decided on wall time.
// - An evaluation walks the items from the last to the first. For each usable item whose Time
//   is not after now it sets noAlarmEvent() (the firing is not to be shown: the weekday of Time
//   is not ticked, or noOldAlarms() is set and the item is a minute or more overdue), emits
//   alarm() once, and then moves the item to nextAlarmTime() or, when there is none (one-shot
//   and the other cases listed there), removes it. However many periods were missed, the item
//   fires once and then lies in the future.
// - The alarm() handler runs before the item moves on. It may change the item (its Time too)
//   and add items (added ones are not evaluated in the same pass). It may open a modal window:
//   while its own evaluation is running this scheduler ignores further ticks (other schedulers
//   on the same ticks go on). Removing items from the handler is a caller error but is safe:
//   a removed item is simply not moved on. Deleting the scheduler from the handler is safe too.
// - When the wall clock goes back after the scheduler moved a repeating item on (a clock that
//   was ahead for a while and was then put right), the item would wait for its Time far ahead:
//   once the clock stands before the moment of that move and the item lies more than one step
//   ahead, it moves back to alarmTimeAfterClockBack() and rescheduled() is emitted. Times set
//   from outside are never moved back.
// - Items with an unusable Time or kind are never due (and never move).
// - Connect to alarm() directly (same thread): the item is passed by reference.

// Wall-clock and monotonic time for the scheduler. Tests pass a fake to run years of calendar in
// milliseconds.
class AlarmClock
{
public:
    virtual ~AlarmClock() = default;
    // Local wall-clock time in wall milliseconds (milliseconds since 1899-12-30 00:00).
    virtual qint64 wallNow() const = 0;
    // Milliseconds on a clock that never goes back.
    virtual qint64 monotonicNow() const = 0;

    // The real clocks (QDateTime::currentDateTime(), QElapsedTimer).
    static AlarmClock &system();
};

// The 500 ms tick of the schedulers. One source may drive any number of schedulers (all notes'
// alarms on one timer); it ticks only while at least one of them is running. The schedulers hold
// a guarded pointer, so the source may go first.
class AlarmTicks : public QObject
{
    Q_OBJECT

public:
    static constexpr int IntervalMs = 500;

    explicit AlarmTicks(QObject *parent = nullptr);
    ~AlarmTicks() override;

    // A running scheduler holds the source; it ticks while anyone holds it.
    void hold();
    void release();
    int holders() const;

Q_SIGNALS:
    void tick();

protected:
    // Starts or stops the underlying timer. The default runs a QTimer of IntervalMs.
    virtual void setTicking(bool ticking);

private:
    int m_holders = 0;
    QTimer *m_timer = nullptr;
};

// The scheduler. Property names follow the note record (JvAlarms1_Active, _NoOldAlarms).
class TJvAlarms final : public QObject
{
    Q_OBJECT

public:
    // clock must outlive the scheduler.
    TJvAlarms(AlarmClock &clock, AlarmTicks *ticks, QObject *parent = nullptr);
    ~TJvAlarms() override;

    // The items (Alarms): read and changed by index; references stay valid while the item
    // exists (adding items does not move the others).
    int count() const;
    TJvAlarmItem &item(int index);
    const TJvAlarmItem &item(int index) const;
    // A new item with the defaults (empty, Time 0, tkOneShot, no weekdays), at the end.
    TJvAlarmItem &add();
    void add(const TJvAlarmItem &item);
    // Removes all items, or one; the scheduler stops when no item is left.
    void clear();
    void deleteAlarm(int index);

    bool isActive() const;
    void setActive(bool active);
    bool noOldAlarms() const;
    void setNoOldAlarms(bool noOldAlarms);
    // Written just before each alarm(): true means this firing is not to be shown.
    bool noAlarmEvent() const;

    // Active and at least one item: the scheduler takes ticks.
    bool isRunning() const;

    // The tick: evaluates when a second has passed on the monotonic clock since the last
    // evaluation (or since setActive()).
    void checkDueAlarms();

Q_SIGNALS:
    // OnAlarm: item fell due; triggerTime is the evaluation's wall time as a day count (not the
    // item's Time).
    void alarm(TJvAlarmItem &item, double triggerTime);
    // An item that had not fallen due moved to an earlier time: the wall clock went back after
    // this scheduler had moved the item on (see alarmTimeAfterClockBack()). The owner writes it.
    void rescheduled(TJvAlarmItem &item);

private:
    void updateRunning();
    void removeItem(const TJvAlarmItem *item);
    bool holdsItem(const TJvAlarmItem *item) const;
    void forgetMove(const TJvAlarmItem *item);
    void moveBackAfterClockChange(TJvAlarmItem &item, qint64 now);

    // The last move of an item after it fired: the Time it got and the wall time it was moved at.
    struct Move
    {
        const TJvAlarmItem *item;
        double time;
        qint64 at;
    };

    AlarmClock &m_clock;
    QPointer<AlarmTicks> m_ticks;
    std::vector<std::unique_ptr<TJvAlarmItem>> m_items;
    std::vector<Move> m_moves;
    bool m_active = false;
    bool m_noOldAlarms = false;
    bool m_noAlarmEvent = false;
    bool m_running = false;
    bool m_inCheck = false;
    qint64 m_lastCheck = 0; // monotonic milliseconds of the last evaluation
};
