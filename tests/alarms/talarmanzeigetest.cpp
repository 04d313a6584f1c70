/*
 * Tests the alarm window Talarmanzeige and the free functions that decide what it shows.
 * snoozeChoice and alarmWindowButtons compute a value from an alarm; each data-driven test first
 * checks that value, then passes it through Talarmanzeige::Setup to setUp and reads the widgets
 * back by object name. FakeSound replaces AlarmSound and records every played path and every stop
 * in a SoundLog owned by the test, so playback is checked without audio. Further cases cover
 * choosing the sound file, showing the note with a single play on show, and the time and size
 * helpers.
 */
#include "fakealarmclock.h"

#include "alarms/alarmfiring.h"
#include "alarms/talarmanzeige.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

// Registers TJvAlarmItem with the meta-type system so it can be a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(TJvAlarmItem)

namespace {

// Records what the window asks of its sound.
struct SoundLog
{
    QStringList played;
    int stops = 0;
};

// Holds only a reference to the log, so the SoundLog must outlive the window that owns this sound;
// windowShowsTheNoteAndPlaysOnce declares the log before the window for that reason.
class FakeSound final : public AlarmSound
{
public:
    explicit FakeSound(SoundLog &log)
        : m_log(log)
    { }
    void play(const QString &path) override { m_log.played << path; }
    void stop() override { ++m_log.stops; }

private:
    SoundLog &m_log;
};

// A custom alarm every value minutes; CustomRepeat is the same interval in days, e.g. 10 gives 10
// / 1440, about 0.0069.
TJvAlarmItem customMinutes(int value)
{
    TJvAlarmItem item;
    item.Kind = TAlarmTriggerKind::tkCustom;
    item.CustomUnit = QStringLiteral("Minuten");
    item.CustomValue = value;
    item.CustomRepeat = value / 1440.0;
    return item;
}

TJvAlarmItem ofKind(TAlarmTriggerKind kind)
{
    TJvAlarmItem item;
    item.Kind = kind;
    return item;
}

} // namespace

// The alarm window and the choices it is built from.
class TalarmanzeigeTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void snoozeRange_data();
    void snoozeRange();
    void buttons_data();
    void buttons();
    void oneShotOffersHidingOnlyWithASnooze();
    void soundFileHasNoFallback();
    void windowShowsTheNoteAndPlaysOnce();
    void timesAndSizes();
};

void TalarmanzeigeTest::snoozeRange_data()
{
    QTest::addColumn<TJvAlarmItem>("item");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<int>("initial");
    QTest::addColumn<int>("maximum");
    // Columns: whether a snooze is offered, the spin box start value and its upper bound. The
    // fixed kinds get 5 and 59; an alarm that fires every minute offers none.
    QTest::newRow("one-shot") << ofKind(TAlarmTriggerKind::tkOneShot) << true << 5 << 59;
    QTest::newRow("every minute: no snooze") << ofKind(TAlarmTriggerKind::tkEachMinute) << false << 5 << 59;
    QTest::newRow("hourly") << ofKind(TAlarmTriggerKind::tkEachHour) << true << 5 << 59;
    // In each custom-minute row the bound is one below the interval (2 gives 1, 10 gives 9) and
    // the start value shrinks with it; one minute falls back to 5 and 59.
    QTest::newRow("2 Minuten") << customMinutes(2) << true << 1 << 1;
    QTest::newRow("3 Minuten") << customMinutes(3) << true << 1 << 2;
    QTest::newRow("5 Minuten") << customMinutes(5) << true << 3 << 4;
    QTest::newRow("10 Minuten") << customMinutes(10) << true << 5 << 9;
    QTest::newRow("1 Minute keeps the default") << customMinutes(1) << true << 5 << 59;
    // The same value 3, but in hours, keeps the default range that 3 minutes would narrow.
    TJvAlarmItem hours = customMinutes(3);
    hours.CustomUnit = QStringLiteral("Stunden");
    QTest::newRow("3 Stunden keeps the default") << hours << true << 5 << 59;
}

void TalarmanzeigeTest::snoozeRange()
{
    QFETCH(TJvAlarmItem, item);
    const SnoozeChoice choice = snoozeChoice(item);
    QTEST(choice.offered, "offered");
    QTEST(choice.initial, "initial");
    QTEST(choice.maximum, "maximum");

    // The window takes the choice as it is.
    Talarmanzeige window(nullptr);
    // A default Setup with only the snooze filled in, so no other field affects the result.
    Talarmanzeige::Setup setup;
    setup.snooze = choice;
    window.setUp(setup);
    auto *minutes = window.findChild<QSpinBox *>(QStringLiteral("SpMinuten"));
    // The window is never shown here, so isVisibleTo is used; plain isVisible would be false in
    // every row.
    QTEST(window.findChild<QWidget *>(QStringLiteral("PnErneutErinnern"))->isVisibleTo(&window), "offered");
    QTEST(minutes->value(), "initial");
    QTEST(minutes->maximum(), "maximum");
    QCOMPARE(minutes->minimum(), 1);
}

void TalarmanzeigeTest::buttons_data()
{
    QTest::addColumn<int>("firing");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("first");
    QTest::addColumn<bool>("wasVisible");
    QTest::addColumn<bool>("hideShown");
    QTest::addColumn<bool>("hideDefault");
    // Kinds travel through the data table as int and are cast back in buttons().
    const int oneShot = int(TAlarmTriggerKind::tkOneShot);
    const int daily = int(TAlarmTriggerKind::tkEachDay);
    // A one-shot shows no hide button. A daily alarm shows it and makes it the default only when
    // the note was hidden.
    QTest::newRow("one-shot") << oneShot << 1 << oneShot << true << false << false;
    QTest::newRow("one-shot of a hidden note") << oneShot << 1 << oneShot << false << false << false;
    QTest::newRow("daily, shown note") << daily << 1 << daily << true << true << false;
    QTest::newRow("daily, hidden note: hide by default") << daily << 1 << daily << false << true << true;
    // With a count of 2 the firing kind is a one-shot in both rows, and the hide button follows
    // the first kind instead: shown after a daily alarm, hidden after a one-shot.
    QTest::newRow("snooze of a daily alarm") << oneShot << 2 << daily << true << true << false;
    QTest::newRow("snooze of a one-shot") << oneShot << 2 << oneShot << true << false << false;
}

void TalarmanzeigeTest::buttons()
{
    QFETCH(int, firing);
    QFETCH(int, count);
    QFETCH(int, first);
    QFETCH(bool, wasVisible);
    const AlarmWindowButtons buttons
        = alarmWindowButtons(TAlarmTriggerKind(firing), count, TAlarmTriggerKind(first), wasVisible);
    QTEST(buttons.hideButtonShown, "hideShown");
    QTEST(buttons.hideIsDefault, "hideDefault");

    Talarmanzeige window(nullptr);
    Talarmanzeige::Setup setup;
    setup.buttons = buttons;
    window.setUp(setup);
    auto *hide = window.findChild<QPushButton *>(QStringLiteral("BtVersteckenBisZumNaechstenAlarm"));
    auto *ok = window.findChild<QPushButton *>(QStringLiteral("BtOK"));
    QTEST(hide->isVisibleTo(&window), "hideShown");
    QTEST(hide->isDefault(), "hideDefault");
    // In every row exactly one of OK and the hide button is the default.
    QCOMPARE(ok->isDefault(), !hide->isDefault());
}

void TalarmanzeigeTest::oneShotOffersHidingOnlyWithASnooze()
{
    Talarmanzeige window(nullptr);
    Talarmanzeige::Setup setup;
    setup.buttons = alarmWindowButtons(TAlarmTriggerKind::tkOneShot, 1, TAlarmTriggerKind::tkOneShot, true);
    window.setUp(setup);
    // Shown, so that isVisible below reflects what the window decides and not just that the
    // top-level is hidden.
    window.show();
    auto *hide = window.findChild<QPushButton *>(QStringLiteral("BtVersteckenBisZumNaechstenAlarm"));
    auto *minutes = window.findChild<QSpinBox *>(QStringLiteral("SpMinuten"));
    QVERIFY(!hide->isVisible());
    QVERIFY(!window.snoozeChosen());
    // Changing the minutes ticks the snooze, which offers the hide button.
    minutes->setValue(10);
    QVERIFY(window.snoozeChosen());
    QCOMPARE(window.snoozeMinutes(), 10);
    QVERIFY(hide->isVisible());
    window.findChild<QCheckBox *>(QStringLiteral("CbErneutErinnern"))->setChecked(false);
    QVERIFY(!hide->isVisible());
    window.reject();
}

void TalarmanzeigeTest::soundFileHasNoFallback()
{
    QTemporaryDir dir;
    // The two files are created empty; that is enough for alarmSoundFile to accept them.
    const QString own = dir.filePath(QStringLiteral("own.wav"));
    const QString standard = dir.filePath(QStringLiteral("alarm.wav"));
    const QString missing = dir.filePath(QStringLiteral("missing.wav"));
    for (const QString &path : { own, standard }) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // With the own-sound flag set, the own path is used, and a missing or empty path gives an
    // empty result instead of the standard file. Without the flag only the standard file counts,
    // and it too gives empty when it is absent or is a folder.
    QCOMPARE(alarmSoundFile(true, own, standard), own);
    QCOMPARE(alarmSoundFile(true, missing, standard), QString());
    QCOMPARE(alarmSoundFile(true, QString(), standard), QString());
    QCOMPARE(alarmSoundFile(false, own, standard), standard);
    QCOMPARE(alarmSoundFile(false, own, missing), QString());
    QCOMPARE(alarmSoundFile(false, own, dir.path()), QString()); // a folder is no sound
}

void TalarmanzeigeTest::windowShowsTheNoteAndPlaysOnce()
{
    SoundLog log;
    Talarmanzeige window(std::make_unique<FakeSound>(log));
    Talarmanzeige::Setup setup;
    // The title carries markup and must come back unchanged as the window title.
    setup.title = QStringLiteral("<b>Zahnarzt</b>");
    setup.alarmTime = QStringLiteral("Alarm:Mo., 14.03.2011 08:30");
    setup.color = QColor(Qt::cyan);
    // The note arrives as RTF; the memo must show only its text, Termin um 9 Uhr, without the
    // control groups.
    setup.rtf = "{\\rtf1\\ansi Termin um 9 {\\b Uhr}\\par}";
    setup.soundFile = QStringLiteral("/sounds/alarm.wav");
    // A daily alarm of a shown note keeps OK as the default, so Return below accepts.
    setup.buttons = alarmWindowButtons(TAlarmTriggerKind::tkEachDay, 1, TAlarmTriggerKind::tkEachDay, true);
    window.setUp(setup);
    QCOMPARE(window.windowTitle(), setup.title);
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("LbAlarmZeit"))->text(), setup.alarmTime);
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("LbAlarmZeit"))->textFormat(), Qt::PlainText);
    auto *memo = window.findChild<QTextEdit *>(QStringLiteral("Memo"));
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->toPlainText().trimmed(), QStringLiteral("Termin um 9 Uhr"));
    QCOMPARE(memo->palette().color(QPalette::Base), QColor(Qt::cyan));
    // setUp alone plays nothing; the sound starts with show.
    QVERIFY(log.played.isEmpty());

    window.show();
    QCOMPARE(log.played, QStringList { setup.soundFile });
    QTest::keyClick(&window, Qt::Key_Return);
    QCOMPARE(window.result(), int(QDialog::Accepted));
    // Accepting stops the sound at least once and does not play it a second time.
    QVERIFY(log.stops >= 1);
    QCOMPARE(log.played.size(), 1);
}

// In the snooze case, 23:55:42.250 loses its seconds to 23:55, and ten minutes later crosses
// midnight to 00:05 on the next day.
void TalarmanzeigeTest::timesAndSizes()
{
    // The snooze lands on the whole minute; the persist step drops seconds, keeps the rest.
    QCOMPARE(snoozeTime(wallMs(QStringLiteral("2026-03-13 23:55:42.250")), 10),
        wallMs(QStringLiteral("2026-03-14 00:05")));
    QCOMPARE(wallText(withoutSeconds(dayCount(QStringLiteral("2026-03-13 08:30:59.250")))),
        QStringLiteral("2026-03-13 08:30:00.250"));
    // A note 400 pixels high makes the window 520 high; a narrow note leaves the width.
    QCOMPARE(alarmWindowSize(QSize(289, 196), QSize(150, 400)), QSize(289, 520));
    // The 500-pixel note is wider than the 289 base, so the width follows the note while the
    // height stays 196.
    QCOMPARE(alarmWindowSize(QSize(289, 196), QSize(500, 100)), QSize(500, 196));
}

QTEST_MAIN(TalarmanzeigeTest)
#include "talarmanzeigetest.moc"
