/*
 * Checks the quick-reminder text format of QuickAlarms and the list kept by QuickAlarmList. write
 * must give exact bytes, and read must recover every whole reminder from damaged, cut or oversized
 * files; each read result is also written and read again. The list gives each appended reminder an
 * id, reports due reminders, removes them by id, and loads and saves a file in a temporary
 * directory.
 */
#include "fakealarmclock.h"

#include "alarms/quickalarms.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Tests the quick-reminder file and the check of due reminders.
class QuickAlarmsTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void writesTheFileByteForByte();
    void reading_data();
    void reading();
    void boundsUntrustedSizes();
    void refusesMarkerLinesInDetails();
    void dueRemindersAreRemovedByIdentity();
    void oldRemindersAreDroppedUnseen();
    void loadAndSave();
};

namespace {

// A reminder at the given wall time as a day count, with every flag left at its default.
TQuickAlarm reminder(const char *time, const char *title, const char *details = "")
{
    TQuickAlarm r;
    r.time = dayCount(QLatin1String(time));
    r.title = QString::fromUtf8(title);
    r.details = QString::fromUtf8(details);
    return r;
}

// One reminder as the file holds it, time given as its text.
QByteArray entry(const QByteArray &time, const QByteArray &title, const QByteArray &details,
    const QByteArray &flags = "False\r\nTrue\r\nwhEinmalig\r\n0\r\n1111111\r\n")
{
    return "--~QuickAlarm--BEGIN~--\r\n" + time + "\r\n" + flags + title + "\r\n" + details
        + "--~QuickAlarm--END~--\r\n\r\n";
}

// The closing line; an empty list writes only this.
const QByteArray Eof = "QuickAlarms - ##EOF##\r\n";

// Each reminder as "time|title|details|noOld sound type count days" for compact comparison.
QStringList describe(const QVector<TQuickAlarm> &reminders)
{
    QStringList out;
    for (const TQuickAlarm &r : reminders) {
        out.append(QStringLiteral("%1|%2|%3|%4 %5 %6 %7 %8")
                       .arg(wallText(r.time).left(16), r.title, r.details)
                       .arg(int(r.noOldAlarm))
                       .arg(int(r.sound))
                       .arg(repeatTypeName(r.repeatType))
                       .arg(r.repeatCount)
                       .arg(r.weekdays.bits()));
    }
    return out;
}

} // namespace

void QuickAlarmsTest::init()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void QuickAlarmsTest::writesTheFileByteForByte()
{
    QCOMPARE(QuickAlarms::write({}), Eof);

    TQuickAlarm first = reminder("2026-03-13 09:00", "Zahnarzt", "Karte mitnehmen\nÜberweisung");
    first.noOldAlarm = true;
    TQuickAlarm second = reminder("2026-03-13 12:00", "Mittag");
    second.sound = false;
    // Details lines end in CRLF and Ü is the one byte 0xDC. The literal is split because a hex
    // escape would take the following b as one more hex digit.
    const QByteArray expected = entry("46094.375", "Zahnarzt",
                                    "Karte mitnehmen\r\n\xDC"
                                    "berweisung\r\n",
                                    "True\r\nTrue\r\nwhEinmalig\r\n0\r\n1111111\r\n")
        + entry("46094.5", "Mittag", "\r\n", "False\r\nFalse\r\nwhEinmalig\r\n0\r\n1111111\r\n") + Eof;
    QCOMPARE(QuickAlarms::write({ first, second }), expected);
    QCOMPARE(describe(QuickAlarms::read(expected)), describe({ first, second }));
}

void QuickAlarmsTest::reading_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected");

    // A default reminder at 09:00 titled Zahnarzt; 127 is the weekday string 1111111.
    const QString plain = QStringLiteral("2026-03-13 09:00|Zahnarzt||0 1 whEinmalig 0 127");
    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("only the end") << Eof << QStringList();
    // "46094,375" reads like 46094.375; 09:00 is 0.375 of a day.
    QTest::newRow("comma as decimal separator")
        << entry("46094,375", "Zahnarzt", "\r\n") + Eof << QStringList { plain };
    // TRUE and 0 are read as flag values, and the five digits 10101 give the weekday bits 21.
    QTest::newRow("flags in other forms")
        << entry("46094.375", "Zahnarzt", "\r\n", "TRUE\r\n0\r\nwhTage\r\n3\r\n10101\r\n") + Eof
        << QStringList { "2026-03-13 09:00|Zahnarzt||1 0 whTage 3 21" };
    // Each bad flag keeps its initial value, but an empty weekdays line gives 0 days, not 127.
    QTest::newRow("unreadable flags take their initial values")
        << entry("46094.375", "Zahnarzt", "\r\n", "ja\r\nnein\r\nwhIrgendwann\r\nviele\r\n\r\n") + Eof
        << QStringList { "2026-03-13 09:00|Zahnarzt||0 1 whEinmalig 0 0" };
    // The details lines are "", "", "eins", "", "zwei", "". The two leading ones go and the rest
    // join with \n, giving "eins\n\nzwei\n".
    QTest::newRow("leading empty details lines are dropped, inner ones kept")
        << entry("46094.375", "Zahnarzt", "\r\n\r\neins\r\n\r\nzwei\r\n\r\n") + Eof
        << QStringList { "2026-03-13 09:00|Zahnarzt|eins\n\nzwei\n|0 1 whEinmalig 0 127" };
    QTest::newRow("LF and CR line ends")
        << QByteArray(entry("46094.375", "Zahnarzt", "a\r\n") + Eof).replace("\r\n", "\n")
        << QStringList { "2026-03-13 09:00|Zahnarzt|a|0 1 whEinmalig 0 127" };
    QTest::newRow("CR line ends")
        << QByteArray(entry("46094.375", "Zahnarzt", "a\r\n") + Eof).replace("\r\n", "\r")
        << QStringList { "2026-03-13 09:00|Zahnarzt|a|0 1 whEinmalig 0 127" };
    QTest::newRow("no end line and no EOF")
        << entry("46094.375", "Zahnarzt", "\r\n").replace("--~QuickAlarm--END~--\r\n\r\n", "")
        << QStringList { plain };
    // With the end marker gone, the empty line after the details joins them, so "a" becomes "a\n".
    // The next begin marker still starts a reminder.
    QTest::newRow("lost end line: the next reminder still reads")
        << QByteArray(entry("46094.375", "Zahnarzt", "a\r\n")).replace("--~QuickAlarm--END~--\r\n", "")
            + entry("46094.5", "Mittag", "\r\n") + Eof
        << QStringList { "2026-03-13 09:00|Zahnarzt|a\n|0 1 whEinmalig 0 127",
               "2026-03-13 12:00|Mittag||0 1 whEinmalig 0 127" };
    // A reminder cut before its title is dropped, and the next begin marker starts afresh.
    QTest::newRow("cut-off reminder before the next one")
        << QByteArray("--~QuickAlarm--BEGIN~--\r\n46094.375\r\nFalse\r\n")
            + entry("46094.5", "Mittag", "\r\n")
        << QStringList { "2026-03-13 12:00|Mittag||0 1 whEinmalig 0 127" };
    QTest::newRow("cut off before the title")
        << QByteArray("--~QuickAlarm--BEGIN~--\r\n46094.375\r\nFalse\r\n") << QStringList();
    // Lines outside reminders are skipped, and nothing after the EOF line is read, so Mittag is
    // not.
    QTest::newRow("lines between reminders and after the end") << "Müll\r\n"
            + entry("46094.375", "Zahnarzt", "\r\n") + "noch mehr\r\n\r\n" + Eof
            + entry("46094.5", "Mittag", "\r\n") << QStringList { plain };
    // Text, NAN, a negative number and 1E300 are all refused as times; only Zahnarzt remains.
    QTest::newRow("a time that is no date drops its reminder") << entry("gestern", "A", "\r\n")
            + entry("NAN", "B", "\r\n") + entry("-3", "C", "\r\n") + entry("1E300", "D", "\r\n")
            + entry("46094.375", "Zahnarzt", "\r\n") + Eof << QStringList { plain };
    // The title line is taken by its position, and an EOF line inside the details is kept as text.
    QTest::newRow("marker-like title and EOF line inside details")
        << entry("46094.375", "--~QuickAlarm--END~--", "QuickAlarms - ##EOF##\r\n") + Eof
        << QStringList {
               "2026-03-13 09:00|--~QuickAlarm--END~--|QuickAlarms - ##EOF##|0 1 whEinmalig 0 127"
           };
}

void QuickAlarmsTest::reading()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    const QVector<TQuickAlarm> read = QuickAlarms::read(file);
    QCOMPARE(describe(read), expected);
    // What was read is written so that it reads back the same.
    QCOMPARE(describe(QuickAlarms::read(QuickAlarms::write(read))), expected);
}

// Each of the five entries has a 1000-character title and five details lines. The limits cut
// titles to 30 characters, details to 3 lines and the result to 2 reminders.
void QuickAlarmsTest::boundsUntrustedSizes()
{
    QuickAlarms::Limits limits;
    limits.maxLineLength = 30;
    limits.maxReminders = 2;
    limits.maxDetailsLines = 3;
    QByteArray file;
    for (int i = 0; i < 5; ++i)
        file += entry("46094.375", QByteArray(1000, 'x'), "1\r\n2\r\n3\r\n4\r\n5\r\n");
    const QVector<TQuickAlarm> read = QuickAlarms::read(file, limits);
    QCOMPARE(read.size(), 2);
    QCOMPARE(read[0].title, QString(30, QLatin1Char('x')));
    QCOMPARE(read[0].details, QStringLiteral("1\n2\n3"));
}

void QuickAlarmsTest::refusesMarkerLinesInDetails()
{
    // detailsProblem refuses only lines equal to a marker, so the EOF line and the end marker with
    // a trailing space pass.
    QVERIFY(
        !QuickAlarms::detailsProblem(QStringLiteral("eins\nQuickAlarms - ##EOF##\n--~QuickAlarm--END~-- ")));
    QVERIFY(QuickAlarms::detailsProblem(QStringLiteral("eins\n--~QuickAlarm--END~--\nzwei")));
    QVERIFY(QuickAlarms::detailsProblem(QStringLiteral("--~QuickAlarm--BEGIN~--")));

    QTemporaryDir dir;
    QuickAlarmList list(dir.filePath(QuickAlarms::FileName));
    // append refuses such details even after CRLF, and gives no id.
    QVERIFY(!list.append(reminder("2026-03-13 09:00", "A", "x\r\n--~QuickAlarm--END~--")));
    QCOMPARE(list.count(), 0);

    // Should such a line reach the writer anyway, the file stays readable.
    TQuickAlarm bad = reminder("2026-03-13 09:00", "A", "x\n--~QuickAlarm--END~--\ny");
    const QVector<TQuickAlarm> read
        = QuickAlarms::read(QuickAlarms::write({ bad, reminder("2026-03-13 10:00", "B") }));
    QCOMPARE(read.size(), 2);
    // write adds a space to the marker line, so it reads back as text and both reminders survive.
    QCOMPARE(read[0].details, QStringLiteral("x\n--~QuickAlarm--END~-- \ny"));
}

void QuickAlarmsTest::dueRemindersAreRemovedByIdentity()
{
    QTemporaryDir dir;
    QuickAlarmList list(dir.filePath(QuickAlarms::FileName));
    // append returns the new id in an optional; these ids still work after the list changes.
    const quint64 a = *list.append(reminder("2026-03-13 09:00", "A"));
    const quint64 b = *list.append(reminder("2026-03-13 09:00", "B"));
    const quint64 later = *list.append(reminder("2026-03-13 11:00", "später"));
    TQuickAlarm repeating = reminder("2026-03-13 08:00", "Wiederholung");
    repeating.repeatType = TWiederholungstyp::whTage;
    list.append(repeating);

    // A reminder at 09:00 is not due at 09:00 itself.
    QVERIFY(list.due(wallMs(QStringLiteral("2026-03-13 09:00"))).isEmpty()); // due after its time
    const QVector<QuickAlarmList::Due> due = list.due(wallMs(QStringLiteral("2026-03-13 09:00:30")));
    // Only A and B are due; the repeating reminder at 08:00 is not among them and stays in the
    // list.
    QCOMPARE(due.size(), 2);
    QCOMPARE(due[0].id, b); // the later-created one first
    QCOMPARE(due[1].id, a);
    QVERIFY(due[0].show && due[1].show);

    // While the first is shown, a new reminder comes in at the front of nothing: removal by id
    // still takes the right ones.
    QVERIFY(list.remove(due[0].id));
    list.append(reminder("2026-03-14 09:00", "neu"));
    QVERIFY(list.remove(due[1].id));
    // remove of an id that is gone returns false.
    QVERIFY(!list.remove(due[1].id));
    QStringList titles;
    for (const TQuickAlarm &r : list.reminders())
        titles.append(r.title);
    // What remains keeps the order of appending.
    QCOMPARE(titles, (QStringList { "später", "Wiederholung", "neu" }));
    QVERIFY(list.find(later));
}

void QuickAlarmsTest::oldRemindersAreDroppedUnseen()
{
    QTemporaryDir dir;
    QuickAlarmList list(dir.filePath(QuickAlarms::FileName));
    TQuickAlarm r = reminder("2026-03-13 09:00", "A");
    r.noOldAlarm = true;
    list.append(r);
    // With noOldAlarm set, the reminder is still shown 30 s and 60 s after its time. At five
    // minutes, due returns it with show false.
    QVERIFY(list.due(wallMs(QStringLiteral("2026-03-13 09:00:30")))[0].show);
    QVERIFY(list.due(wallMs(QStringLiteral("2026-03-13 09:01:00")))[0].show);
    QVERIFY(!list.due(wallMs(QStringLiteral("2026-03-13 09:05")))[0].show);
}

void QuickAlarmsTest::loadAndSave()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QuickAlarms::FileName);
    QuickAlarmList list(path);
    // No file yet gives Missing, not an error.
    QCOMPARE(list.load(), QuickAlarmList::LoadResult::Missing);
    list.append(reminder("2026-03-13 09:00", "Zahnarzt"));
    QVERIFY(list.save());

    QuickAlarmList again(path);
    QCOMPARE(again.load(), QuickAlarmList::LoadResult::Loaded);
    QCOMPARE(describe(again.reminders()), describe(list.reminders()));

    // A damaged file loads what it can; the start goes on.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The length 12 keeps the leading NUL byte: \0, \xff, a space, seven letters and CRLF.
    const QByteArray garbage("\0\xff garbage\r\n", 12);
    file.write(garbage + entry("46094.375", "Zahnarzt", "\r\n") + "--~QuickAlarm--BEGIN~--\r\n");
    file.close();
    // The garbage and the cut-off begin marker at the end are skipped; the one whole reminder
    // loads.
    QCOMPARE(again.load(), QuickAlarmList::LoadResult::Loaded);
    QCOMPARE(again.count(), 1);

    // A file too large to be real is not read and not overwritten.
    QuickAlarms::Limits small;
    small.maxFileBytes = 16;
    // With maxFileBytes 16 the file written above is too large: load gives Unreadable and save
    // refuses, so the file keeps its garbage bytes.
    QuickAlarmList bounded(path, small);
    QCOMPARE(bounded.load(), QuickAlarmList::LoadResult::Unreadable);
    QCOMPARE(bounded.count(), 0);
    bounded.append(reminder("2026-03-13 10:00", "neu"));
    QVERIFY(!bounded.save());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith(garbage));
}

// Builds a test main that needs no GUI.
QTEST_GUILESS_MAIN(QuickAlarmsTest)
#include "quickalarmstest.moc"
