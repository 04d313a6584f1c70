/*
 * Keeps the alarms of notes. A note with a window has its own scheduler in a NoteAlarm; a hidden
 * note without a window has records in the hidden-alarm list, checked every 500 ms. Window signals
 * move a note between the two: hiding turns the scheduler's items into hidden records and retires
 * the scheduler, and showing loads a scheduler again from the note's record in the store. A firing
 * alarm opens a modal alarm window; while it is open, changes to that note's alarm are queued and
 * replayed afterwards. A 100 ms persist step writes the scheduler's times and label back to the
 * store, and retired schedulers are freed only once the current call stack has unwound.
 */
#include "core/notealarms.h"

#include "alarms/alarmfiring.h"
#include "alarms/alarmrecord.h"
#include "alarms/talarmanzeige.h"
#include "core/notewindows.h"
#include "note/notecontext.h"
#include "note/tnotiz.h"
#include "platform/foreground.h"
#include "store/noterecord.h"
#include "store/notestore.h"
#include "store/valueforms.h"

#include <QPointer>

#include <vector>

namespace {

// The delay of each note's single-shot persist timer. Changes within 100 ms are written in one
// step.
constexpr int PersistDelayMs = 100;

bool storedNoOldAlarms(const IniImage &image, const QString &section)
{
    // Only the text TRUE, in any letter case, counts. A missing key or any other text (e.g. 1)
    // gives false.
    return image.value(section, QStringLiteral("JvAlarms1_NoOldAlarms"), QStringLiteral("FALSE")).toUpper()
        == QLatin1String("TRUE");
}

} // namespace

// The alarm of one note with a window, and what its firing carries over to the persist step.
struct NoteAlarms::NoteAlarm
{
    // loadScheduler adds the record's alarm first and a pending snooze second, so the code below
    // takes item 0 as the alarm and item 1 as the snooze.
    std::unique_ptr<TJvAlarms> alarms;
    // Each start restarts the single-shot timer, so one persist step covers several changes made
    // in a row.
    QTimer persist;
    // Set by the handler, read by the persist step of the same note.
    bool updateLabel = false;
    bool hideAfter = false;
    // The handler is running (its alarm window is open): changes wait until it has ended.
    int firing = 0;
    // Actions that arrived while firing > 0. firing is a count because handlers can nest, and the
    // actions are replayed in order once the outermost handler has ended.
    std::vector<void (NoteAlarms::*)(int)> pending;
};

NoteAlarms::NoteAlarms(NoteContext &context, NoteWindows &windows, Services services, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_windows(windows)
    , m_services(std::move(services))
{
    // Repeats every 500 ms, but runs only while updateHiddenTimer allows it.
    Timer_HiddenAlarms.setInterval(500);
    connect(&Timer_HiddenAlarms, &QTimer::timeout, this, &NoteAlarms::Timer_HiddenAlarmsTimer);
    connect(&m_windows, &NoteWindows::noteHidden, this, &NoteAlarms::noteHidden);
    connect(&m_windows, &NoteWindows::hiddenNoteShown, this, &NoteAlarms::hiddenNoteShown);
    connect(&m_windows, &NoteWindows::windowGone, this, &NoteAlarms::windowGone);
    connect(&m_windows, &NoteWindows::alarmChanged, this, &NoteAlarms::reschedule);
    connect(&m_windows, &NoteWindows::windowCreated, this, &NoteAlarms::windowCreated);
}

NoteAlarms::~NoteAlarms() = default;

void NoteAlarms::loadAll()
{
    NoteStore &store = m_context.store();
    for (int number : store.numbers()) {
        // Windows made while the notes were loading may have brought their alarms already.
        if (m_windows.find(number)) {
            if (!noteAlarm(number))
                loadScheduler(number);
        } else if (!store.isVisible(number)) {
            m_hidden.addNote(store.image(), noteSection(number));
        }
    }
}

void NoteAlarms::setHiddenCheckEnabled(bool on)
{
    m_hiddenCheckOn = on;
    updateHiddenTimer();
}

bool NoteAlarms::hiddenCheckRunning() const
{
    return Timer_HiddenAlarms.isActive();
}

void NoteAlarms::shutDown()
{
    m_shutDown = true;
    updateHiddenTimer();
    // Schedulers are only deactivated, not freed. With m_shutDown set, loadScheduler leaves new
    // ones inactive and the hidden check never restarts.
    for (auto &[number, state] : m_notes)
        state->alarms->setActive(false);
}

void NoteAlarms::holdHiddenCheck()
{
    ++m_hiddenHoldOffs;
    updateHiddenTimer();
}

void NoteAlarms::releaseHiddenCheck()
{
    // Floored at zero, so an extra release cannot make a later hold ineffective.
    if (m_hiddenHoldOffs > 0)
        --m_hiddenHoldOffs;
    updateHiddenTimer();
}

void NoteAlarms::updateHiddenTimer()
{
    const bool run = m_hiddenCheckOn && m_hiddenHoldOffs == 0 && !m_shutDown;
    // Started only when not already running, so a call while it runs does not push its next check
    // back. Any hold, a disabled check or shut-down stops it.
    if (run && !Timer_HiddenAlarms.isActive())
        Timer_HiddenAlarms.start();
    else if (!run)
        Timer_HiddenAlarms.stop();
}

QString NoteAlarms::labelFor(double time) const
{
    return alarmLabelText(dateTimeFromDayCount(time));
}

TJvAlarms *NoteAlarms::scheduler(int number) const
{
    NoteAlarm *state = noteAlarm(number);
    return state ? state->alarms.get() : nullptr;
}

NoteAlarms::NoteAlarm *NoteAlarms::noteAlarm(int number) const
{
    const auto it = m_notes.find(number);
    return it == m_notes.end() ? nullptr : it->second.get();
}

// ---- Loading and moving between a window's scheduler and the hidden-alarm list -------------

NoteAlarms::NoteAlarm &NoteAlarms::loadScheduler(int number)
{
    // operator[] creates an empty slot for a new number. The scheduler, its connections and the
    // persist timer are made once per slot and kept across reloads.
    std::unique_ptr<NoteAlarm> &slot = m_notes[number];
    if (!slot) {
        slot = std::make_unique<NoteAlarm>();
        slot->alarms = std::make_unique<TJvAlarms>(*m_services.clock, &m_ticks);
        slot->alarms->setObjectName(QStringLiteral("JvAlarms1"));
        connect(slot->alarms.get(), &TJvAlarms::alarm, this,
            [this, number](TJvAlarmItem &item, double) { AlarmZeitpunktErreicht(number, item); });
        connect(slot->alarms.get(), &TJvAlarms::rescheduled, this, [this, number] {
            if (NoteAlarm *state = noteAlarm(number)) {
                state->updateLabel = true;
                startPersist(*state);
            }
        });
        slot->persist.setSingleShot(true);
        slot->persist.setInterval(PersistDelayMs);
        connect(&slot->persist, &QTimer::timeout, this, [this, number] { Timer1Timer(number); });
    }
    TJvAlarms &alarms = *slot->alarms;
    // Every call rebuilds from the store record. The scheduler is deactivated and emptied first,
    // so no item of an earlier load survives.
    alarms.setActive(false);
    alarms.clear();
    const NoteStore &store = m_context.store();
    const QString section = noteSection(number);
    // A note whose stored alarm is not active keeps an empty, inactive scheduler.
    if (store.isAlarmActive(number)) {
        if (std::optional<TJvAlarmItem> item = readAlarmItem(store.image(), section)) {
            item->Name = QStringLiteral("alarm");
            alarms.add(*item);
        }
        // A pending snooze survives a restart and a hide.
        if (const std::optional<TJvAlarmItem> snooze = readSnoozeItem(store.image(), section))
            alarms.add(*snooze);
        alarms.setNoOldAlarms(storedNoOldAlarms(store.image(), section));
        alarms.setActive(!m_shutDown);
    }
    return *slot;
}

void NoteAlarms::forget(int number)
{
    // forget also drops the note's hidden-alarm records; retire alone keeps them.
    retire(number);
    m_hidden.removeNote(noteSection(number));
}

void NoteAlarms::retire(int number)
{
    const auto it = m_notes.find(number);
    if (it == m_notes.end())
        return;
    // The scheduler or the persist timer may be what called us: both go once the stack has
    // unwound.
    std::shared_ptr<NoteAlarm> retired(std::move(it->second));
    m_notes.erase(it);
    retired->alarms->setActive(false);
    retired->persist.stop();
    // The lambda holds the last shared owner. The NoteAlarm, with its scheduler and timer, is
    // destroyed only when that zero-delay call has run and its functor is dropped.
    QTimer::singleShot(0, this, [retired] {});
}

void NoteAlarms::whenIdle(int number, void (NoteAlarms::*action)(int))
{
    NoteAlarm *state = noteAlarm(number);
    // While a handler of this note has its alarm window open, the action is queued. Otherwise, or
    // for a note with no scheduler, it runs at once.
    if (state && state->firing > 0)
        state->pending.push_back(action);
    else
        (this->*action)(number);
}

void NoteAlarms::reschedule(int number)
{
    whenIdle(number, &NoteAlarms::reload);
}

void NoteAlarms::reload(int number)
{
    NoteStore &store = m_context.store();
    const QString section = noteSection(number);
    if (!store.hasNote(number)) {
        forget(number);
        return;
    }
    // The saver has written the new alarm and dropped a pending snooze.
    if (m_windows.find(number)) {
        // With a window, the scheduler is reloaded in place. Without one, any scheduler is retired
        // and the hidden records are rebuilt from the store, for hidden notes only.
        loadScheduler(number);
    } else {
        retire(number);
        m_hidden.removeNote(section);
        if (!store.isVisible(number))
            m_hidden.addNote(store.image(), section);
    }
}

void NoteAlarms::windowCreated(int number)
{
    // New, received and restored notes: their records are complete once the creator returns.
    QTimer::singleShot(0, this, [this, number] {
        // Checked again on the later round, because the window may be gone, the note deleted, or
        // the scheduler loaded by another path meanwhile.
        if (!noteAlarm(number) && m_windows.find(number) && m_context.store().hasNote(number))
            loadScheduler(number);
    });
}

void NoteAlarms::noteHidden(int number)
{
    whenIdle(number, &NoteAlarms::toHiddenRecords);
}

void NoteAlarms::toHiddenRecords(int number)
{
    NoteAlarm *state = noteAlarm(number);
    if (!state)
        return;
    const TJvAlarms &alarms = *state->alarms;
    const QString section = noteSection(number);
    // An inactive or empty scheduler leaves no hidden record; the note is retired either way.
    if (alarms.isActive() && alarms.count() > 0) {
        const TJvAlarmItem &first = alarms.item(0);
        THiddenAlarm record;
        record.time = first.Time;
        record.name = section;
        record.kind = first.Kind;
        record.noOldAlarms = alarms.noOldAlarms();
        record.days = first.Wochentage;
        m_hidden.add(record);
        // The second item becomes a snooze record that carries only its time and the section name.
        if (alarms.count() > 1) {
            THiddenAlarm snooze;
            snooze.time = alarms.item(1).Time;
            snooze.name = section;
            m_hidden.add(snooze);
        }
    }
    retire(number);
}

void NoteAlarms::hiddenNoteShown(int number)
{
    m_hidden.removeNote(noteSection(number));
    // The note's own alarm is firing and brings its window back: its scheduler is already here.
    if (!noteAlarm(number))
        loadScheduler(number);
}

void NoteAlarms::windowGone(int number)
{
    const NoteStore &store = m_context.store();
    // A window that closes for a still visible note changes nothing, and its scheduler stays.
    if (!store.hasNote(number))
        whenIdle(number, &NoteAlarms::forget);
    else if (!store.isVisible(number))
        whenIdle(number, &NoteAlarms::toHiddenRecords);
}

// ---- Hidden notes -------------------------------------------------------------------------

void NoteAlarms::Timer_HiddenAlarmsTimer()
{
    if (m_shutDown)
        return;
    // Holding stops the timer for this run, so no check starts inside it even if showing a note
    // runs the event loop. The release restarts the 500 ms interval from the end of this check.
    holdHiddenCheck();
    NoteStore &store = m_context.store();
    const HiddenAlarmList::Result result = m_hidden.check(store.image(), m_services.clock->wallNow());
    switch (result.action) {
    case HiddenAlarmStep::Show:
        // A section that gives no number (0), or a note that no longer exists, is skipped.
        if (const int number = noteNumberFromSection(result.note); number && store.hasNote(number))
            m_windows.ShowHiddenNote(number);
        break;
    case HiddenAlarmStep::Reschedule:
    case HiddenAlarmStep::Drop:
        // The list has changed the store image, so it is written at once.
        store.flush();
        break;
    case HiddenAlarmStep::NotDue:
        break;
    }
    releaseHiddenCheck();
}

// ---- Firing -------------------------------------------------------------------------------

TNotiz *NoteAlarms::windowFor(int number)
{
    if (TNotiz *note = m_windows.find(number))
        return note;
    // A hidden note is shown to get a window. Callers check the result for null.
    return m_windows.ShowHiddenNote(number);
}

void NoteAlarms::startPersist(NoteAlarm &state)
{
    state.persist.start();
}

void NoteAlarms::endOneShot(int number, NoteAlarm &state)
{
    state.updateLabel = false;
    state.alarms->setActive(false);
    NoteStore &store = m_context.store();
    if (TNotiz *note = m_windows.find(number)) {
        note->setAlarmState(false);
        note->saveRecord();
    } else {
        // With no window, the end is written straight into the note's record.
        writeAlarmEnded(store.image(), noteSection(number));
    }
    store.flush();
}

void NoteAlarms::AlarmZeitpunktErreicht(int number, TJvAlarmItem &alarm)
{
    NoteAlarm *state = noteAlarm(number);
    if (!state || m_shutDown)
        return;
    // Every firing asks the persist step for a new label and cancels any hide requested by an
    // earlier firing.
    state->updateLabel = true;
    state->hideAfter = false;
    // The note went to the trash meanwhile: its alarm ends without a window.
    if (!m_context.store().hasNote(number)) {
        state->alarms->setActive(false);
        // Forgotten on a later round and through whenIdle, because this runs inside the
        // scheduler's own alarm signal and possibly under an open alarm window.
        QTimer::singleShot(0, this, [this, number] { whenIdle(number, &NoteAlarms::forget); });
        return;
    }
    if (state->alarms->noAlarmEvent()) {
        // A one-shot alarm that is not shown has still ended, and is not to come back at the
        // next start.
        if (alarm.Kind == TAlarmTriggerKind::tkOneShot && state->alarms->count() == 1)
            endOneShot(number, *state);
        // Persisted even when not shown, so the scheduler's new times reach the store.
        startPersist(*state);
        return;
    }
    // The counter makes whenIdle queue changes while the modal window runs.
    ++state->firing;
    showAlarmWindow(number, *state, alarm);
    // Changes that came while the window was open, once the scheduler has moved the item on.
    if (--state->firing == 0 && !state->pending.empty()) {
        // Taken out before replaying, then replayed on the next round through whenIdle, so an
        // action that meets another open window is queued again.
        const std::vector<void (NoteAlarms::*)(int)> pending = std::exchange(state->pending, {});
        QTimer::singleShot(0, this, [this, number, pending] {
            for (auto action : pending)
                whenIdle(number, action);
        });
    }
}

void NoteAlarms::showAlarmWindow(int number, NoteAlarm &state, TJvAlarmItem &alarm)
{
    NoteStore &store = m_context.store();
    IniImage &image = store.image();
    const QString section = noteSection(number);
    TJvAlarms &alarms = *state.alarms;

    // The hidden check stays held and the dialog scope open for the whole handler, including
    // exec() below.
    holdHiddenCheck();
    const NoteContext::DialogScope dialogOpen(m_context);
    ++m_openWindows;
    m_hidden.removeNote(section);
    // The visibility before firing is kept to choose the buttons. The note is then marked visible
    // and flushed before its window is shown.
    const bool wasVisible = store.isVisible(number);
    store.setVisible(number, true);
    store.flush();

    // A copy of the firing item, whose values are used after the scheduler's items may have
    // changed (a snooze may be added below).
    const TJvAlarmItem firing = alarm;
    const int count = alarms.count();
    const TAlarmTriggerKind firstKind = alarms.item(0).Kind;
    QPointer<TNotiz> note = windowFor(number);
    // A lone one-shot item ends here, and the scheduler is deactivated before the window opens.
    if (firing.Kind == TAlarmTriggerKind::tkOneShot && count == 1) {
        state.updateLabel = false;
        alarms.setActive(false);
        if (note)
            note->setAlarmState(false);
    }
    // With two items a snooze was pending. Its stored record is removed whichever item fired, and
    // a new snooze is added only if it is chosen again.
    if (count == 2) {
        removeSnoozeItem(image, section);
        store.flush();
    }
    if (note) {
        note->show();
        note->raise();
        Foreground::bringToFront(note->windowHandle());
    }

    Talarmanzeige window(m_services.makeSound ? m_services.makeSound() : nullptr);
    Talarmanzeige::Setup setup;
    setup.title = note ? note->title() : store.title(number);
    setup.alarmTime = labelFor(firing.Time);
    setup.color = colorRefToQColor(note ? note->noteColor() : store.color(number));
    // An invalid or fully transparent colour falls back to yellow.
    if (!setup.color.isValid() || setup.color.alpha() == 0)
        setup.color = QColor(Qt::yellow);
    const NoteStore::Body body = store.readBody(number);
    // Text is shown only for a body that was read; otherwise setup.rtf keeps its default.
    if (body.status == NoteStore::BodyStatus::Read)
        setup.rtf = body.rtf;
    setup.snooze = snoozeChoice(firing);
    setup.buttons = alarmWindowButtons(firing.Kind, count, firstKind, wasVisible);
    // EigenerAlarmSound counts as set when its integer is non-zero; a missing key reads as 0.
    const bool ownSound = image.intValue(section, QStringLiteral("EigenerAlarmSound"), 0) != 0;
    setup.soundFile = alarmSoundFile(ownSound, image.value(section, QStringLiteral("EigenerAlarmSoundPfad")),
        m_services.defaultSound ? m_services.defaultSound() : QString());
    setup.noteSize = note ? note->size() : QSize();
    window.setUp(setup);

    if (m_services.wakeDisplay)
        m_services.wakeDisplay();
    if (m_services.notify)
        m_services.notify(
            setup.title.isEmpty() ? QStringLiteral("Merkflitzer-Alarm") : setup.title, setup.alarmTime);
    // The window lives on this stack frame, so receivers may use the pointer only until exec()
    // below returns.
    Q_EMIT alarmWindowShown(&window, number);
    window.show();
    window.raise();
    window.activateWindow();
    Foreground::bringToFront(window.windowHandle());
    const int result = window.exec();

    // Other alarms, hidden notes and commands ran meanwhile; the note's alarm is still here
    // (changes to it wait for this handler), its window may not be.
    if (!m_shutDown && window.snoozeChosen()) {
        // The snooze is a one-shot item for every weekday, due at now plus the chosen minutes as a
        // day count. The scheduler is activated again, since a lone one-shot deactivated it above.
        TJvAlarmItem &snooze = alarms.add();
        snooze.Kind = TAlarmTriggerKind::tkOneShot;
        snooze.Wochentage = TWochentage::all();
        snooze.Time = dayCountFromWallMs(snoozeTime(m_services.clock->wallNow(), window.snoozeMinutes()));
        alarms.setActive(true);
        if (note)
            note->setAlarmState(true, labelFor(snooze.Time));
    }
    // Hiding is left to the persist step, which hides the note after writing.
    if (result == Talarmanzeige::Hide)
        state.hideAfter = true;
    // No persist step after shut-down; the record and the store are still saved.
    if (!m_shutDown)
        startPersist(state);
    if (note)
        note->saveRecord();
    store.flush();
    --m_openWindows;
    releaseHiddenCheck();
}

void NoteAlarms::Timer1Timer(int number)
{
    NoteAlarm *state = noteAlarm(number);
    if (!state || m_shutDown)
        return;
    TJvAlarms &alarms = *state->alarms;
    // A scheduler with no item writes nothing.
    if (alarms.count() == 0)
        return;
    NoteStore &store = m_context.store();
    IniImage &image = store.image();
    const QString section = noteSection(number);
    // At most two items, the alarm and a snooze, have their times stripped of seconds and written
    // by index.
    for (int i = 0; i < qMin(alarms.count(), 2); ++i) {
        TJvAlarmItem &item = alarms.item(i);
        item.Time = withoutSeconds(item.Time);
        writeAlarmKindAndTime(image, section, i, item);
    }
    TNotiz *note = m_windows.find(number);
    // The label follows item 0. It is written to the record and, if the window exists, to the
    // window.
    if (state->updateLabel) {
        const QString label = labelFor(alarms.item(0).Time);
        image.setValue(section, QStringLiteral("LbAlarmZeitAnzeige_Caption"), label);
        if (note)
            note->setAlarmLabel(label);
    }
    store.flush();
    Q_EMIT persisted(number);
    // Cleared before hiding, so the request is acted on only once.
    if (state->hideAfter) {
        state->hideAfter = false;
        if (note)
            note->NotizVerstecken();
    }
}
