#pragma once

#include "alarms/alarmitem.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

// Quick reminders: one-time reminders that belong to no note, kept in the file
// "QuickAlarms.dat" of the data folder.
//
// File format (Windows-1252, every line ending CR LF), for each reminder in list order:
//   --~QuickAlarm--BEGIN~--
//   46094.375            time: day count, general format, up to 15 significant digits
//   False                no-old-alarm: "True"/"False"
//   True                 sound: "True"/"False"
//   whEinmalig           repeat type identifier
//   0                    repeat count
//   1111111              weekdays, Monday first
//   Zahnarzt             title
//   …                    details: one or more lines (empty details: one empty line)
//   --~QuickAlarm--END~--
//   (empty line)
// and after the last reminder "QuickAlarms - ##EOF##" (a file without reminders holds only that
// line). The time is written with "." and read with "." or ",". Booleans read "True"/"False" in
// any case or a number (0 false). Details lines are joined with "\n" in memory.
//
// Reading never fails: the file is untrusted. Lines outside a reminder are skipped, a reminder
// cut off before its title is dropped, one whose END line is missing ends at the next BEGIN line
// or at the end of the file, one whose time is not a usable date is dropped; unreadable booleans,
// counts and types take their initial values. Sizes are bounded (Limits): longer lines are cut,
// further reminders and details lines are dropped. A details line equal to a marker line cannot be
// stored: creation refuses it (detailsProblem()), and the writer adds a blank to such a line
// rather than break the file.

enum class TWiederholungstyp { whEinmalig, whMinuten, whStunden, whTage, whWochen, whMonate, whJahre };
QString repeatTypeName(TWiederholungstyp type);

// One quick reminder.
struct TQuickAlarm
{
    double time = 0; // due time, days since 1899-12-30
    QString title;
    QString details; // lines joined with "\n"
    bool noOldAlarm = false; // not shown when more than a minute overdue
    bool sound = true; // stored only
    TWochentage weekdays = TWochentage::all(); // stored only
    TWiederholungstyp repeatType = TWiederholungstyp::whEinmalig; // only whEinmalig is ever due
    qint32 repeatCount = 0; // stored only
};

namespace QuickAlarms {

inline const QString FileName = QStringLiteral("QuickAlarms.dat");
inline const QString BeginLine = QStringLiteral("--~QuickAlarm--BEGIN~--");
inline const QString EndLine = QStringLiteral("--~QuickAlarm--END~--");
inline const QString EofLine = QStringLiteral("QuickAlarms - ##EOF##");

struct Limits final
{
    qint64 maxFileBytes = 16 << 20; // a larger file is not read (and not overwritten)
    int maxReminders = 10000;
    int maxLineLength = 64 * 1024; // characters; the rest of a longer line is dropped
    int maxDetailsLines = 10000;
};

QByteArray write(const QVector<TQuickAlarm> &reminders);
QVector<TQuickAlarm> read(const QByteArray &bytes, const Limits &limits = Limits());

// Why a reminder cannot be stored as it is (a German message for the creation dialog), or
// nothing when it can: a details line equal to one of the marker lines would end or split the
// reminder when the file is read back.
std::optional<QString> detailsProblem(const QString &details);

} // namespace QuickAlarms

// The list of pending quick reminders and its file. Reminders keep their order of creation;
// each has an id that stays its own while others come and go, so that a reminder shown in a
// modal window is removed by identity, never by a position that a new reminder may have shifted.
class QuickAlarmList final
{
public:
    enum class LoadResult { Loaded, Missing, Unreadable };

    explicit QuickAlarmList(const QString &path, const QuickAlarms::Limits &limits = QuickAlarms::Limits());

    // Reads the file (a missing file is an empty list). An unreadable or too large file gives
    // an empty list, and save() then refuses to write over it, so nothing in it is lost.
    LoadResult load();
    // Replaces the file atomically; false (and the file untouched) on failure.
    bool save();

    // Appends a reminder; its id, or nothing when detailsProblem() refuses it.
    std::optional<quint64> append(const TQuickAlarm &reminder);
    bool remove(quint64 id);
    const TQuickAlarm *find(quint64 id) const;
    int count() const;
    QVector<TQuickAlarm> reminders() const;

    // The check at wall time now: every one-time reminder with now after its time, the
    // later-created first. show is false for an old one that is not to be shown (no-old-alarm
    // and more than a minute overdue). The caller shows each in turn and then removes it by id
    // and saves; reminders added meanwhile are not in this round.
    struct Due
    {
        quint64 id;
        bool show;
    };
    QVector<Due> due(qint64 now) const;

private:
    struct Entry
    {
        quint64 id;
        TQuickAlarm reminder;
    };
    QString m_path;
    QuickAlarms::Limits m_limits;
    QVector<Entry> m_entries;
    quint64 m_nextId = 1;
    bool m_refuseSave = false;
};
