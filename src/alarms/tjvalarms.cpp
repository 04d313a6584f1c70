/*
 * Schedules alarm items and fires them. AlarmTicks runs one QTimer while at least one holder holds
 * it, and each TJvAlarms holds it only while it is active and has items. On each tick
 * checkDueAlarms evaluates at most once per second of monotonic time: it emits alarm for each due
 * item, then moves the item to its next time or removes it. Each move is recorded in m_moves, so
 * that an item moved forward can be brought back if the wall clock is later set back. Times come
 * from an AlarmClock, and system() supplies the real clock.
 */
#include "alarms/tjvalarms.h"

#include "alarms/alarmrules.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace {

class SystemAlarmClock final : public AlarmClock
{
public:
    // The monotonic time counts from construction of the clock.
    SystemAlarmClock() { m_elapsed.start(); }
    qint64 wallNow() const override { return wallMsFromDateTime(QDateTime::currentDateTime()); }
    qint64 monotonicNow() const override { return m_elapsed.elapsed(); }

private:
    QElapsedTimer m_elapsed;
};

constexpr qint64 EvaluationSpacingMs = 1000;

} // namespace

AlarmClock &AlarmClock::system()
{
    // Built on first call, so monotonicNow counts from that first use.
    static SystemAlarmClock clock;
    return clock;
}

AlarmTicks::AlarmTicks(QObject *parent)
    : QObject(parent)
{ }

AlarmTicks::~AlarmTicks() = default;

void AlarmTicks::hold()
{
    // Only the change from 0 to 1 holder starts the timer, and only the change from 1 to 0 stops
    // it. A release with no holders does nothing.
    if (++m_holders == 1)
        setTicking(true);
}

void AlarmTicks::release()
{
    if (m_holders > 0 && --m_holders == 0)
        setTicking(false);
}

int AlarmTicks::holders() const
{
    return m_holders;
}

void AlarmTicks::setTicking(bool ticking)
{
    // The timer is created on first use and owned by this object.
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(IntervalMs);
        connect(m_timer, &QTimer::timeout, this, &AlarmTicks::tick);
    }
    if (ticking)
        m_timer->start();
    else
        m_timer->stop();
}

// Starting m_lastCheck at now delays the first evaluation by at least a second.
TJvAlarms::TJvAlarms(AlarmClock &clock, AlarmTicks *ticks, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_ticks(ticks)
    , m_lastCheck(clock.monotonicNow())
{ }

TJvAlarms::~TJvAlarms()
{
    if (m_running && m_ticks)
        m_ticks->release();
}

int TJvAlarms::count() const
{
    return int(m_items.size());
}

TJvAlarmItem &TJvAlarms::item(int index)
{
    // at() throws std::out_of_range for an index outside the list.
    return *m_items.at(size_t(index));
}

const TJvAlarmItem &TJvAlarms::item(int index) const
{
    return *m_items.at(size_t(index));
}

TJvAlarmItem &TJvAlarms::add()
{
    // Items are held by pointer, so their addresses survive growth of the vector; the returned
    // reference and the pointers in m_moves and in the check snapshot rely on this.
    m_items.push_back(std::make_unique<TJvAlarmItem>());
    return *m_items.back();
}

void TJvAlarms::add(const TJvAlarmItem &item)
{
    add() = item;
}

void TJvAlarms::clear()
{
    m_items.clear();
    m_moves.clear();
    updateRunning();
}

void TJvAlarms::deleteAlarm(int index)
{
    if (index < 0 || index >= count())
        return;
    // The move record goes before the item, so m_moves never names a destroyed item.
    forgetMove(m_items[size_t(index)].get());
    m_items.erase(m_items.begin() + index);
    updateRunning();
}

bool TJvAlarms::isActive() const
{
    return m_active;
}

void TJvAlarms::setActive(bool active)
{
    m_active = active;
    // Restarts the one-second spacing from the moment of activation.
    m_lastCheck = m_clock.monotonicNow();
    updateRunning();
}

bool TJvAlarms::noOldAlarms() const
{
    return m_noOldAlarms;
}

void TJvAlarms::setNoOldAlarms(bool noOldAlarms)
{
    m_noOldAlarms = noOldAlarms;
}

bool TJvAlarms::noAlarmEvent() const
{
    return m_noAlarmEvent;
}

bool TJvAlarms::isRunning() const
{
    return m_running;
}

void TJvAlarms::updateRunning()
{
    const bool running = m_active && !m_items.empty();
    // Acting only on a change keeps the signal connection and the hold on the ticks paired one to
    // one.
    if (running == m_running)
        return;
    m_running = running;
    if (!m_ticks)
        return;
    if (running) {
        connect(m_ticks, &AlarmTicks::tick, this, &TJvAlarms::checkDueAlarms);
        m_ticks->hold();
    } else {
        disconnect(m_ticks, &AlarmTicks::tick, this, &TJvAlarms::checkDueAlarms);
        m_ticks->release();
    }
}

bool TJvAlarms::holdsItem(const TJvAlarmItem *item) const
{
    return std::any_of(m_items.begin(), m_items.end(), [item](const auto &p) { return p.get() == item; });
}

void TJvAlarms::removeItem(const TJvAlarmItem *item)
{
    const auto it
        = std::find_if(m_items.begin(), m_items.end(), [item](const auto &p) { return p.get() == item; });
    if (it != m_items.end())
        m_items.erase(it);
    forgetMove(item);
    updateRunning();
}

void TJvAlarms::forgetMove(const TJvAlarmItem *item)
{
    m_moves.erase(
        std::remove_if(m_moves.begin(), m_moves.end(), [item](const Move &m) { return m.item == item; }),
        m_moves.end());
}

void TJvAlarms::moveBackAfterClockChange(TJvAlarmItem &item, qint64 now)
{
    // Only an item this scheduler moved, still at that time, with the clock now before the
    // moment of the move: a time the user chose far ahead stays as it is.
    const auto move
        = std::find_if(m_moves.begin(), m_moves.end(), [&item](const Move &m) { return m.item == &item; });
    // Example: an item fired at 08:00 and was moved to 09:00. If the clock is then set back to
    // 07:30, now is before the move's time, so the item is moved back. An item edited since the
    // move (Time differs) is left alone.
    if (move == m_moves.end() || move->time != item.Time || now >= move->at)
        return;
    const std::optional<qint64> earlier = alarmTimeAfterClockBack(item, now);
    if (!earlier)
        return;
    item.Time = dayCountFromWallMs(*earlier);
    m_moves.erase(move);
    Q_EMIT rescheduled(item);
}

void TJvAlarms::checkDueAlarms()
{
    // The alarm handler may run a modal window, whose event loop delivers further ticks; this flag
    // keeps them from starting a nested pass.
    if (m_inCheck)
        return;
    const qint64 monotonic = m_clock.monotonicNow();
    // A monotonic clock never goes back; should a fake one do so, evaluate rather than pause.
    if (monotonic >= m_lastCheck && monotonic - m_lastCheck < EvaluationSpacingMs)
        return;
    m_lastCheck = monotonic;

    // Cleared on every way out, unless the handler deleted the scheduler.
    struct InCheck
    {
        QPointer<TJvAlarms> self;
        explicit InCheck(TJvAlarms *alarms)
            : self(alarms)
        {
            alarms->m_inCheck = true;
        }
        ~InCheck()
        {
            if (self)
                self->m_inCheck = false;
        }
    } inCheck(this);

    const qint64 now = m_clock.wallNow();
    // Every alarm emitted in this pass gets the same trigger time.
    const double triggerTime = dayCountFromWallMs(now);
    // The handler may add items (they wait for the next pass) or, wrongly, remove some: walk a
    // snapshot and check each item is still there.
    std::vector<TJvAlarmItem *> snapshot;
    snapshot.reserve(m_items.size());
    for (const auto &p : m_items)
        snapshot.push_back(p.get());

    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        TJvAlarmItem *item = *it;
        if (!holdsItem(item) || !isUsableAlarmItem(*item))
            continue;
        const qint64 due = *wallMsFromDayCount(item->Time);
        if (due > now) {
            moveBackAfterClockChange(*item, now);
            if (!inCheck.self)
                return;
            continue;
        }
        // Set before the signal, so the handler can read noAlarmEvent(). With "no old alarms" on
        // and the item due at 08:00, a pass at 08:01:00 or later sets it, and one at 08:00:30 does
        // not.
        m_noAlarmEvent = (m_noOldAlarms && now >= due + MsPerMinute) || weekdayExcluded(*item);
        Q_EMIT alarm(*item, triggerTime);
        if (!inCheck.self)
            return;
        // The handler may have removed the item; then it is neither moved nor removed again.
        if (!holdsItem(item))
            continue;
        if (const std::optional<qint64> next = nextAlarmTime(*item, now)) {
            item->Time = dayCountFromWallMs(*next);
            forgetMove(item);
            // One record per item: the earlier record is dropped first, and the new one holds the
            // new time and the moment of the move.
            m_moves.push_back({ item, item->Time, now });
        } else {
            // An item with no next time is removed; removeItem may also stop ticking when this was
            // the last item.
            removeItem(item);
        }
    }
}
