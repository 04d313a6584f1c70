#pragma once

#include "alarms/alarmitem.h"
#include "alarms/tjvalarms.h"

#include <QDateTime>
#include <QString>

#include <limits>

// A clock the tests set: wall time and monotonic time move only when told.
class FakeAlarmClock final : public AlarmClock
{
public:
    qint64 wall = 0;
    qint64 monotonic = 1'000'000;

    qint64 wallNow() const override { return wall; }
    qint64 monotonicNow() const override { return monotonic; }

    // Both clocks run on by ms.
    void advance(qint64 ms)
    {
        wall += ms;
        monotonic += ms;
    }
    // The wall clock jumps to the given time; the monotonic clock moves on by ms.
    void setWall(qint64 time, qint64 ms = 1000)
    {
        wall = time;
        monotonic += ms;
    }
};

// "2026-03-13 08:00", "2026-03-13 08:00:59" or "2026-03-13 08:00:00.500" as wall milliseconds.
inline qint64 wallMs(const QString &text)
{
    for (const char *format : { "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm" }) {
        const QDateTime dt = QDateTime::fromString(text, QLatin1String(format));
        if (dt.isValid())
            return wallMsFromDateTime(dt);
    }
    return std::numeric_limits<qint64>::min();
}

// A day count from the same texts, or a raw number ("nan", "-5", "1e300") for the rows that
// feed values no date can have.
inline double dayCount(const QString &text)
{
    const qint64 ms = wallMs(text);
    if (ms != std::numeric_limits<qint64>::min())
        return dayCountFromWallMs(ms);
    bool ok = false;
    const double raw = text.toDouble(&ok);
    return ok ? raw : std::numeric_limits<double>::quiet_NaN();
}

inline QString wallText(double days)
{
    const std::optional<qint64> ms = wallMsFromDayCount(days);
    if (!ms)
        return QStringLiteral("unusable");
    return dateTimeFromWallMs(*ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}
