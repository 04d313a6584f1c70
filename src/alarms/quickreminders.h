#pragma once

#include "alarms/quickalarms.h"

#include <QObject>
#include <QTimer>

#include <functional>

class AlarmClock;

// The quick reminders of a run (switched on by "spezialfunktionen.dat" in the program folder):
// the list and its file QuickAlarms.dat, the check once a second, the creation dialog and the
// reminder window. The main form owns it only while the feature is on.
class QuickReminders final : public QObject
{
    Q_OBJECT

public:
    static constexpr int CheckIntervalMs = 1000;

    // path: the data folder's QuickAlarms.dat; clock must outlive this object.
    QuickReminders(const QString &path, AlarmClock &clock, QObject *parent = nullptr);

    // Reads the file and starts the check. A damaged or unreadable file never stops the start:
    // the list starts with what could be read, and an unreadable file is reported through
    // warning() and never overwritten.
    void LoadQuickAlarms();

    // "Quick-Erinnerung erstellen...": the creation dialog, then add().
    void MnQuickErinnerungErstellenClick();
    // Appends a reminder and saves the file; false when the reminder was refused or the file
    // could not be written (the reminder then still comes in this run), with a message.
    bool add(const TQuickAlarm &reminder);

    // The check: every due reminder, the later-created first, is shown in turn (an old one of
    // "Vergangenen Alarm nicht anzeigen" is not), then removed by its identity and the file
    // saved. Reminders added while a window is open wait for the next check. The timer rests
    // while this runs.
    void CheckQuickAlarms();

    QuickAlarmList &list() { return m_list; }
    bool isChecking() const { return m_checking; }

    // How a due reminder is shown; by default the modal reminder window. Tests replace it.
    using ShowFunction = std::function<void(const TQuickAlarm &)>;
    void setShowFunction(ShowFunction show) { m_show = std::move(show); }
    // How a message reaches the user; by default a message box. Tests replace it.
    using MessageFunction = std::function<void(const QString &)>;
    void setMessageFunction(MessageFunction message) { m_message = std::move(message); }

Q_SIGNALS:
    // A window of this feature opens or closes (the program counts its open dialogs).
    void dialogOpened();
    void dialogClosed();

private:
    bool save();

    QString m_path;
    AlarmClock &m_clock;
    QuickAlarmList m_list;
    QTimer m_timer;
    bool m_checking = false;
    ShowFunction m_show;
    MessageFunction m_message;
};
