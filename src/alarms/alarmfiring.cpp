/*
 * Turns a firing item and plain sizes, times and paths into the alarm window's choices, so none of
 * it needs a window; each function is independent and keeps no state.
 */
#include "alarms/alarmfiring.h"

#include <QFileInfo>
#include <QtGlobal>

SnoozeChoice snoozeChoice(const TJvAlarmItem &firing)
{
    SnoozeChoice choice;
    choice.offered = firing.Kind != TAlarmTriggerKind::tkEachMinute;
    if (firing.Kind == TAlarmTriggerKind::tkCustom && firing.CustomUnit == QLatin1String("Minuten")
        && firing.CustomValue > 1) {
        // Only intervals below 6 minutes lower the start: 2 gives max(1, 0) = 1, while 10 keeps
        // the default 5.
        if (firing.CustomValue < 6)
            choice.initial = qMax(1, firing.CustomValue - 2);
        choice.maximum = firing.CustomValue - 1;
    }
    return choice;
}

AlarmWindowButtons alarmWindowButtons(
    TAlarmTriggerKind firing, int itemCount, TAlarmTriggerKind firstKind, bool wasVisible)
{
    AlarmWindowButtons buttons;
    if (firing == TAlarmTriggerKind::tkOneShot) {
        buttons.oneShot = true;
    } else {
        buttons.hideButtonShown = true;
        buttons.hideIsDefault = !wasVisible;
    }
    // The snooze of a repeating alarm is firing: the note may go back into hiding as well.
    if (itemCount == 2 && firstKind != TAlarmTriggerKind::tkOneShot)
        buttons.hideButtonShown = true;
    return buttons;
}

qint64 snoozeTime(qint64 now, int minutes)
{
    // Subtracting the remainder cuts to the minute: now 90,500 with 5 minutes gives 60,000 +
    // 300,000 = 360,000.
    return now - now % MsPerMinute + qint64(minutes) * MsPerMinute;
}

double withoutSeconds(double time)
{
    const std::optional<qint64> ms = wallMsFromDayCount(time);
    if (!ms)
        return time;
    // The remainder within the minute, divided down, is whole seconds only: 12:34:56.789 becomes
    // 12:34:00.789; an unusable time comes back unchanged.
    const qint64 seconds = (*ms % MsPerMinute) / MsPerSecond;
    return dayCountFromWallMs(*ms - seconds * MsPerSecond);
}

QSize alarmWindowSize(const QSize &window, const QSize &note)
{
    QSize size(qMax(window.width(), note.width()), window.height());
    if (note.height() > window.height())
        size.setHeight(note.height() + 120);
    return size;
}

QString alarmSoundFile(bool ownSound, const QString &ownPath, const QString &defaultPath)
{
    const QString path = ownSound ? ownPath : defaultPath;
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}
