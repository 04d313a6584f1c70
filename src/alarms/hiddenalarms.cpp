/*
 * Keeps the pending alarm records of hidden notes in one vector. On each check() it finds the
 * first due record from the back, asks checkHiddenAlarm() for the step to take, and applies that
 * step both to the vector and to the note's section in the image. Records are matched to notes by
 * name without regard to case.
 */
#include "alarms/hiddenalarms.h"

#include "alarms/alarmrecord.h"
#include "store/inimage.h"

#include <algorithm>

void HiddenAlarmList::add(const THiddenAlarm &record)
{
    m_records.append(record);
}

void HiddenAlarmList::addNote(const IniImage &image, const QString &noteSection)
{
    m_records.append(readHiddenAlarms(image, noteSection));
}

int HiddenAlarmList::removeNote(const QString &noteSection)
{
    return int(m_records.removeIf([&noteSection](const THiddenAlarm &r) {
        return r.name.compare(noteSection, Qt::CaseInsensitive) == 0;
    }));
}

const QVector<THiddenAlarm> &HiddenAlarmList::records() const
{
    return m_records;
}

bool HiddenAlarmList::hasNote(const QString &noteSection) const
{
    return std::any_of(m_records.begin(), m_records.end(), [&noteSection](const THiddenAlarm &r) {
        return r.name.compare(noteSection, Qt::CaseInsensitive) == 0;
    });
}

HiddenAlarmList::Result HiddenAlarmList::check(IniImage &image, qint64 now, const QLocale &locale)
{
    for (qsizetype i = m_records.size() - 1; i >= 0; --i) {
        THiddenAlarm &record = m_records[i];
        // Most records are not due: skip them before reading anything from the image.
        if (const std::optional<qint64> due = wallMsFromDayCount(record.time); due && *due >= now)
            continue;
        // A copy: the record may be removed below, and its name is still needed for the result.
        const QString note = record.name;
        const HiddenAlarmStep step = checkHiddenAlarm(record, readCustomRepeat(image, note), now);
        if (step.action == HiddenAlarmStep::NotDue)
            continue;
        if (!image.hasSection(note)) {
            m_records.remove(i);
            return { HiddenAlarmStep::Drop, note };
        }
        switch (step.action) {
        case HiddenAlarmStep::Show:
            removeNote(note);
            break;
        case HiddenAlarmStep::Reschedule:
            record.time = step.newTime;
            writeRescheduledAlarm(image, note, step.newTime, locale);
            break;
        case HiddenAlarmStep::Drop:
            m_records.remove(i);
            // Another record of the same note, such as a pending snooze, keeps the note's alarm
            // on.
            if (!hasNote(note))
                writeAlarmEnded(image, note);
            break;
        case HiddenAlarmStep::NotDue:
            break;
        }
        return { step.action, note };
    }
    return {};
}
