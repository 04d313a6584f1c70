#pragma once

#include "alarms/alarmsound.h"
#include "alarms/hiddenalarms.h"
#include "alarms/tjvalarms.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

class NoteContext;
class NoteWindows;
class Talarmanzeige;
class TNotiz;

// The alarms of every note, whether it has a window or not. A note that is shown has a
// scheduler here (JvAlarms1), loaded from its record; a hidden note has records in the
// hidden-alarm list, checked by Timer_HiddenAlarms. Windows only show what happens: they come
// and go (hiding destroys them) while the alarms go on.
//
// - loadAll() at start-up: every note's alarm from its record, a pending snooze included.
// - alarmChanged of the window layer: the note's alarm is read again from its record.
// - A firing runs AlarmZeitpunktErreicht: the alarm window of the note, modal, with sound,
//   snooze and the hide button; 100 ms after it the persist step writes the new due times.
//   Alarm windows of several notes may be open at once; each note keeps its own flags.
// - A hidden note whose alarm falls due comes back as a window (ShowHiddenNote) and its
//   scheduler fires it.
class NoteAlarms final : public QObject
{
    Q_OBJECT

public:
    // What the alarms need of the desktop; tests replace each.
    struct Services
    {
        AlarmClock *clock = &AlarmClock::system();
        AlarmSound::Factory makeSound = AlarmSound::systemFactory();
        // The default alarm sound at the moment of a firing (empty: none).
        std::function<QString()> defaultSound;
        std::function<void()> wakeDisplay;
        std::function<void(const QString &title, const QString &text)> notify;
    };

    NoteAlarms(NoteContext &context, NoteWindows &windows, Services services, QObject *parent = nullptr);
    ~NoteAlarms() override;

    // Start-up, after the windows of the shown notes exist: a scheduler for each shown note with
    // an active alarm, records for each hidden one.
    void loadAll();
    // Timer_HiddenAlarms: switched on when the start has finished, off at the exit.
    void setHiddenCheckEnabled(bool on);
    bool hiddenCheckRunning() const;
    // One tick of Timer_HiddenAlarms.
    void Timer_HiddenAlarmsTimer();
    // The exit: nothing fires any more; an alarm window still open is left to close.
    void shutDown();

    // The note's alarm as its record now holds it (after the alarm dialog saved).
    void reschedule(int number);

    // For tests and the benchmark.
    TJvAlarms *scheduler(int number) const;
    const HiddenAlarmList &hiddenAlarms() const { return m_hidden; }
    AlarmTicks &ticks() { return m_ticks; }
    int openAlarmWindows() const { return m_openWindows; }

Q_SIGNALS:
    // An alarm window is about to be shown modally for note number.
    void alarmWindowShown(Talarmanzeige *window, int number);
    // The persist step of note number has written its record.
    void persisted(int number);

private:
    struct NoteAlarm;

    void reload(int number);
    void windowCreated(int number);
    void noteHidden(int number);
    void hiddenNoteShown(int number);
    void windowGone(int number);
    NoteAlarm *noteAlarm(int number) const;
    NoteAlarm &loadScheduler(int number);
    void forget(int number);
    // Takes the note's scheduler out of service and frees it once the stack has unwound.
    void retire(int number);
    // Runs action now, or once the note's alarm window has closed.
    void whenIdle(int number, void (NoteAlarms::*action)(int));
    void toHiddenRecords(int number);
    void AlarmZeitpunktErreicht(int number, TJvAlarmItem &alarm);
    void showAlarmWindow(int number, NoteAlarm &state, TJvAlarmItem &alarm);
    void endOneShot(int number, NoteAlarm &state);
    void Timer1Timer(int number);
    void startPersist(NoteAlarm &state);
    TNotiz *windowFor(int number);
    void holdHiddenCheck();
    void releaseHiddenCheck();
    void updateHiddenTimer();
    QString labelFor(double time) const;

    NoteContext &m_context;
    NoteWindows &m_windows;
    Services m_services;
    AlarmTicks m_ticks;
    std::map<int, std::unique_ptr<NoteAlarm>> m_notes;
    HiddenAlarmList m_hidden;
    QTimer Timer_HiddenAlarms;
    bool m_hiddenCheckOn = false;
    int m_hiddenHoldOffs = 0; // alarm windows open, hidden notes being loaded
    int m_openWindows = 0;
    bool m_shutDown = false;
};
