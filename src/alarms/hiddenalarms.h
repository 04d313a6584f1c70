#pragma once

#include "alarms/alarmrules.h"

#include <QLocale>
#include <QString>
#include <QVector>

class IniImage;

// The pending alarms of hidden notes (notes without a window): one THiddenAlarm record per
// alarm and pending snooze, checked by the owner's 500 ms timer (Timer_HiddenAlarms). The list
// decides and updates the note records in the image; the owner shows notes and flushes.
//
// Contract of check(), one timer tick:
// - walks the records from the last to the first and handles the first one that is due, at
//   most one per tick (two notes due together come up half a second apart, the later-added
//   first);
// - a record whose note section no longer exists is removed, nothing else happens;
// - Show: all records of that note are removed; the owner loads the note into a window
//   (ShowHiddenNote), whose own scheduler then fires the alarm;
// - Reschedule: the record moves on; Item0_Time and LbAlarmZeitAnzeige_Caption of the note are
//   written into the image; the owner flushes;
// - Drop: the record is removed; when it was the note's last record, the note's alarm is
//   switched off in the image (writeAlarmEnded()); the owner flushes.
class HiddenAlarmList final
{
public:
    struct Result
    {
        HiddenAlarmStep::Action action = HiddenAlarmStep::NotDue;
        QString note; // the section of the note handled
    };

    void add(const THiddenAlarm &record);
    // The records of a hidden note at start-up (readHiddenAlarms()).
    void addNote(const IniImage &image, const QString &noteSection);
    // Removes every record of the note (its alarm shows, it is loaded, it is deleted).
    int removeNote(const QString &noteSection);
    const QVector<THiddenAlarm> &records() const;

    Result check(IniImage &image, qint64 now, const QLocale &locale = QLocale());

private:
    bool hasNote(const QString &noteSection) const;

    QVector<THiddenAlarm> m_records;
};
