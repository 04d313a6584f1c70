#include "merkosprocess.h"
#include "store/inimage.h"
#include "testsupport.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QThread>
#include <QtTest>

namespace {

// Days since 1899-12-30 of a local time, as the records hold it.
QByteArray dayText(const QDateTime &time)
{
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    const qint64 ms = base.msecsTo(QDateTime(time.date(), time.time()));
    return QByteArray::number(double(ms) / 86400000.0, 'f', 10);
}

QByteArray note(
    int number, const QByteArray &title, bool visible, const QByteArray &kind, const QDateTime &due)
{
    const QByteArray section = "Notiz" + QByteArray::number(number);
    return "[" + section + "]\nlbNotizTitel_Caption=" + title + "\nSichtbar=" + (visible ? "1" : "0")
        + "\nJvAlarms1_Active=TRUE\nMnErinnerung_Checked=TRUE\nLbAlarmZeitAnzeige_Visible=TRUE\n\n[" + section
        + ".JvAlarms1_Alarms]\nItem0_Kind=" + kind + "\nItem0_Time=" + dayText(due) + "\n\n";
}

const QByteArray Settings = "[Grundeinstellungen]\nTitelabfrage=0\nAutostart=0\nShowHints=0\n\n";

IniImage onDisk()
{
    IniImage image(MerkosProcess::dataFolder() + QStringLiteral("merki.ini"));
    image.load();
    return image;
}

void start(MerkosProcess &merkos, const QByteArray &ini)
{
    QVERIFY(TestSupport::writeFile(
        MerkosProcess::dataFolder() + QStringLiteral("merki.ini"), TestSupport::crlf(ini)));
    QVERIFY(merkos.start());
}

} // namespace

// The real program on a real X server: alarms set in the records fire on time.
class AlarmE2ETest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void alarmOpensItsWindowAndSnoozes();
    void hiddenNoteComesBackWithItsAlarm();
};

void AlarmE2ETest::alarmOpensItsWindowAndSnoozes()
{
    QVERIFY(TestSupport::writeFile(
        MerkosProcess::dataFolder() + QStringLiteral("Notiz1.rtf"), "{\\rtf1\\ansi Zahnarzt anrufen\\par}"));
    MerkosProcess merkos;
    start(merkos, Settings + note(1, "Weckruf", true, "tkEachHour", QDateTime::currentDateTime().addSecs(4)));
    QCOMPARE(MerkosProcess::waitForNoteWindows(1).size(), 1);

    // A few seconds later the alarm window shows the note, titled like it.
    const QStringList alarm = MerkosProcess::waitForWindows(QStringLiteral("^Weckruf$"), 1, 15000);
    QCOMPARE(alarm.size(), 1);
    QThread::msleep(500);

    // Its text is the note's: select it all and copy it.
    MerkosProcess::xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), alarm[0],
        QStringLiteral("30"), QStringLiteral("20"), QStringLiteral("click"), QStringLiteral("1") });
    QThread::msleep(300);
    MerkosProcess::key(QStringLiteral("ctrl+a ctrl+c"));
    QTRY_COMPARE_WITH_TIMEOUT(
        QGuiApplication::clipboard()->text().trimmed(), QStringLiteral("Zahnarzt anrufen"), 5000);

    // "erneut erinnern in" 1 "Minuten", then Enter: the snooze is written as the second item.
    MerkosProcess::key(QStringLiteral("Tab Tab ctrl+a 1 Return"));
    QTRY_VERIFY_WITH_TIMEOUT(MerkosProcess::windows(QStringLiteral("^Weckruf$")).isEmpty(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(
        onDisk().value(QStringLiteral("Notiz1.JvAlarms1_Alarms"), QStringLiteral("Item1_Kind")),
        QStringLiteral("tkOneShot"), 5000);
    const IniImage ini = onDisk();
    const double snooze
        = ini.value(QStringLiteral("Notiz1.JvAlarms1_Alarms"), QStringLiteral("Item1_Time")).toDouble();
    const double next
        = ini.value(QStringLiteral("Notiz1.JvAlarms1_Alarms"), QStringLiteral("Item0_Time")).toDouble();
    const double now = dayText(QDateTime::currentDateTime()).toDouble();
    QVERIFY2(snooze > now && snooze <= now + 61.0 / 86400, qPrintable(QString::number(snooze - now)));
    QVERIFY(next > now + 0.95 / 24);
    QCOMPARE(merkos.terminate(), 0);
}

void AlarmE2ETest::hiddenNoteComesBackWithItsAlarm()
{
    MerkosProcess merkos;
    start(merkos,
        Settings + note(1, "Sichtbar", true, "tkEachDay", QDateTime::currentDateTime().addDays(1))
            + note(2, "Versteckt", false, "tkOneShot", QDateTime::currentDateTime().addSecs(3)));
    QCOMPARE(MerkosProcess::waitForNoteWindows(1).size(), 1);

    // The hidden note comes up as a window with its alarm window over it.
    QCOMPARE(MerkosProcess::waitForWindows(QStringLiteral("^Versteckt$"), 1, 15000).size(), 1);
    QCOMPARE(MerkosProcess::noteWindows().size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(
        onDisk().value(QStringLiteral("Notiz2"), QStringLiteral("Sichtbar")), QStringLiteral("1"), 5000);
    MerkosProcess::key(QStringLiteral("Return"));
    QTRY_VERIFY_WITH_TIMEOUT(MerkosProcess::windows(QStringLiteral("^Versteckt$")).isEmpty(), 5000);
    // The one-shot alarm has ended; the note stays shown.
    QTRY_COMPARE_WITH_TIMEOUT(onDisk().value(QStringLiteral("Notiz2"), QStringLiteral("JvAlarms1_Active")),
        QStringLiteral("FALSE"), 5000);
    QCOMPARE(MerkosProcess::noteWindows().size(), 2);
    QCOMPARE(merkos.terminate(), 0);
}

QTEST_MAIN(AlarmE2ETest)
#include "alarme2etest.moc"
