/*
 * Checks HiddenAlarmList. addNote takes the alarm records of hidden notes from an IniImage. Each
 * check with a wall time returns one step for one note: NotDue, Show, Reschedule or Drop. A step
 * that moves or ends an alarm also writes the note's keys into the same image, so the tests read
 * it back with readAlarmItem and readHiddenAlarms.
 */
#include "fakealarmclock.h"

#include "alarms/alarmrecord.h"
#include "alarms/hiddenalarms.h"
#include "store/inimage.h"

#include <QTest>

// Tests the check of hidden notes' alarms against the image of merki.ini.
class HiddenAlarmsTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void unshownFiringMovesOnUnseen();
    void oneRecordPerTickLaterFirst();
    void snoozeBringsTheNoteBack();
    void endedAlarmIsSwitchedOff();
    void missingSectionOpensNothing();
};

namespace {

// A hidden note with the given alarm keys.
void addHiddenNote(IniImage &image, const QString &section, const QByteArray &kind, const QString &time,
    const QByteArray &extra = QByteArray())
{
    // The note is parsed as text first and each of its keys is then copied into image, so several
    // notes can share one image. The note carries Sichtbar=0, and its time is written with ten
    // decimals.
    IniImage note;
    note.parse("[" + section.toLatin1() + "]\r\nSichtbar=0\r\nJvAlarms1_Active=TRUE\r\n\r\n["
        + section.toLatin1() + ".JvAlarms1_Alarms]\r\nItem0_Kind=" + kind
        + "\r\nItem0_Time=" + QByteArray::number(dayCount(time), 'f', 10) + "\r\n" + extra);
    for (const QString &s : note.sections()) {
        for (const QString &key : note.keys(s))
            image.setValue(s, key, note.value(s, key));
    }
}

} // namespace

void HiddenAlarmsTest::init()
{
    // The same German default locale as the other alarm tests, set before every test function.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void HiddenAlarmsTest::unshownFiringMovesOnUnseen()
{
    // Daily on work days, its first date set to a Saturday, checked on that Saturday.
    IniImage image;
    // 2026-03-14 is a Saturday and both weekend days are cleared, so this firing is not shown. The
    // note moves to Monday 2026-03-16 08:00 in the list and in the image, caption included.
    addHiddenNote(image, QStringLiteral("Notiz4"), "tkEachDay", QStringLiteral("2026-03-14 08:00"),
        "Samstag=0\r\nSonntag=0\r\n");
    HiddenAlarmList list;
    list.addNote(image, QStringLiteral("Notiz4"));
    QCOMPARE(list.records().size(), 1);

    const HiddenAlarmList::Result result
        = list.check(image, wallMs(QStringLiteral("2026-03-14 08:00:00.500")));
    QCOMPARE(result.action, HiddenAlarmStep::Reschedule);
    QCOMPARE(result.note, QStringLiteral("Notiz4"));
    QCOMPARE(wallText(list.records()[0].time), QStringLiteral("2026-03-16 08:00:00.000"));
    const std::optional<TJvAlarmItem> item = readAlarmItem(image, QStringLiteral("Notiz4"));
    QVERIFY(item);
    QCOMPARE(wallText(item->Time), QStringLiteral("2026-03-16 08:00:00.000"));
    QCOMPARE(image.value(QStringLiteral("Notiz4"), QStringLiteral("LbAlarmZeitAnzeige_Caption")),
        QStringLiteral("Alarm:Mo., 16.03.2026 08:00"));
    // One second later the moved record is not due.
    QCOMPARE(
        list.check(image, wallMs(QStringLiteral("2026-03-14 08:00:01"))).action, HiddenAlarmStep::NotDue);
}

void HiddenAlarmsTest::oneRecordPerTickLaterFirst()
{
    IniImage image;
    HiddenAlarmList list;
    // Two one-shot notes at the same time. Each check hands out one note: Notiz2, added later,
    // comes first, and Notiz1 follows on the tick 500 ms later.
    for (const char *note : { "Notiz1", "Notiz2" }) {
        addHiddenNote(image, QLatin1String(note), "tkOneShot", QStringLiteral("2026-03-13 09:00"));
        list.addNote(image, QLatin1String(note));
    }
    const qint64 now = wallMs(QStringLiteral("2026-03-13 09:00:01"));
    HiddenAlarmList::Result result = list.check(image, now);
    QCOMPARE(result.action, HiddenAlarmStep::Show);
    QCOMPARE(result.note, QStringLiteral("Notiz2"));
    result = list.check(image, now + 500);
    QCOMPARE(result.action, HiddenAlarmStep::Show);
    QCOMPARE(result.note, QStringLiteral("Notiz1"));
    QVERIFY(list.records().isEmpty());
}

void HiddenAlarmsTest::snoozeBringsTheNoteBack()
{
    // Hourly alarm ahead, its snooze due: after a restart the snooze still brings the note back.
    IniImage image;
    // Item 0 is hourly at 10:00 and item 1 is a snooze at 09:10; addNote yields one record for
    // each.
    addHiddenNote(image, QStringLiteral("Notiz5"), "tkEachHour", QStringLiteral("2026-03-13 10:00"),
        "Item1_Kind=tkOneShot\r\nItem1_Time="
            + QByteArray::number(dayCount(QStringLiteral("2026-03-13 09:10")), 'f', 10) + "\r\n");
    HiddenAlarmList list;
    list.addNote(image, QStringLiteral("Notiz5"));
    QCOMPARE(list.records().size(), 2);
    // At 09:05 neither is due; just after 09:10 the snooze shows the note.
    QCOMPARE(list.check(image, wallMs(QStringLiteral("2026-03-13 09:05"))).action, HiddenAlarmStep::NotDue);
    const HiddenAlarmList::Result result
        = list.check(image, wallMs(QStringLiteral("2026-03-13 09:10:00.500")));
    QCOMPARE(result.action, HiddenAlarmStep::Show);
    QVERIFY(list.records().isEmpty()); // both records of the note go
}

void HiddenAlarmsTest::endedAlarmIsSwitchedOff()
{
    IniImage image;
    addHiddenNote(image, QStringLiteral("Notiz6"), "tkEachWorkDay", QStringLiteral("2026-03-14 08:00"),
        "Samstag=0\r\nSonntag=0\r\n");
    // Notiz7 is more than a day past its one-shot time and has NoOldAlarms set; Notiz6 is an hour
    // past its work-day time.
    addHiddenNote(image, QStringLiteral("Notiz7"), "tkOneShot", QStringLiteral("2026-03-13 08:00"));
    image.setValue(QStringLiteral("Notiz7"), QStringLiteral("JvAlarms1_NoOldAlarms"), QStringLiteral("TRUE"));
    HiddenAlarmList list;
    list.addNote(image, QStringLiteral("Notiz6"));
    list.addNote(image, QStringLiteral("Notiz7"));

    const qint64 now = wallMs(QStringLiteral("2026-03-14 09:00"));
    // The old one-shot ends without the note coming back; the work-day kind cannot move on.
    for (const char *note : { "Notiz7", "Notiz6" }) {
        const HiddenAlarmList::Result result = list.check(image, now);
        QCOMPARE(result.action, HiddenAlarmStep::Drop);
        QCOMPARE(result.note, QLatin1String(note));
        QCOMPARE(
            image.value(QLatin1String(note), QStringLiteral("JvAlarms1_Active")), QStringLiteral("FALSE"));
        QVERIFY(readHiddenAlarms(image, QLatin1String(note)).isEmpty()); // not again at the next start
    }
    QVERIFY(list.records().isEmpty());
    // With no records left the list reports NotDue.
    QCOMPARE(list.check(image, now + 500).action, HiddenAlarmStep::NotDue);
}

void HiddenAlarmsTest::missingSectionOpensNothing()
{
    IniImage image;
    addHiddenNote(image, QStringLiteral("Notiz8"), "tkOneShot", QStringLiteral("2026-03-13 08:00"));
    HiddenAlarmList list;
    list.addNote(image, QStringLiteral("Notiz8"));
    // Both sections go after addNote, so the record names a note the image no longer has.
    image.removeSection(QStringLiteral("Notiz8"));
    image.removeSection(QStringLiteral("Notiz8.JvAlarms1_Alarms"));
    const HiddenAlarmList::Result result = list.check(image, wallMs(QStringLiteral("2026-03-13 09:00")));
    QCOMPARE(result.action, HiddenAlarmStep::Drop);
    QVERIFY(list.records().isEmpty());
    QVERIFY(image.sections().isEmpty()); // nothing written for a note that is gone
    // The drop already took the only record, so removeNote finds nothing and returns 0.
    QCOMPARE(list.removeNote(QStringLiteral("Notiz8")), 0);
}

QTEST_GUILESS_MAIN(HiddenAlarmsTest)
#include "hiddenalarmstest.moc"
