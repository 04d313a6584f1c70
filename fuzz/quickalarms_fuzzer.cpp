// libFuzzer target for QuickAlarms.dat: any bytes read within the limits; what was read writes
// and reads back to the same reminders, and writing that again gives the same bytes.
#include "alarms/quickalarms.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QuickAlarms::Limits limits;
    limits.maxReminders = 100;
    limits.maxDetailsLines = 100;
    const QVector<TQuickAlarm> first = QuickAlarms::read(input, limits);
    check(first.size() <= limits.maxReminders, "more reminders than the limit");
    for (const TQuickAlarm &r : first)
        check(isUsableAlarmTime(r.time), "a reminder without a usable time");

    // Times are written with 15 significant digits, so compare from the second round on.
    const QByteArray written = QuickAlarms::write(first);
    const QVector<TQuickAlarm> second = QuickAlarms::read(written, limits);
    check(second.size() == first.size(), "writing lost or added reminders");
    for (qsizetype i = 0; i < first.size(); ++i) {
        check(second[i].title == first[i].title, "title changed");
        check(second[i].details == first[i].details, "details changed");
        check(second[i].weekdays == first[i].weekdays, "weekdays changed");
        check(second[i].repeatType == first[i].repeatType, "repeat type changed");
    }
    check(QuickAlarms::write(second) == written, "writing what was read back is not stable");
    return 0;
}
