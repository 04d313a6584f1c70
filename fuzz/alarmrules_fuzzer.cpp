// libFuzzer target for the repeat rules: an item made of any bytes (kind, time, interval,
// weekdays) at any moment either ends or moves to a usable time that is not before now, and
// never takes long (libFuzzer reports slow inputs); moved back after the clock went back, it
// lands between now and its own time.
#include "alarms/alarmrules.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

template<typename T> T take(const uint8_t *&data, size_t &size)
{
    T value {};
    const size_t n = size < sizeof(T) ? size : sizeof(T);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TJvAlarmItem item;
    item.Kind = TAlarmTriggerKind(take<int8_t>(data, size) % 16);
    item.Time = take<double>(data, size);
    item.CustomRepeat = take<double>(data, size);
    item.Wochentage = TWochentage(take<uint8_t>(data, size));
    const qint64 now = qint64(take<uint64_t>(data, size) % uint64_t(EndOfUsableTime));

    const std::optional<qint64> next = nextAlarmTime(item, now);
    if (next && (*next < now || *next >= EndOfUsableTime))
        std::abort();
    if (next && !isUsableAlarmItem(item))
        std::abort();

    // Moved back after the clock went back: to a time not before now, earlier than the item's.
    if (const std::optional<qint64> earlier = alarmTimeAfterClockBack(item, now)) {
        const std::optional<qint64> time = wallMsFromDayCount(item.Time);
        if (!time || *earlier < now || *earlier >= *time)
            std::abort();
    }

    THiddenAlarm record;
    record.time = item.Time;
    record.kind = item.Kind;
    record.days = item.Wochentage;
    record.noOldAlarms = take<uint8_t>(data, size) & 1;
    const HiddenAlarmStep step = checkHiddenAlarm(record, item.CustomRepeat, now);
    if (step.action == HiddenAlarmStep::Reschedule) {
        const std::optional<qint64> moved = wallMsFromDayCount(step.newTime);
        if (!moved || *moved < now)
            std::abort();
    }
    return 0;
}
