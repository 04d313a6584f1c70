/*
 * Drives NoteAlarms over a NoteWindowsFixture's store, windows and context, with a FakeAlarmClock
 * whose wall time each test sets and a FakeSound that records paths, so firing, snoozing, hiding
 * and writing can be checked without real time or audio. start writes merki.ini from noteRecord
 * texts, loads it, opens windows for visible notes and calls loadAll. fire then sets the clock and
 * makes one note's scheduler check due alarms. Each alarm window is answered by the function
 * queued with respond for its note, or rejected when none is queued.
 */
#include "../alarms/fakealarmclock.h"

#include "alarms/alarmrecord.h"
#include "alarms/talarmanzeige.h"
#include "core/notealarms.h"
#include "core/notewindows.h"
#include "note/notecontext.h"
#include "note/tnotiz.h"
#include "store/notestore.h"
#include "store/settings.h"
#include "store/valueforms.h"
#include "testsupport.h"
#include "notewindowsfixture.h"

#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <functional>

#include <memory>

namespace {

// Stores each path passed to play in a list held by reference, so that list must outlive the
// sound.
class FakeSound final : public AlarmSound
{
public:
    explicit FakeSound(QStringList &played)
        : m_played(played)
    { }
    void play(const QString &path) override { m_played << path; }
    void stop() override { }

private:
    QStringList &m_played;
};

// A time as the records write it.
QByteArray dayText(const QString &time)
{
    // dayCount turns the time text into the day number the records hold, and decimalText writes it
    // as the file does, so the result can be compared with both the file and the image byte for
    // byte.
    return decimalText(dayCount(time)).toLatin1();
}

// A note record: shown or hidden, with an active alarm of kind at time; alarmKeys go into the
// alarm section, noteKeys into the note's own.
QByteArray noteRecord(int number, bool visible, const QByteArray &kind, const QString &time,
    const QByteArray &alarmKeys = {}, const QByteArray &noteKeys = {})
{
    const QByteArray section = "Notiz" + QByteArray::number(number);
    // For example, noteRecord(1, true, "tkEachDay", "2026-03-13 08:00") gives a [Notiz1] section
    // with the title "Termin 1", Sichtbar=1 and the alarm switched on. It also gives
    // [Notiz1.JvAlarms1_Alarms] with Item0_Kind=tkEachDay and Item0_Time set to that day number.
    // alarmKeys are appended after Item0, which is how the tests add a snooze as Item1 or set
    // Samstag=0 and Sonntag=0.
    return "[" + section + "]\nlbNotizTitel_Caption=Termin " + QByteArray::number(number)
        + "\nSichtbar=" + (visible ? "1" : "0")
        + "\nJvAlarms1_Active=TRUE\nMnErinnerung_Checked=TRUE\nLbAlarmZeitAnzeige_Visible=TRUE\n" + noteKeys
        + "\n[" + section + ".JvAlarms1_Alarms]\nItem0_Kind=" + kind + "\nItem0_Time=" + dayText(time) + "\n"
        + alarmKeys + "\n";
}

} // namespace

// The alarms of the program over the note store and the window layer, on a clock the test sets:
// firing, the alarm window's choices, the persist step, and hidden notes.
class NoteAlarmsTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firingShowsTheNoteAndMovesOn();
    void snooze_data();
    void snooze();
    void suppressedOneShotEndsForGood();
    void pendingSnoozeSurvivesARestart();
    void hidingTakesTheAlarmAlong();
    void hiddenNoteComesBackAndHidesAgain();
    void hiddenRescheduleIsWritten();
    void twoAlarmWindowsKeepTheirOwnChoices();
    void exitWhileTheAlarmWindowIsOpen();
    void savedAlarmIsTakenUp();

private:
    // Writes merki.ini, loads it, opens the shown notes and the alarms.
    void start(const QByteArray &ini);
    // What the next alarm window of note number does once it is shown.
    void respond(int number, std::function<void(Talarmanzeige *)> response);
    void fire(int number, const QString &now);
    void waitForPersist(int number);
    QString alarmKey(int number, const char *key) const;
    QByteArray onDisk() const;
    template<typename T> static T *child(Talarmanzeige *window, const char *name)
    {
        return window->findChild<T *>(QLatin1String(name));
    }

    std::unique_ptr<NoteWindowsFixture> m_fixture;
    NoteAlarms *m_alarms = nullptr;
    FakeAlarmClock m_clock;
    QStringList m_played;
    QStringList m_notified;
    QHash<int, std::function<void(Talarmanzeige *)>> m_responses;
    QList<int> m_shown;
};

void NoteAlarmsTest::init()
{
    // The German locale makes the captions come out as "Fr., 13.03.2026 08:00", which the tests
    // compare against.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    m_fixture = std::make_unique<NoteWindowsFixture>();
    QVERIFY(m_fixture->dir.isValid());
    m_played.clear();
    m_notified.clear();
    m_responses.clear();
    m_shown.clear();
    // The file only has to exist; its path is what defaultSound returns and what the played list
    // is compared with.
    QVERIFY(TestSupport::writeFile(m_fixture->dir.filePath(QStringLiteral("alarm.wav")), "RIFF"));
}

void NoteAlarmsTest::cleanup()
{
    // NoteAlarms was built on the fixture's context and windows, so it is deleted before the
    // fixture.
    delete m_alarms;
    m_alarms = nullptr;
    m_fixture.reset();
}

void NoteAlarmsTest::start(const QByteArray &ini)
{
    QVERIFY(TestSupport::writeFile(m_fixture->dir.filePath(QStringLiteral("merki.ini")), TestSupport::crlf(ini)));
    m_fixture->store.load();
    NoteAlarms::Services services;
    services.clock = &m_clock;
    services.makeSound = [this] { return std::make_unique<FakeSound>(m_played); };
    services.defaultSound = [this] { return m_fixture->dir.filePath(QStringLiteral("alarm.wav")); };
    services.wakeDisplay = [] {};
    services.notify = [this](const QString &title, const QString &text) {
        m_notified << title + QLatin1Char('|') + text;
    };
    // The clock, sound, display and notification come from the test, so nothing real is woken or
    // shown.
    m_alarms = new NoteAlarms(m_fixture->context, m_fixture->windows, services);
    // take() removes the queued answer, so each answer is used for one window only. The zero timer
    // runs it once the window's own loop is running; with the window as context, it is dropped if
    // the window is already gone.
    connect(m_alarms, &NoteAlarms::alarmWindowShown, this, [this](Talarmanzeige *window, int number) {
        m_shown << number;
        const std::function<void(Talarmanzeige *)> response = m_responses.take(number);
        QTimer::singleShot(0, window, [window, response] {
            if (response)
                response(window);
            else
                window->reject();
        });
    });
    // Every number is marked used, but only visible notes get a window before loadAll. Hidden
    // notes' alarms therefore go to hiddenAlarms instead of a scheduler, as the restart test
    // shows.
    for (int number : m_fixture->store.numbers()) {
        m_fixture->store.markNumberUsed(number);
        if (m_fixture->store.isVisible(number))
            m_fixture->windows.create(number)->loadFromRecord();
    }
    m_alarms->loadAll();
}

void NoteAlarmsTest::respond(int number, std::function<void(Talarmanzeige *)> response)
{
    m_responses.insert(number, std::move(response));
}

void NoteAlarmsTest::fire(int number, const QString &now)
{
    // The alarm windows are shown, answered and closed inside checkDueAlarms, so the effects of an
    // answer can be checked right after fire returns.
    m_clock.setWall(wallMs(now), 1000);
    TJvAlarms *alarms = m_alarms->scheduler(number);
    QVERIFY(alarms);
    alarms->checkDueAlarms();
}

void NoteAlarmsTest::waitForPersist(int number)
{
    // The spy exists before the wait begins; it waits up to 2 seconds, and the first persist must
    // be for the given note.
    QSignalSpy persisted(m_alarms, &NoteAlarms::persisted);
    QVERIFY(persisted.wait(2000));
    QCOMPARE(persisted.first().first().toInt(), number);
}

QString NoteAlarmsTest::alarmKey(int number, const char *key) const
{
    // Reads the in-memory image, which can hold a value before onDisk shows it.
    return m_fixture->store.image().value(alarmItemsSection(noteSection(number)), QLatin1String(key));
}

QByteArray NoteAlarmsTest::onDisk() const
{
    return TestSupport::readFile(m_fixture->dir.filePath(QStringLiteral("merki.ini")));
}

void NoteAlarmsTest::firingShowsTheNoteAndMovesOn()
{
    // The note's body file gives the alarm window's memo its text.
    QVERIFY(TestSupport::writeFile(
        m_fixture->dir.filePath(QStringLiteral("Notiz1.rtf")), "{\\rtf1\\ansi Zahnarzt\\par}"));
    // Daily at 08:00, Friday 13 March 2026.
    start(noteRecord(1, true, "tkEachDay", QStringLiteral("2026-03-13 08:00")));
    m_alarms->setHiddenCheckEnabled(true);
    bool checked = false;
    respond(1, [&](Talarmanzeige *window) {
        checked = true;
        QCOMPARE(window->windowTitle(), QStringLiteral("Termin 1"));
        QCOMPARE(child<QTextEdit>(window, "Memo")->toPlainText().trimmed(), QStringLiteral("Zahnarzt"));
        QCOMPARE(child<QLabel>(window, "LbAlarmZeit")->text(), QStringLiteral("Alarm:Fr., 13.03.2026 08:00"));
        QVERIFY(child<QPushButton>(window, "BtVersteckenBisZumNaechstenAlarm")->isVisible());
        QVERIFY(child<QPushButton>(window, "BtOK")->isDefault());
        // While the window is open no hidden note comes up and notes keep still.
        QVERIFY(!m_alarms->hiddenCheckRunning());
        QVERIFY(m_fixture->context.dialogOpen());
        child<QPushButton>(window, "BtOK")->click();
    });
    fire(1, QStringLiteral("2026-03-13 08:00:30"));
    // A failed check inside the answer only returns from the answer, so this flag shows the window
    // was shown at all.
    QVERIFY(checked);
    QCOMPARE(m_played, QStringList { m_fixture->dir.filePath(QStringLiteral("alarm.wav")) });
    QCOMPARE(m_notified, QStringList { QStringLiteral("Termin 1|Alarm:Fr., 13.03.2026 08:00") });
    QVERIFY(m_alarms->hiddenCheckRunning());
    QVERIFY(!m_fixture->context.dialogOpen());

    waitForPersist(1);
    // The daily alarm fired at 08:00 on 13 March and moves to 08:00 on 14 March, in the image, in
    // the note's caption and in the file.
    QCOMPARE(wallText(decimalFromText(alarmKey(1, "Item0_Time")).value_or(0)),
        QStringLiteral("2026-03-14 08:00:00.000"));
    QCOMPARE(m_fixture->windows.find(1)->alarmDisplayText(), QStringLiteral("Alarm:Sa., 14.03.2026 08:00"));
    QVERIFY(onDisk().contains("Item0_Time=" + dayText(QStringLiteral("2026-03-14 08:00"))));
    QVERIFY(onDisk().contains("LbAlarmZeitAnzeige_Caption=Alarm:Sa., 14.03.2026 08:00"));
}

void NoteAlarmsTest::snooze_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("item0Time"); // after the snooze was chosen
    QTest::addColumn<bool>("item1");
    // An hourly alarm moves on to 09:00 and the one-minute snooze becomes Item1. A one-shot alarm
    // is replaced by the snooze in Item0.
    QTest::newRow("hourly: the snooze is item 1") << QByteArray("tkEachHour") << "2026-03-13 09:00" << true;
    QTest::newRow("one-shot: the snooze takes its place")
        << QByteArray("tkOneShot") << "2026-03-13 08:01" << false;
}

void NoteAlarmsTest::snooze()
{
    QFETCH(QByteArray, kind);
    QFETCH(QString, item0Time);
    QFETCH(bool, item1);
    start(noteRecord(1, true, kind, QStringLiteral("2026-03-13 08:00")));
    respond(1, [](Talarmanzeige *window) {
        // The expected 08:01 is the alarm's 08:00 plus one minute, not the 08:00:42 of the fire.
        child<QSpinBox>(window, "SpMinuten")->setValue(1);
        child<QPushButton>(window, "BtOK")->click();
    });
    fire(1, QStringLiteral("2026-03-13 08:00:42"));
    waitForPersist(1);
    QCOMPARE(alarmKey(1, "Item0_Time"), QString::fromLatin1(dayText(item0Time)));
    QCOMPARE(m_fixture->store.isAlarmActive(1), true);
    if (item1) {
        QCOMPARE(alarmKey(1, "Item1_Kind"), QStringLiteral("tkOneShot"));
        QCOMPARE(alarmKey(1, "Item1_Time"), QString::fromLatin1(dayText(QStringLiteral("2026-03-13 08:01"))));
        QVERIFY(onDisk().contains("Item1_Time="));
    } else {
        QCOMPARE(alarmKey(1, "Item0_Kind"), QStringLiteral("tkOneShot"));
        QVERIFY(!onDisk().contains("Item1_"));
    }

    // The snooze fires a minute later; then its keys go, and a one-shot alarm has ended.
    respond(1, [](Talarmanzeige *window) { child<QPushButton>(window, "BtOK")->click(); });
    // At 08:01:01 the snooze fires as the second window for note 1. Afterwards no Item1 keys
    // remain; the hourly alarm stays active and the one-shot alarm ends.
    fire(1, QStringLiteral("2026-03-13 08:01:01"));
    QCOMPARE(m_shown, (QList<int> { 1, 1 }));
    QVERIFY(!onDisk().contains("Item1_"));
    QCOMPARE(m_fixture->store.isAlarmActive(1), item1);
}

void NoteAlarmsTest::suppressedOneShotEndsForGood()
{
    // Five minutes overdue with "alte Alarme nicht anzeigen": not shown, and not again at the
    // next start either.
    start(noteRecord(
        1, true, "tkOneShot", QStringLiteral("2026-03-13 08:00"), {}, "JvAlarms1_NoOldAlarms=TRUE\n"));
    // The alarm is five minutes overdue and NoOldAlarms is set, so no window comes, the scheduler
    // stops and the file says Active=FALSE.
    fire(1, QStringLiteral("2026-03-13 08:05"));
    QVERIFY(m_shown.isEmpty());
    QVERIFY(!m_alarms->scheduler(1)->isRunning());
    QVERIFY(onDisk().contains("JvAlarms1_Active=FALSE"));
    // Either the caption is cleared or the alarm is no longer active.
    QVERIFY(m_fixture->windows.find(1)->alarmDisplayText().isEmpty() || !m_fixture->store.isAlarmActive(1));
}

void NoteAlarmsTest::pendingSnoozeSurvivesARestart()
{
    const QByteArray snooze
        = "Item1_Kind=tkOneShot\nItem1_Time=" + dayText(QStringLiteral("2026-03-13 08:10")) + "\n";
    // Note 1 is shown and note 2 hidden; both have a daily alarm on 14 March and a snooze on 13
    // March at 08:10.
    start(noteRecord(1, true, "tkEachDay", QStringLiteral("2026-03-14 08:00"), snooze)
        + noteRecord(2, false, "tkEachDay", QStringLiteral("2026-03-14 08:00"), snooze));
    TJvAlarms *shown = m_alarms->scheduler(1);
    // The shown note's scheduler holds both items, snooze included. The two hidden records both
    // come from note 2, and the second of them is its snooze.
    QCOMPARE(shown->count(), 2);
    QCOMPARE(wallText(shown->item(1).Time), QStringLiteral("2026-03-13 08:10:00.000"));
    QVERIFY(shown->isRunning());
    QCOMPARE(m_alarms->hiddenAlarms().records().size(), 2);
    QCOMPARE(
        wallText(m_alarms->hiddenAlarms().records().at(1).time), QStringLiteral("2026-03-13 08:10:00.000"));
}

void NoteAlarmsTest::hidingTakesTheAlarmAlong()
{
    const QByteArray snooze = "Item1_Kind=tkOneShot\nItem1_Time="
        + dayText(QStringLiteral("2026-03-13 08:10")) + "\nSamstag=0\nSonntag=0\n";
    start(noteRecord(1, true, "tkEachDay", QStringLiteral("2026-03-16 08:00"), snooze));
    QVERIFY(m_alarms->hiddenAlarms().records().isEmpty());
    // Hiding the note removes its scheduler and puts its items into hiddenAlarms. With Samstag=0
    // and Sonntag=0 the daily item keeps only the work days, while the snooze gets every day.
    m_fixture->windows.find(1)->NotizVerstecken();
    QVERIFY(!m_alarms->scheduler(1));
    const QVector<THiddenAlarm> records = m_alarms->hiddenAlarms().records();
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[0].kind, TAlarmTriggerKind::tkEachDay);
    QCOMPARE(records[0].days, TWochentage::workDays());
    QCOMPARE(wallText(records[0].time), QStringLiteral("2026-03-16 08:00:00.000"));
    QCOMPARE(records[1].kind, TAlarmTriggerKind::tkOneShot);
    QCOMPARE(records[1].days, TWochentage::all());
    QCOMPARE(wallText(records[1].time), QStringLiteral("2026-03-13 08:10:00.000"));
}

void NoteAlarmsTest::hiddenNoteComesBackAndHidesAgain()
{
    start(noteRecord(3, false, "tkEachHour", QStringLiteral("2026-03-13 08:00")));
    QVERIFY(!m_fixture->windows.find(3));
    m_clock.setWall(wallMs(QStringLiteral("2026-03-13 08:00:30")));
    // The hidden-alarm check is called directly at 08:00:30. The due note gets a window and leaves
    // the hidden records, but the store still calls it hidden.
    m_alarms->Timer_HiddenAlarmsTimer();
    QVERIFY(m_fixture->windows.find(3));
    QVERIFY(m_alarms->hiddenAlarms().records().isEmpty());
    QVERIFY(!m_fixture->store.isVisible(3));

    // The note was hidden: hiding it again is the default, and Enter takes it.
    bool hideWasDefault = false;
    respond(3, [&](Talarmanzeige *window) {
        hideWasDefault = child<QPushButton>(window, "BtVersteckenBisZumNaechstenAlarm")->isDefault();
        // Return takes the default button, which is the hide button because the note was hidden
        // before the alarm.
        QTest::keyClick(window, Qt::Key_Return);
    });
    fire(3, QStringLiteral("2026-03-13 08:00:31"));
    QVERIFY(hideWasDefault);
    QVERIFY(m_fixture->store.isVisible(3)); // shown while the alarm was
    waitForPersist(3);
    // Once persisted the window goes, possibly after the call returns, hence the retry. The note
    // is hidden again, and its hourly alarm is back in the records at 09:00.
    QTRY_VERIFY(!m_fixture->windows.find(3));
    QVERIFY(!m_fixture->store.isVisible(3));
    QCOMPARE(m_alarms->hiddenAlarms().records().size(), 1);
    QCOMPARE(
        wallText(m_alarms->hiddenAlarms().records().at(0).time), QStringLiteral("2026-03-13 09:00:00.000"));
}

void NoteAlarmsTest::hiddenRescheduleIsWritten()
{
    // Daily on work days, set for a Saturday, checked that Saturday: no window, the alarm
    // moves to Monday, in the file at once.
    start(noteRecord(4, false, "tkEachDay", QStringLiteral("2026-03-14 08:00"), "Samstag=0\nSonntag=0\n"));
    // 14 March 2026 is a Saturday with work days only, so the check moves the alarm to Monday 16
    // March. No window opens, and the file is written without a persist wait.
    m_clock.setWall(wallMs(QStringLiteral("2026-03-14 08:00:01")));
    m_alarms->Timer_HiddenAlarmsTimer();
    QVERIFY(!m_fixture->windows.find(4));
    QVERIFY(onDisk().contains("Item0_Time=" + dayText(QStringLiteral("2026-03-16 08:00"))));
    QVERIFY(onDisk().contains("LbAlarmZeitAnzeige_Caption=Alarm:Mo., 16.03.2026 08:00"));
}

void NoteAlarmsTest::twoAlarmWindowsKeepTheirOwnChoices()
{
    start(noteRecord(1, true, "tkEachHour", QStringLiteral("2026-03-13 08:00"))
        + noteRecord(2, true, "tkEachHour", QStringLiteral("2026-03-13 08:00")));
    m_alarms->setHiddenCheckEnabled(true);
    bool innerClosed = false;
    respond(1, [&](Talarmanzeige *outer) {
        // The second note's alarm opens its window over the first; the user hides that note.
        respond(2, [](Talarmanzeige *inner) {
            child<QPushButton>(inner, "BtVersteckenBisZumNaechstenAlarm")->click();
        });
        // The inner window opens, is answered and closes inside this call, while the outer window
        // is still open.
        m_alarms->scheduler(2)->checkDueAlarms();
        innerClosed = true;
        // With the outer window still open, one window is counted, the hidden check stays paused
        // and a dialog still counts as open.
        QCOMPARE(m_alarms->openAlarmWindows(), 1);
        QVERIFY(!m_alarms->hiddenCheckRunning());
        QVERIFY(m_fixture->context.dialogOpen());
        child<QPushButton>(outer, "BtOK")->click();
    });
    fire(1, QStringLiteral("2026-03-13 08:00:10"));
    QVERIFY(innerClosed);
    QCOMPARE(m_shown, (QList<int> { 1, 2 }));
    QVERIFY(m_alarms->hiddenCheckRunning());
    QVERIFY(!m_fixture->context.dialogOpen());
    // Note 2, hidden from the inner window, loses its window; note 1, confirmed with OK, stays
    // shown, and its hourly alarm moves to 09:00.
    QTRY_VERIFY(!m_fixture->windows.find(2));
    QVERIFY(!m_fixture->store.isVisible(2));
    QVERIFY(m_fixture->windows.find(1));
    QVERIFY(m_fixture->store.isVisible(1));
    QTRY_COMPARE(alarmKey(1, "Item0_Time"), QString::fromLatin1(dayText(QStringLiteral("2026-03-13 09:00"))));
    QVERIFY(m_fixture->windows.find(1));
}

void NoteAlarmsTest::exitWhileTheAlarmWindowIsOpen()
{
    start(noteRecord(1, true, "tkEachHour", QStringLiteral("2026-03-13 08:00")));
    m_alarms->setHiddenCheckEnabled(true);
    respond(1, [this](Talarmanzeige *window) {
        // The three-minute snooze is set but never confirmed; shutDown comes before the reject.
        child<QSpinBox>(window, "SpMinuten")->setValue(3);
        // The exit ends every event loop: the window goes without the user's answer.
        m_alarms->shutDown();
        window->reject();
    });
    fire(1, QStringLiteral("2026-03-13 08:00:10"));
    QVERIFY(!m_alarms->hiddenCheckRunning());
    QVERIFY(!m_alarms->scheduler(1)->isRunning());
    QVERIFY(!m_fixture->context.dialogOpen());
    QCOMPARE(m_alarms->openAlarmWindows(), 0);
    // The wait gives a deferred write time to happen, so the absence of Item1 below means no
    // snooze was written at all.
    QTest::qWait(300);
    // Nothing is taken from a window that was never answered; the note stays shown.
    QVERIFY(!onDisk().contains("Item1_"));
    QVERIFY(m_fixture->store.isVisible(1));
}

void NoteAlarmsTest::savedAlarmIsTakenUp()
{
    const QByteArray snooze
        = "Item1_Kind=tkOneShot\nItem1_Time=" + dayText(QStringLiteral("2026-03-13 08:10")) + "\n";
    start(noteRecord(1, true, "tkEachDay", QStringLiteral("2026-03-14 08:00"), snooze));
    QCOMPARE(m_alarms->scheduler(1)->count(), 2);

    // The alarm dialog saved an hourly alarm, which drops the snooze, and says so.
    IniImage &image = m_fixture->store.image();
    // The image is changed directly and alarmChanged is emitted, so the scheduler is rebuilt from
    // the store: one hourly item, running.
    image.setValue(alarmItemsSection(QStringLiteral("Notiz1")), QStringLiteral("Item0_Kind"),
        QStringLiteral("tkEachHour"));
    removeSnoozeItem(image, QStringLiteral("Notiz1"));
    Q_EMIT m_fixture->windows.alarmChanged(1);
    TJvAlarms *alarms = m_alarms->scheduler(1);
    QCOMPARE(alarms->count(), 1);
    QCOMPARE(alarms->item(0).Kind, TAlarmTriggerKind::tkEachHour);
    QVERIFY(alarms->isRunning());

    // Switched off: nothing runs any more.
    image.setValue(QStringLiteral("Notiz1"), QStringLiteral("JvAlarms1_Active"), QStringLiteral("FALSE"));
    // With JvAlarms1_Active set to FALSE, the same signal leaves the scheduler stopped.
    Q_EMIT m_fixture->windows.alarmChanged(1);
    QVERIFY(!m_alarms->scheduler(1)->isRunning());
}

// Provides main with a QApplication, which the alarm windows and note windows need.
QTEST_MAIN(NoteAlarmsTest)
#include "notealarmstest.moc"
