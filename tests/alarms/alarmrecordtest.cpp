/*
 * Checks the functions that write and read a note's alarm keys in an IniImage. writeAlarmItem and
 * writeWeekdays must give exact bytes, also when run twice. readAlarmItem, readSnoozeItem and
 * readHiddenAlarms must accept or refuse hand-edited values alike. Images are built from text by
 * imageOf and compared through serialize, so each round trip passes the parser. Times go in as
 * wall texts through dayCount and come back through wallText.
 */
#include "fakealarmclock.h"

#include "alarms/alarmrecord.h"
#include "store/inimage.h"

#include <QTest>

#include <cmath>

// Tests the alarm keys of the note record: the exact text written and what the readers take.
class AlarmRecordTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void writesTheKeysByteForByte_data();
    void writesTheKeysByteForByte();
    void readsBackWhatWasWritten();
    void readsUntrustedValues_data();
    void readsUntrustedValues();
    void snoozeKeys();
    void hiddenAlarmsAtStartUp_data();
    void hiddenAlarmsAtStartUp();
    void rescheduledAlarm();
};

namespace {

// The note's section name; its alarm keys live in "Notiz3.JvAlarms1_Alarms", as the expected texts
// show.
const QString Note = QStringLiteral("Notiz3");

// Parses text into a fresh image, so a test reads what a file with these bytes would give.
IniImage imageOf(const QByteArray &text)
{
    IniImage image;
    image.parse(text);
    return image;
}

} // namespace

// Runs before every test function, so every row sees the German locale, whose decimal separator is
// a comma.
void AlarmRecordTest::init()
{
    // Numbers must be written with "." whatever the user's locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// Each row gives one item's fields and the exact section text expected. days is a bit set with bit
// 0 for Montag up to bit 6 for Sonntag: 0x1F sets Montag to Freitag, 0x01 only Montag.
void AlarmRecordTest::writesTheKeysByteForByte_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("time");
    QTest::addColumn<double>("customRepeat");
    QTest::addColumn<QString>("customUnit");
    QTest::addColumn<int>("customValue");
    QTest::addColumn<int>("days");
    QTest::addColumn<QByteArray>("expected");

    // The time is the day count plus the part of the day: 07:30 is 7.5 / 24 = 0.3125. A repeat of
    // 1.0 is written as "1", without a decimal point.
    QTest::newRow("daily 07:30 on work days")
        << int(TAlarmTriggerKind::tkEachDay) << "2026-03-13 07:30" << 1.0 << "Minuten" << 1 << 0x1F
        << QByteArray("[Notiz3.JvAlarms1_Alarms]\r\nItem0_Kind=tkEachDay\r\nItem0_Time=46094.3125\r\n"
                      "Item0_CustomRepeat=1\r\nItem0_CustomUnit=Minuten\r\nItem0_CustomValue=1\r\n"
                      "Montag=1\r\nDienstag=1\r\nMittwoch=1\r\nDonnerstag=1\r\nFreitag=1\r\nSamstag=0\r\n"
                      "Sonntag=0\r\n\r\n");
    // 12:00 gives the fraction 0.5, 0.0625 is written with all its digits, and 0x7F sets all seven
    // weekday keys.
    QTest::newRow("custom 90 minutes at noon")
        << int(TAlarmTriggerKind::tkCustom) << "2026-03-13 12:00" << 0.0625 << "Minuten" << 90 << 0x7F
        << QByteArray("[Notiz3.JvAlarms1_Alarms]\r\nItem0_Kind=tkCustom\r\nItem0_Time=46094.5\r\n"
                      "Item0_CustomRepeat=0.0625\r\nItem0_CustomUnit=Minuten\r\nItem0_CustomValue=90\r\n"
                      "Montag=1\r\nDienstag=1\r\nMittwoch=1\r\nDonnerstag=1\r\nFreitag=1\r\nSamstag=1\r\n"
                      "Sonntag=1\r\n\r\n");
    // 08:30 is 8.5 / 24 = 0.354166…, written rounded to ten decimal places as 40616.3541666667.
    QTest::newRow("custom 2 weeks at 08:30")
        << int(TAlarmTriggerKind::tkCustom) << "2011-03-14 08:30" << 14.0 << "Wochen" << 2 << 0x01
        << QByteArray("[Notiz3.JvAlarms1_Alarms]\r\nItem0_Kind=tkCustom\r\nItem0_Time=40616.3541666667\r\n"
                      "Item0_CustomRepeat=14\r\nItem0_CustomUnit=Wochen\r\nItem0_CustomValue=2\r\n"
                      "Montag=1\r\nDienstag=0\r\nMittwoch=0\r\nDonnerstag=0\r\nFreitag=0\r\nSamstag=0\r\n"
                      "Sonntag=0\r\n\r\n");
}

// Lines end in CRLF and the section ends with an empty line, as the expected bytes show.
void AlarmRecordTest::writesTheKeysByteForByte()
{
    QFETCH(int, kind);
    QFETCH(QString, time);
    QFETCH(double, customRepeat);
    QFETCH(QString, customUnit);
    QFETCH(int, customValue);
    QFETCH(int, days);
    QFETCH(QByteArray, expected);

    TJvAlarmItem item;
    item.Kind = TAlarmTriggerKind(kind);
    item.Time = dayCount(time);
    item.CustomRepeat = customRepeat;
    item.CustomUnit = customUnit;
    item.CustomValue = customValue;
    IniImage image;
    writeAlarmItem(image, Note, item);
    writeWeekdays(image, Note, TWochentage(quint8(days)));
    QCOMPARE(image.serialize(), expected);

    // Written again over itself: same bytes, same item.
    writeAlarmItem(image, Note, item);
    writeWeekdays(image, Note, TWochentage(quint8(days)));
    QCOMPARE(image.serialize(), expected);
}

// Writes an item, serializes and parses it again, then reads it back: every field, the weekday set
// included, must survive.
void AlarmRecordTest::readsBackWhatWasWritten()
{
    TJvAlarmItem item;
    item.Kind = TAlarmTriggerKind::tkEachMonth;
    item.Time = dayCount(QStringLiteral("2026-01-31 09:00"));
    item.CustomRepeat = 0.0625;
    item.CustomUnit = QStringLiteral("Stunden");
    item.CustomValue = 7;
    // 0x55 sets bits 0, 2, 4 and 6: Montag, Mittwoch, Freitag and Sonntag.
    item.Wochentage = TWochentage(0x55);
    IniImage image;
    writeAlarmItem(image, Note, item);
    writeWeekdays(image, Note, item.Wochentage);

    const IniImage reread = imageOf(image.serialize());
    const std::optional<TJvAlarmItem> back = readAlarmItem(reread, Note);
    QVERIFY(back);
    QCOMPARE(back->Kind, item.Kind);
    // The time is compared as wall text to the millisecond.
    QCOMPARE(wallText(back->Time), QStringLiteral("2026-01-31 09:00:00.000"));
    QCOMPARE(back->CustomRepeat, 0.0625);
    QCOMPARE(back->CustomUnit, item.CustomUnit);
    QCOMPARE(back->CustomValue, 7);
    QCOMPARE(back->Wochentage, item.Wochentage);
    // readCustomRepeat reads the same key on its own and must agree with readAlarmItem.
    QCOMPARE(readCustomRepeat(reread, Note), 0.0625);
}

// Unusable rows leave the other columns at zero; the test returns before comparing them.
void AlarmRecordTest::readsUntrustedValues_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("time");
    QTest::addColumn<double>("customRepeat");
    QTest::addColumn<int>("customValue");
    QTest::addColumn<int>("days");

    const int oneShot = int(TAlarmTriggerKind::tkOneShot);
    const int daily = int(TAlarmTriggerKind::tkEachDay);
    // With no item keys every field takes its default. "0" is no date text, so dayCount falls back
    // to the number 0.
    QTest::newRow("section missing: the defaults")
        << QByteArray() << true << oneShot << "0" << 1.0 << 1 << 127;
    QTest::newRow("kind in any case") << QByteArray("Item0_Kind=TKEACHDAY\r\nItem0_Time=46094.5\r\n") << true
                                      << daily << "2026-03-13 12:00" << 1.0 << 1 << 127;
    QTest::newRow("empty kind is the default") << QByteArray("Item0_Kind=\r\nItem0_Time=46094.5\r\n") << true
                                               << oneShot << "2026-03-13 12:00" << 1.0 << 1 << 127;
    QTest::newRow("unknown kind") << QByteArray("Item0_Kind=tkDaily\r\nItem0_Time=46094.5\r\n") << false << 0
                                  << "" << 0.0 << 0 << 0;
    QTest::newRow("kind as a number")
        << QByteArray("Item0_Kind=5\r\nItem0_Time=46094.5\r\n") << false << 0 << "" << 0.0 << 0 << 0;
    // A comma in the time is refused here, unlike the quick-reminder file, whose reader accepts
    // "46094,375".
    QTest::newRow("time with a comma")
        << QByteArray("Item0_Kind=tkEachDay\r\nItem0_Time=46094,5\r\n") << false << 0 << "" << 0.0 << 0 << 0;
    QTest::newRow("time NAN") << QByteArray("Item0_Time=NAN\r\n") << false << 0 << "" << 0.0 << 0 << 0;
    QTest::newRow("time INF") << QByteArray("Item0_Time=INF\r\n") << false << 0 << "" << 0.0 << 0 << 0;
    QTest::newRow("time negative") << QByteArray("Item0_Time=-2\r\n") << false << 0 << "" << 0.0 << 0 << 0;
    QTest::newRow("time absurd") << QByteArray("Item0_Time=1E300\r\n") << false << 0 << "" << 0.0 << 0 << 0;
    QTest::newRow("time garbage") << QByteArray("Item0_Time=morgen\r\n") << false << 0 << "" << 0.0 << 0 << 0;
    // Unreadable numbers fall back to 1. An unreadable weekday value keeps that day set, so only
    // Montag and Sonntag are cleared: 127 − 1 − 64 = 62 = 0x3E.
    QTest::newRow("bad numbers give their defaults")
        << QByteArray("Item0_Kind=tkCustom\r\nItem0_Time=46094.5\r\nItem0_CustomRepeat=viel\r\n"
                      "Item0_CustomValue=x\r\nMontag=0\r\nDienstag=nein\r\nSonntag=0\r\n")
        << true << int(TAlarmTriggerKind::tkCustom) << "2026-03-13 12:00" << 1.0 << 1 << 0x3E;
    // Zero is kept as it is, not replaced by the default 1.
    QTest::newRow("a custom interval of 0 is read as it is")
        << QByteArray("Item0_Kind=tkCustom\r\nItem0_Time=46094.5\r\nItem0_CustomRepeat=0\r\n") << true
        << int(TAlarmTriggerKind::tkCustom) << "2026-03-13 12:00" << 0.0 << 1 << 127;
}

void AlarmRecordTest::readsUntrustedValues()
{
    QFETCH(QByteArray, keys);
    QFETCH(bool, usable);
    QFETCH(int, kind);
    QFETCH(QString, time);
    QFETCH(double, customRepeat);
    QFETCH(int, customValue);
    QFETCH(int, days);

    // The note section is marked active, so readHiddenAlarms yields a record for a usable item.
    const IniImage image
        = imageOf("[Notiz3]\r\nJvAlarms1_Active=TRUE\r\n\r\n[Notiz3.JvAlarms1_Alarms]\r\n" + keys);
    const std::optional<TJvAlarmItem> item = readAlarmItem(image, Note);
    QCOMPARE(item.has_value(), usable);
    // The hidden-note reader agrees: an unusable item gives no record.
    QCOMPARE(readHiddenAlarms(image, Note).size(), usable ? 1 : 0);
    if (!item)
        return;
    QCOMPARE(int(item->Kind), kind);
    QCOMPARE(item->Time, dayCount(time));
    QCOMPARE(item->CustomRepeat, customRepeat);
    QCOMPARE(item->CustomValue, customValue);
    QCOMPARE(int(item->Wochentage.bits()), days);
    // No row sets CustomUnit, so its default "Minuten" is expected throughout.
    QCOMPARE(item->CustomUnit, QStringLiteral("Minuten"));
}

// An item 0 alone gives no snooze. writeAlarmKindAndTime for index 1 writes only Kind and Time,
// and the snooze read back carries all weekdays.
void AlarmRecordTest::snoozeKeys()
{
    IniImage image;
    TJvAlarmItem alarm;
    alarm.Kind = TAlarmTriggerKind::tkEachHour;
    alarm.Time = dayCount(QStringLiteral("2026-03-13 09:00"));
    alarm.CustomUnit = QStringLiteral("Minuten");
    writeAlarmItem(image, Note, alarm);
    QVERIFY(!readSnoozeItem(image, Note));

    TJvAlarmItem snooze;
    snooze.Time = dayCount(QStringLiteral("2026-03-13 08:10"));
    writeAlarmKindAndTime(image, Note, 1, snooze);
    const QString section = alarmItemsSection(Note);
    QCOMPARE(image.value(section, QStringLiteral("Item1_Kind")), QStringLiteral("tkOneShot"));
    QVERIFY(!image.hasKey(section, QStringLiteral("Item1_CustomRepeat")));

    const std::optional<TJvAlarmItem> back = readSnoozeItem(imageOf(image.serialize()), Note);
    QVERIFY(back);
    QCOMPARE(back->Kind, TAlarmTriggerKind::tkOneShot);
    QCOMPARE(wallText(back->Time), QStringLiteral("2026-03-13 08:10:00.000"));
    QCOMPARE(back->Wochentage, TWochentage::all());

    // All five Item1_ keys go, whoever wrote them; item 0 stays.
    image.setValue(section, QStringLiteral("item1_customunit"), QStringLiteral("Minuten"));
    removeSnoozeItem(image, Note);
    for (const QString &key : image.keys(section))
        QVERIFY2(!key.startsWith(QLatin1String("Item1_"), Qt::CaseInsensitive), qPrintable(key));
    QVERIFY(readAlarmItem(image, Note));
}

void AlarmRecordTest::hiddenAlarmsAtStartUp_data()
{
    QTest::addColumn<QByteArray>("note");
    QTest::addColumn<QByteArray>("alarms");
    QTest::addColumn<QStringList>("expected"); // kind, time, days, no-old per record

    // Samstag=0 and Sonntag=0 clear bits 5 and 6: 127 − 32 − 64 = 31.
    const QByteArray daily = "Item0_Kind=tkEachDay\r\nItem0_Time=46094.3125\r\nSamstag=0\r\nSonntag=0\r\n";
    // NoOldAlarms counts from "true" in lower case, while the rows below show that Active counts
    // only as "TRUE".
    QTest::newRow("active") << QByteArray("JvAlarms1_Active=TRUE\r\nJvAlarms1_NoOldAlarms=true\r\n") << daily
                            << QStringList { "tkEachDay 2026-03-13 07:30:00.000 31 1" };
    QTest::newRow("inactive") << QByteArray("JvAlarms1_Active=FALSE\r\n") << daily << QStringList();
    QTest::newRow("active only when exactly TRUE")
        << QByteArray("JvAlarms1_Active=true\r\n") << daily << QStringList();
    // Day count 0 comes back as 1899-12-30 00:00.
    QTest::newRow("no alarm keys: a one-shot at 0")
        << QByteArray("JvAlarms1_Active=TRUE\r\n") << QByteArray()
        << QStringList { "tkOneShot 1899-12-30 00:00:00.000 127 0" };
    // A pending snooze comes back as a one-shot record of its own.
    QTest::newRow("with a snooze") << QByteArray("JvAlarms1_Active=TRUE\r\n")
                                   << daily + "Item1_Kind=tkOneShot\r\nItem1_Time=46094.35\r\n"
                                   << QStringList { "tkEachDay 2026-03-13 07:30:00.000 31 0",
                                          "tkOneShot 2026-03-13 08:24:00.000 127 0" };
    // The snooze above, 46094.35, is 0.35 × 24 = 8.4 hours, so 08:24. Here an unusable item 1
    // drops only the snooze record; item 0 still gives its own.
    QTest::newRow("an unusable snooze is left out")
        << QByteArray("JvAlarms1_Active=TRUE\r\n") << daily + "Item1_Time=nie\r\n"
        << QStringList { "tkEachDay 2026-03-13 07:30:00.000 31 0" };
    // A time that cannot become a wall time yields no record, and the reader must not fail.
    QTest::newRow("unconvertible time: no record, no failure")
        << QByteArray("JvAlarms1_Active=TRUE\r\n") << QByteArray("Item0_Kind=tkEachDay\r\nItem0_Time=1E5\r\n")
        << QStringList();
}

void AlarmRecordTest::hiddenAlarmsAtStartUp()
{
    QFETCH(QByteArray, note);
    QFETCH(QByteArray, alarms);
    QFETCH(QStringList, expected);

    // Note keys go under [Notiz3] and item keys under its alarm section, as a stored note holds
    // them.
    const IniImage image = imageOf("[Notiz3]\r\n" + note + "\r\n[Notiz3.JvAlarms1_Alarms]\r\n" + alarms);
    QStringList actual;
    for (const THiddenAlarm &record : readHiddenAlarms(image, Note)) {
        QCOMPARE(record.name, Note);
        // Each record becomes one text, so whole lists compare at once, in the order read.
        actual.append(QStringLiteral("%1 %2 %3 %4")
                          .arg(alarmKindName(record.kind), wallText(record.time))
                          .arg(record.days.bits())
                          .arg(int(record.noOldAlarms)));
    }
    QCOMPARE(actual, expected);
}

// 46095.333… is Saturday 2026-03-14 08:00. Rescheduling to Monday writes 46097.333…, two days
// more, and a German caption with the weekday abbreviation.
void AlarmRecordTest::rescheduledAlarm()
{
    IniImage image = imageOf("[Notiz3]\r\nJvAlarms1_Active=TRUE\r\n\r\n[Notiz3.JvAlarms1_Alarms]\r\n"
                             "Item0_Kind=tkEachDay\r\nItem0_Time=46095.3333333333\r\n");
    writeRescheduledAlarm(image, Note, dayCount(QStringLiteral("2026-03-16 08:00")));
    QCOMPARE(image.value(alarmItemsSection(Note), QStringLiteral("Item0_Time")),
        QStringLiteral("46097.3333333333"));
    QCOMPARE(image.value(Note, QStringLiteral("LbAlarmZeitAnzeige_Caption")),
        QStringLiteral("Alarm:Mo., 16.03.2026 08:00"));

    // An ended alarm is switched off; its keys stay, and no hidden record comes back.
    writeAlarmEnded(image, Note);
    QCOMPARE(image.value(Note, QStringLiteral("JvAlarms1_Active")), QStringLiteral("FALSE"));
    QCOMPARE(image.value(Note, QStringLiteral("MnErinnerung_Checked")), QStringLiteral("FALSE"));
    QCOMPARE(image.value(Note, QStringLiteral("LbAlarmZeitAnzeige_Visible")), QStringLiteral("FALSE"));
    QVERIFY(image.hasKey(alarmItemsSection(Note), QStringLiteral("Item0_Kind")));
    // With Active now FALSE the hidden reader returns nothing, as in the "inactive" row.
    QVERIFY(readHiddenAlarms(image, Note).isEmpty());
}

// Builds a test main that needs no GUI.
QTEST_GUILESS_MAIN(AlarmRecordTest)
#include "alarmrecordtest.moc"
