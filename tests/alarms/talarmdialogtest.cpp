/*
 * Tests the alarm dialog TAlarmdialog against a fixed current time, so the date and time it opens
 * with do not depend on the clock. Each test builds a NoteAlarmSetting and constructs the dialog
 * from it. It then reads or sets widgets by object name through TestSupport::child and reads the
 * outcome back from setting(), problem() and saved(). The save cases fill in the widgets and check
 * either the refusal text or the stored item. The carry cases move the time picker and check that
 * the separate date picker follows across midnight.
 */
#include "alarms/talarmdialog.h"

#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

// The alarm dialog on its own: what it opens with, what it returns, what it refuses, and the
// time picker carrying the date across midnight.
class TAlarmdialogTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void opensWithoutAlarm();
    void opensWithAlarm();
    void saves_data();
    void saves();
    void hourCarry_data();
    void hourCarry();
    void spinningCarries_data();
    void spinningCarries();
};

namespace {

// Friday, 13 March 2026, 10:15:42.
const QDateTime Now(QDate(2026, 3, 13), QTime(10, 15, 42));

// Turns a date and time into the day count held by TJvAlarmItem::Time, by way of wall-clock
// milliseconds, so expected values can be compared with item.Time directly.
double days(const QDateTime &dateTime)
{
    return dayCountFromWallMs(wallMsFromDateTime(dateTime));
}

// An active alarm titled Zahnarzt on every weekday; daily unless another kind is given.
NoteAlarmSetting alarmAt(const QDateTime &time, TAlarmTriggerKind kind = TAlarmTriggerKind::tkEachDay)
{
    NoteAlarmSetting setting;
    setting.title = QStringLiteral("Zahnarzt");
    setting.active = true;
    setting.item.Time = days(time);
    setting.item.Kind = kind;
    setting.item.Wochentage = TWochentage::all();
    return setting;
}

// Answers the message box the dialog raises next.
void answerNextMessage()
{
    // The zero-delay timer only fires once control returns to an event loop, so it has to be
    // queued before the click that raises the box. When it fires, the active modal widget is
    // accepted if it is a QMessageBox and is otherwise left alone.
    QTimer::singleShot(0, qApp, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->accept();
    });
}

} // namespace

void TAlarmdialogTest::init()
{
    // Runs before every test function; the expected texts below are German, e.g. einmalig or
    // Samstag in a refusal.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TAlarmdialogTest::opensWithoutAlarm()
{
    NoteAlarmSetting none;
    none.title = QStringLiteral("<b>Einkauf</b>");
    none.ownSound = true; // a note without alarm opens without its own sound
    TAlarmdialog dialog(none, nullptr, Now);
    QCOMPARE(TestSupport::child<QDateEdit>(&dialog, "DateTimePicker1")->date(), Now.date());
    // Now is 10:15:42, but the picker opens at 10:15 with the seconds dropped.
    QCOMPARE(TestSupport::child<QTimeEdit>(&dialog, "DateTimePicker2")->time(), QTime(10, 15));
    QCOMPARE(TestSupport::child<QComboBox>(&dialog, "ComboBox1")->currentText(), QStringLiteral("einmalig"));
    QVERIFY(!TestSupport::child<QCheckBox>(&dialog, "CbAlarmAktiv")->isChecked());
    // A one-shot hides the weekday group, the count field and the old-alarms box; all seven day
    // boxes are still ticked.
    QVERIFY(TestSupport::child<QGroupBox>(&dialog, "gbWochentage")->isHidden());
    QVERIFY(TestSupport::child<QLineEdit>(&dialog, "Edit1")->isHidden());
    QVERIFY(TestSupport::child<QCheckBox>(&dialog, "cbAlteAlarmeNichtAnzeigen")->isHidden());
    for (const char *day :
        { "cbMontag", "cbDienstag", "cbMittwoch", "cbDonnerstag", "cbFreitag", "cbSamstag", "cbSonntag" })
        QVERIFY2(TestSupport::child<QCheckBox>(&dialog, day)->isChecked(), day);
    QVERIFY(!TestSupport::child<QCheckBox>(&dialog, "CbEigenerSound")->isChecked());
    QVERIFY(!TestSupport::child<QLineEdit>(&dialog, "EdSoundPfad")->isEnabled());
    QCOMPARE(TestSupport::child<QLabel>(&dialog, "LbNotizTitel")->textFormat(), Qt::PlainText);

    // Saved unchanged, it is still no alarm; the time is the full minute.
    const NoteAlarmSetting result = dialog.setting();
    QVERIFY(!result.active);
    QCOMPARE(result.title, none.title);
    // The stored time is today at 10:15:00, so no seconds from Now reach the day count.
    QCOMPARE(result.item.Time, days(QDateTime(Now.date(), QTime(10, 15))));
}

void TAlarmdialogTest::opensWithAlarm()
{
    // A custom alarm with values that differ from the defaults in every field checked below.
    NoteAlarmSetting setting
        = alarmAt(QDateTime(QDate(2026, 3, 20), QTime(7, 30, 15)), TAlarmTriggerKind::tkCustom);
    setting.item.CustomUnit = QStringLiteral("Stunden");
    setting.item.CustomValue = 36;
    setting.item.Wochentage = TWochentage::workDays();
    setting.noOldAlarms = true;
    setting.ownSound = true;
    setting.soundPath = QStringLiteral("/home/u/gong.wav");
    TAlarmdialog dialog(setting, nullptr, Now);
    QCOMPARE(TestSupport::child<QComboBox>(&dialog, "ComboBox1")->currentText(), QStringLiteral("Freie Eingabe"));
    QCOMPARE(TestSupport::child<QLineEdit>(&dialog, "Edit1")->text(), QStringLiteral("36"));
    QCOMPARE(TestSupport::child<QComboBox>(&dialog, "ComboBox2")->currentText(), QStringLiteral("Stunden"));
    // A custom kind shows the count field and the weekday group; Saturday stays unticked because
    // only working days were given.
    QVERIFY(!TestSupport::child<QLineEdit>(&dialog, "Edit1")->isHidden());
    QVERIFY(!TestSupport::child<QGroupBox>(&dialog, "gbWochentage")->isHidden());
    QVERIFY(!TestSupport::child<QCheckBox>(&dialog, "cbSamstag")->isChecked());
    QVERIFY(TestSupport::child<QCheckBox>(&dialog, "cbAlteAlarmeNichtAnzeigen")->isChecked());
    QVERIFY(TestSupport::child<QLineEdit>(&dialog, "EdSoundPfad")->isEnabled());

    // Saved unchanged, everything comes back, the seconds of the time included.
    const NoteAlarmSetting result = dialog.setting();
    QVERIFY(result.active);
    // With the picker untouched the time keeps its 15 seconds, unlike the new alarm above, whose
    // seconds were dropped.
    QCOMPARE(result.item.Time, setting.item.Time);
    QCOMPARE(result.item.Kind, TAlarmTriggerKind::tkCustom);
    // CustomRepeat is derived on save: 36 hours are 36 / 24 = 1.5 days.
    QCOMPARE(result.item.CustomRepeat, 1.5);
    QCOMPARE(result.item.Wochentage, TWochentage::workDays());
    // The input never set Name, yet the stored item is called alarm.
    QCOMPARE(result.item.Name, QStringLiteral("alarm"));
    QVERIFY(result.noOldAlarms);
    QCOMPARE(result.soundPath, setting.soundPath);

    // "Abspielen" asks the program to play the file.
    QSignalSpy preview(&dialog, &TAlarmdialog::soundPreviewRequested);
    QTest::mouseClick(TestSupport::child<QPushButton>(&dialog, "playSoundButton"), Qt::LeftButton);
    // value(0) is the first emission, and its first argument is the path from the sound field.
    QCOMPARE(preview.value(0).value(0).toString(), setting.soundPath);
}

void TAlarmdialogTest::saves_data()
{
    QTest::addColumn<QString>("kind"); // ComboBox1's text; empty: the box "Alarm aktiv" is cleared
    QTest::addColumn<QString>("count"); // Edit1
    QTest::addColumn<QString>("unit"); // ComboBox2
    QTest::addColumn<QString>("daysButton"); // btAlle, btWerktage, btWE, "none" (every box cleared)
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("refusal"); // part of the message; empty when saved
    QTest::addColumn<QString>("savedKind");
    QTest::addColumn<double>("customRepeat");
    QTest::addColumn<int>("customValue");
    // The saved weekday bits, compared as an int.
    QTest::addColumn<int>("weekdays");

    // Now falls on this Friday, so the friday rows keep today's date.
    const QDate friday(2026, 3, 13);
    const QDate saturday(2026, 3, 14);
    const QDate sunday(2026, 3, 15);
    // clang-format off
    QTest::newRow("täglich, Werktage")
        << "täglich" << "1" << "Minuten" << "btWerktage" << friday << "" << "tkEachDay" << 0.0 << 0 << 0x1F;
    // A daily alarm dated on a Sunday with working days only is accepted; the excluded days are
    // skipped.
    QTest::newRow("täglich on a weekend day, Werktage: the days are skipped")
        << "täglich" << "1" << "Minuten" << "btWerktage" << sunday << "" << "tkEachDay" << 0.0 << 0 << 0x1F;
    // Custom rows store the interval in days: 90 minutes are 90 / 1440 = 0.0625, 2 weeks are 14,
    // and a year counts 365 days, so 4085 years give 4085 * 365.
    QTest::newRow("90 Minuten") << "Freie Eingabe" << "90" << "Minuten" << "" << friday << ""
                                << "tkCustom" << 0.0625 << 90 << 0x7F;
    QTest::newRow("2 Wochen") << "Freie Eingabe" << "2" << "Wochen" << "" << friday << "" << "tkCustom" << 14.0
                              << 2 << 0x7F;
    // Blanks around the count are trimmed before it is parsed.
    QTest::newRow("blanks around the number")
        << "Freie Eingabe" << " 3 " << "Tage" << "" << friday << "" << "tkCustom" << 3.0 << 3 << 0x7F;
    QTest::newRow("4085 Jahre, the most") << "Freie Eingabe" << "4085" << "Jahre" << "" << friday << ""
                                          << "tkCustom" << 4085 * 365.0 << 4085 << 0x7F;
    // 3 days are not whole weeks, so a Sunday start with working days only is accepted, unlike the
    // 14-day and 2-week rows below.
    QTest::newRow("3 Tage from a Sunday, Werktage: not whole weeks")
        << "Freie Eingabe" << "3" << "Tage" << "btWerktage" << sunday << "" << "tkCustom" << 3.0 << 3 << 0x1F;
    // A one-shot ignores the day boxes: with every box cleared it still saves all days.
    QTest::newRow("einmalig keeps every day")
        << "einmalig" << "1" << "Minuten" << "none" << saturday << "" << "tkOneShot" << 0.0 << 0 << 0x7F;
    // With the alarm switched off, even the count abc is not checked.
    QTest::newRow("switched off: nothing is checked")
        << "" << "abc" << "Minuten" << "none" << friday << "" << "tkOneShot" << 0.0 << 0 << 0x7F;

    const char *wholeNumber = "ganze Zahl ab 1";
    // Each of these counts is refused as not a whole number from 1: zero, a negative, a decimal,
    // empty, letters and exponent notation.
    for (const char *count : { "0", "-3", "1.5", "", "abc", "1e3" })
        QTest::newRow(qPrintable(QStringLiteral("refused: \"%1\"").arg(QLatin1String(count))))
            << "Freie Eingabe" << count << "Minuten" << "" << friday << wholeNumber << "" << 0.0 << 0 << 0;
    // More digits than an int holds are refused, and the message names 2147483647.
    QTest::newRow("refused: too many digits")
        << "Freie Eingabe" << "99999999999999999999" << "Minuten" << "" << friday << "höchstens 2147483647" << ""
        << 0.0 << 0 << 0;
    // 4086 years are refused, and the message names 4085 as the most.
    QTest::newRow("refused: 4086 Jahre overflow")
        << "Freie Eingabe" << "4086" << "Jahre" << "" << friday << "höchstens 4085" << "" << 0.0 << 0 << 0;
    // A daily alarm needs at least one weekday ticked.
    QTest::newRow("refused: no weekday")
        << "täglich" << "1" << "Minuten" << "none" << friday << "mindestens einen Wochentag" << "" << 0.0 << 0 << 0;
    // A weekly or longer alarm dated on a day the filter excludes is refused, and the message
    // names that day.
    QTest::newRow("refused: wöchentlich on a Saturday, Werktage")
        << "wöchentlich" << "1" << "Minuten" << "btWerktage" << saturday << "Samstag" << "" << 0.0 << 0 << 0;
    QTest::newRow("refused: 14-tägig on a Friday, nur WE")
        << "14-tägig" << "1" << "Minuten" << "btWE" << friday << "Freitag" << "" << 0.0 << 0 << 0;
    QTest::newRow("refused: alle 4 Wochen on a Sunday, Werktage")
        << "alle 4 Wochen" << "1" << "Minuten" << "btWerktage" << sunday << "Sonntag" << "" << 0.0 << 0 << 0;
    QTest::newRow("refused: 2 Wochen on a Sunday, Werktage")
        << "Freie Eingabe" << "2" << "Wochen" << "btWerktage" << sunday << "Sonntag" << "" << 0.0 << 0 << 0;
    QTest::newRow("refused: 14 Tage on a Sunday, Werktage")
        << "Freie Eingabe" << "14" << "Tage" << "btWerktage" << sunday << "Sonntag" << "" << 0.0 << 0 << 0;
    // clang-format on
}

void TAlarmdialogTest::saves()
{
    QFETCH(QString, kind);
    QFETCH(QString, count);
    QFETCH(QString, unit);
    QFETCH(QString, daysButton);
    QFETCH(QDate, date);
    QFETCH(QString, refusal);

    TAlarmdialog dialog(NoteAlarmSetting(), nullptr, Now);
    auto *kinds = TestSupport::child<QComboBox>(&dialog, "ComboBox1");
    // An empty kind selects the first entry; the alarm is switched off further down.
    kinds->setCurrentIndex(kind.isEmpty() ? 0 : kinds->findText(kind));
    QVERIFY(kind.isEmpty() || kinds->currentText() == kind);
    TestSupport::child<QLineEdit>(&dialog, "Edit1")->setText(count);
    TestSupport::child<QComboBox>(&dialog, "ComboBox2")->setCurrentText(unit);
    if (daysButton == QLatin1String("none")) {
        for (QCheckBox *box : TestSupport::child<QGroupBox>(&dialog, "gbWochentage")->findChildren<QCheckBox *>())
            box->setChecked(false);
    } else if (!daysButton.isEmpty()) {
        // btAlle, btWerktage and btWE each set the day boxes with one click.
        TestSupport::child<QPushButton>(&dialog, qPrintable(daysButton))->click();
    }
    // Date and time are set after kind and days, at 7:30 in every row.
    TestSupport::child<QDateEdit>(&dialog, "DateTimePicker1")->setDate(date);
    TestSupport::child<QTimeEdit>(&dialog, "DateTimePicker2")->setTime(QTime(7, 30));
    // Changing kind or date switches the alarm on; the row that wants it off clears it last.
    QVERIFY(TestSupport::child<QCheckBox>(&dialog, "CbAlarmAktiv")->isChecked());
    if (kind.isEmpty())
        TestSupport::child<QCheckBox>(&dialog, "CbAlarmAktiv")->setChecked(false);

    // problem() holds the message when the input cannot be saved, and is empty otherwise.
    if (!refusal.isEmpty()) {
        QVERIFY(dialog.problem().has_value());
        QVERIFY2(dialog.problem()->contains(refusal), qPrintable(*dialog.problem()));
        // "Speichern" says so and keeps the dialog open.
        dialog.show();
        // Queued before the click, so the message box that Speichern raises is answered.
        answerNextMessage();
        QTest::mouseClick(TestSupport::child<QPushButton>(&dialog, "BtSpeichern"), Qt::LeftButton);
        // After a refusal nothing is saved and the dialog stays open.
        QVERIFY(!dialog.saved());
        QVERIFY(dialog.isVisible());
        return;
    }
    QVERIFY2(!dialog.problem(), qPrintable(dialog.problem().value_or(QString())));
    dialog.show();
    QTest::mouseClick(TestSupport::child<QPushButton>(&dialog, "BtSpeichern"), Qt::LeftButton);
    QVERIFY(dialog.saved());
    // Saving with the box cleared stores an inactive alarm, and the remaining checks do not apply.
    QCOMPARE(dialog.setting().active, !kind.isEmpty());
    if (kind.isEmpty())
        return;
    const TJvAlarmItem item = dialog.setting().item;
    QTEST(alarmKindName(item.Kind), "savedKind");
    // The stored time is the chosen date at 7:30, not Now.
    QCOMPARE(item.Time, days(QDateTime(date, QTime(7, 30))));
    QTEST(int(item.Wochentage.bits()), "weekdays");
    if (item.Kind == TAlarmTriggerKind::tkCustom) {
        QTEST(item.CustomRepeat, "customRepeat");
        QTEST(int(item.CustomValue), "customValue");
        // The unit is stored as the text chosen in ComboBox2.
        QCOMPARE(item.CustomUnit, unit);
    }
}

void TAlarmdialogTest::hourCarry_data()
{
    QTest::addColumn<int>("startDay"); // days after today
    QTest::addColumn<QTime>("from");
    QTest::addColumn<QTime>("to");
    QTest::addColumn<int>("endDay");

    QTest::newRow("23:59 to 00:00 moves on a day") << 0 << QTime(23, 59) << QTime(0, 0) << 1;
    QTest::newRow("00:00 to 23:59 moves back a day") << 2 << QTime(0, 0) << QTime(23, 59) << 1;
    // The date never moves back before today: from today at 00:00, setting 23:59 stays on day 0.
    QTest::newRow("never before today") << 0 << QTime(0, 0) << QTime(23, 59) << 0;
    QTest::newRow("within the day") << 1 << QTime(22, 0) << QTime(23, 0) << 1;
    // 23:59 to 23:00 does not wrap, so the date stays.
    QTest::newRow("minutes only") << 1 << QTime(23, 59) << QTime(23, 0) << 1;
}

void TAlarmdialogTest::hourCarry()
{
    QFETCH(int, startDay);
    QFETCH(QTime, from);
    QFETCH(QTime, to);
    TAlarmdialog dialog(alarmAt(QDateTime(Now.date().addDays(startDay), from)), nullptr, Now);
    auto *time = TestSupport::child<QTimeEdit>(&dialog, "DateTimePicker2");
    QCOMPARE(time->time(), from);
    // Only the time is set; the date picker has to follow through the dialog's own handling.
    time->setTime(to);
    // The resulting date is counted in days from today, e.g. 23:59 to 00:00 on day 0 gives 1.
    QTEST(int(Now.date().daysTo(TestSupport::child<QDateEdit>(&dialog, "DateTimePicker1")->date())), "endDay");

    // Spinning the hour up from 23 wraps to 00 and carries the date too.
    if (from.hour() == 23 && startDay == 0) {
        // Only the first row starts at 23 on day 0, so this block runs once, with a dialog of its
        // own.
        TAlarmdialog spun(alarmAt(QDateTime(Now.date(), QTime(23, 30))), nullptr, Now);
        auto *picker = TestSupport::child<QTimeEdit>(&spun, "DateTimePicker2");
        picker->setCurrentSection(QDateTimeEdit::HourSection);
        picker->stepUp();
        QCOMPARE(picker->time(), QTime(0, 30));
        QCOMPARE(TestSupport::child<QDateEdit>(&spun, "DateTimePicker1")->date(), Now.date().addDays(1));
    }
}

void TAlarmdialogTest::spinningCarries_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("startDay"); // days after today
    QTest::addColumn<QTime>("from");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QTime>("to");
    QTest::addColumn<int>("endDay");

    const int minute = QDateTimeEdit::MinuteSection;
    const int hour = QDateTimeEdit::HourSection;
    QTest::newRow("minute up carries the hour") << minute << 1 << QTime(6, 59) << 1 << QTime(7, 0) << 1;
    QTest::newRow("minute down borrows from the hour")
        << minute << 1 << QTime(7, 0) << -1 << QTime(6, 59) << 1;
    // Steps carry by the full amount: 6:55 plus 10 minutes gives 7:05, and 23:59 plus one minute
    // gives 0:00 with the date one day on.
    QTest::newRow("ten minutes at once") << minute << 1 << QTime(6, 55) << 10 << QTime(7, 5) << 1;
    QTest::newRow("minute up past midnight carries the date")
        << minute << 0 << QTime(23, 59) << 1 << QTime(0, 0) << 1;
    QTest::newRow("minute down past midnight goes back a day")
        << minute << 2 << QTime(0, 0) << -1 << QTime(23, 59) << 1;
    QTest::newRow("within the hour") << minute << 1 << QTime(6, 30) << 1 << QTime(6, 31) << 1;
    QTest::newRow("hour up past 23 carries the date") << hour << 0 << QTime(23, 30) << 1 << QTime(0, 30) << 1;
}

// The arrow keys, the wheel and the spin buttons all step the field under the cursor.
void TAlarmdialogTest::spinningCarries()
{
    QFETCH(int, section);
    QFETCH(int, startDay);
    QFETCH(QTime, from);
    QFETCH(int, steps);
    TAlarmdialog dialog(alarmAt(QDateTime(Now.date().addDays(startDay), from)), nullptr, Now);
    auto *time = TestSupport::child<QTimeEdit>(&dialog, "DateTimePicker2");
    // stepBy acts on the current section, so the section is chosen first.
    time->setCurrentSection(QDateTimeEdit::Section(section));
    time->stepBy(steps);
    QTEST(time->time(), "to");
    QTEST(
        int(Now.date().daysTo(TestSupport::child<QDateEdit>(&dialog, "DateTimePicker1")->date())), "endDay");
    // After a carry the same section stays selected, so further steps keep moving that field.
    QCOMPARE(time->currentSection(), QDateTimeEdit::Section(section));
}

QTEST_MAIN(TAlarmdialogTest)
#include "talarmdialogtest.moc"
