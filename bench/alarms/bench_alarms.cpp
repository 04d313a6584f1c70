// Prints the median and the largest time the scheduler takes to compute the next due time of
// one item, over 10,000 random items of every kind (overdue by up to 120 years, weekday sets
// of one to seven days, custom intervals of whole minutes up to the dialog's limit).
// Target: no item over 1 ms.
#include "alarms/alarmrules.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

TJvAlarmItem randomItem(QRandomGenerator &random, qint64 now)
{
    TJvAlarmItem item;
    item.Kind = TAlarmTriggerKind(random.bounded(AlarmTriggerKindCount));
    // Mostly close to now, some far in the past (a record untouched for decades), some ahead.
    const int spread = random.bounded(10);
    const qint64 span = spread == 0 ? 120 * 365 * MsPerDay : spread < 4 ? 400 * MsPerDay : 3 * MsPerDay;
    item.Time
        = dayCountFromWallMs(qMax<qint64>(0, now - span + qint64(random.bounded(double(span + span / 4)))));
    item.Wochentage = TWochentage(quint8(random.bounded(1, 128)));
    static const int unitMinutes[] = { 1, 60, 1440, 10080, 525600 };
    const int unit = unitMinutes[random.bounded(5)];
    item.CustomValue = random.bounded(1, std::max(2, int(2147483647 / unit / 1000)));
    item.CustomRepeat = double(item.CustomValue) * unit / 1440.0;
    return item;
}

} // namespace

int main()
{
    QRandomGenerator random(20260313);
    const qint64 now = wallMsFromDateTime(QDateTime::currentDateTime());
    constexpr int Items = 10000;
    std::vector<TJvAlarmItem> items;
    items.reserve(Items);
    for (int i = 0; i < Items; ++i)
        items.push_back(randomItem(random, now));
    // The week-and-a-minute interval with one weekday: the longest weekday search there is.
    for (int i = 0; i < 10; ++i) {
        TJvAlarmItem &worst = items[size_t(i)];
        worst.Kind = TAlarmTriggerKind::tkCustom;
        worst.CustomRepeat = 10081.0 / 1440;
        worst.Wochentage = TWochentage(quint8(1u << i % 7));
        worst.Time = dayCountFromWallMs(now - MsPerDay);
    }

    std::vector<qint64> nanoseconds;
    nanoseconds.reserve(Items);
    int ended = 0;
    QElapsedTimer timer;
    for (const TJvAlarmItem &item : items) {
        timer.start();
        const std::optional<qint64> next = nextAlarmTime(item, now);
        nanoseconds.push_back(timer.nsecsElapsed());
        if (!next)
            ++ended;
    }
    std::sort(nanoseconds.begin(), nanoseconds.end());
    std::printf("next due time of %d random items (%d end after their firing)\n", Items, ended);
    std::printf("  median %.2f us, 99th percentile %.2f us, max %.2f us (target: max <= 1000 us)\n",
        nanoseconds[Items / 2] / 1000.0, nanoseconds[Items * 99 / 100] / 1000.0, nanoseconds.back() / 1000.0);
    return nanoseconds.back() <= 1'000'000 ? 0 : 1;
}
