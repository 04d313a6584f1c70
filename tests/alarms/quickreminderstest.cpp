/*
 * Drives the quick reminders end to end on a fake clock and a temporary file. QuickReminders
 * checks which stored reminders are due, hands each one to a replaceable show function and
 * rewrites the file as they are seen. LoadQuickAlarms reads a file that may be damaged.
 * TQuickErinnerungEinstellenForm builds a reminder from its widgets and a relative target time,
 * and TQuickErinnerungsAnzeige displays one reminder. The message and show functions are swapped
 * for lambdas, so the tests see what would reach the user without opening real windows.
 */
#include "fakealarmclock.h"

#include "alarms/quickreminders.h"
#include "alarms/tquickerinnerungeinstellenform.h"
#include "alarms/tquickerinnerungsanzeige.h"

#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

// The quick reminders of a run: the check with its windows, the creation dialog and the reminder
// window.
class QuickRemindersTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void dueRemindersAreShownAndRemovedByIdentity();
    void damagedFilesNeverStopTheStart_data();
    void damagedFilesNeverStopTheStart();
    void targetTime_data();
    void targetTime();
    void creationRefusesMarkerLines();
    void reminderWindowShowsPlainText();
};

namespace {

// Builds a reminder whose time is the day count of the given wall text. The title is read as UTF-8
// so that titles like "später" keep their umlaut.
TQuickAlarm reminder(const char *time, const char *title, bool noOld = false)
{
    TQuickAlarm r;
    r.time = dayCount(QLatin1String(time));
    r.title = QString::fromUtf8(title);
    r.noOldAlarm = noOld;
    return r;
}

// Gives the titles in list order, so one comparison checks both which reminders remain and their
// order.
QStringList titles(const QVector<TQuickAlarm> &reminders)
{
    QStringList out;
    for (const TQuickAlarm &r : reminders)
        out.append(r.title);
    return out;
}

} // namespace

void QuickRemindersTest::init()
{
    // Set before every test function, so each one runs under the same German default locale
    // whatever the machine's settings.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void QuickRemindersTest::dueRemindersAreShownAndRemovedByIdentity()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QuickAlarms::FileName);
    FakeAlarmClock clock;
    // Now is 09:05. The two 09:00 reminders are due, the 08:00 one is over an hour late and marked
    // noOld, and the 10:00 one is not yet due.
    clock.wall = wallMs(QStringLiteral("2026-03-13 09:05"));
    QuickReminders reminders(path, clock);
    QStringList messages;
    reminders.setMessageFunction([&messages](const QString &text) { messages.append(text); });
    QVERIFY(reminders.add(reminder("2026-03-13 09:00", "A")));
    QVERIFY(reminders.add(reminder("2026-03-13 08:00", "alt", true))); // long overdue: dropped unseen
    QVERIFY(reminders.add(reminder("2026-03-13 09:00", "B")));
    QVERIFY(reminders.add(reminder("2026-03-13 10:00", "später")));

    // While the first window is open the user adds a reminder that is due as well: it goes to
    // the end of the list, and it waits for the next check.
    QStringList shown;
    QStringList inFileWhileShown;
    QSignalSpy opened(&reminders, &QuickReminders::dialogOpened);
    QSignalSpy closed(&reminders, &QuickReminders::dialogClosed);
    // Runs in place of a window for each due reminder. It checks that the check still counts as
    // running, adds "neu" while the first window is open, and snapshots the file so the test sees
    // when each seen reminder leaves it.
    reminders.setShowFunction([&](const TQuickAlarm &r) {
        shown.append(r.title);
        QVERIFY(reminders.isChecking());
        if (shown.size() == 1)
            reminders.add(reminder("2026-03-13 09:01", "neu"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        inFileWhileShown.append(titles(QuickAlarms::read(file.readAll())).join(QLatin1Char(',')));
    });
    reminders.CheckQuickAlarms();
    // B is shown before A although it was added after it. "alt" is dropped without a window, so
    // there are only two opened and two closed signals.
    QCOMPARE(shown, (QStringList { "B", "A" }));
    QCOMPARE(opened.size(), 2);
    QCOMPARE(closed.size(), 2);
    // Each one is removed from the file once it has been seen.
    QCOMPARE(inFileWhileShown, (QStringList { "A,alt,B,später,neu", "A,später,neu" }));
    QCOMPARE(titles(reminders.list().reminders()), (QStringList { "später", "neu" }));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(titles(QuickAlarms::read(file.readAll())), (QStringList { "später", "neu" }));

    // The second check shows "neu", now four minutes overdue, and leaves only "später", which is
    // not due before 10:00.
    reminders.CheckQuickAlarms();
    QCOMPARE(shown.last(), QStringLiteral("neu"));
    QCOMPARE(titles(reminders.list().reminders()), QStringList { "später" });
    // No message reached the user in either check.
    QVERIFY(messages.isEmpty());
}

void QuickRemindersTest::damagedFilesNeverStopTheStart_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("loaded");
    QTest::addColumn<bool>("reported");

    // Neither end marker follows the fields, yet the reminder's title is still recovered and
    // nothing is reported.
    QTest::newRow("no EOF, no END") << QByteArray("--~QuickAlarm--BEGIN~--\r\n46094.375\r\nFalse\r\nTrue\r\n"
                                                  "whEinmalig\r\n0\r\n1111111\r\nZahnarzt\r\nKarte")
                                    << QStringList { "Zahnarzt" } << false;
    // A BEGIN line wrapped in zero and high bytes, given its length of 30 so the embedded zeros
    // are kept. Nothing loads and nothing is reported.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe--~QuickAlarm--BEGIN~--\x00\r\n", 30) << QStringList()
                            << false;
    // 17 << 20 bytes is 17 MiB. A file this size is not read, and this is the only row that
    // produces a message.
    QTest::newRow("too large to read") << QByteArray(17 << 20, 'x') << QStringList() << true;
}

void QuickRemindersTest::damagedFilesNeverStopTheStart()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QuickAlarms::FileName);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    FakeAlarmClock clock;
    clock.wall = wallMs(QStringLiteral("2026-03-13 08:00"));
    QuickReminders reminders(path, clock);
    QStringList messages;
    reminders.setMessageFunction([&messages](const QString &text) { messages.append(text); });
    reminders.LoadQuickAlarms();
    QTEST(titles(reminders.list().reminders()), "loaded");
    QTEST(!messages.isEmpty(), "reported");
    // A file that could not be read is never written over: what it holds may still be there.
    if (!messages.isEmpty()) {
        // Since the read failed, add refuses to save and the file keeps its size, while the new
        // reminder is still held in memory.
        QVERIFY(!reminders.add(reminder("2026-03-13 09:00", "neu")));
        QCOMPARE(QFileInfo(path).size(), content.size());
        QCOMPARE(reminders.list().count(), 1); // it still comes in this run
    }
}

void QuickRemindersTest::targetTime_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QDateTime>("expected");

    // clang-format off
    QTest::newRow("90 Minuten") << 90 << "Minuten" << QDateTime(QDate(2026, 3, 13), QTime(11, 45));
    QTest::newRow("2 Wochen") << 2 << "Wochen" << QDateTime(QDate(2026, 3, 27), QTime(10, 15));
    QTest::newRow("3 Tagen") << 3 << "Tagen" << QDateTime(QDate(2026, 3, 16), QTime(10, 15));
    QTest::newRow("15 Stunden across midnight") << 15 << "Stunden" << QDateTime(QDate(2026, 3, 14), QTime(1, 15));
    // clang-format on
}

void QuickRemindersTest::targetTime()
{
    QFETCH(int, count);
    QFETCH(QString, unit);
    QFETCH(QDateTime, expected);
    FakeAlarmClock clock;
    clock.wall = wallMs(QStringLiteral("2026-03-13 10:15"));
    TQuickErinnerungEinstellenForm form(clock);
    // The spin box starts at 5, and the dialog's reminder starts at the clock's current time.
    QCOMPARE(TestSupport::child<QSpinBox>(&form, "EdEinheit")->value(), 5);
    QCOMPARE(form.reminder().time, dayCount(QStringLiteral("2026-03-13 10:15")));
    TestSupport::child<QSpinBox>(&form, "EdEinheit")->setValue(count);
    TestSupport::child<QComboBox>(&form, "cbEinheit")->setCurrentText(unit);
    // From 10:15: 90 Minuten gives 11:45 the same day, and 15 Stunden crosses midnight to 01:15 on
    // the 14th. 3 Tagen gives the 16th and 2 Wochen the 27th, both keeping 10:15.
    QTest::mouseClick(TestSupport::child<QPushButton>(&form, "btZielErinnerungSetzen"), Qt::LeftButton);
    QCOMPARE(TestSupport::child<QDateEdit>(&form, "dateEdit")->date(), expected.date());
    QCOMPARE(TestSupport::child<QTimeEdit>(&form, "timeEdit")->time(), expected.time());
    // The reminder's stored time must match the edits through the same wall-ms to day-count
    // conversion.
    QCOMPARE(form.reminder().time, dayCountFromWallMs(wallMsFromDateTime(expected)));
}

void QuickRemindersTest::creationRefusesMarkerLines()
{
    FakeAlarmClock clock;
    clock.wall = wallMs(QStringLiteral("2026-03-13 10:15"));
    TQuickErinnerungEinstellenForm form(clock);
    TestSupport::child<QLineEdit>(&form, "Edit1")->setText(QStringLiteral("Zahnarzt"));
    TestSupport::child<QPlainTextEdit>(&form, "meDetails")
        ->setPlainText(QStringLiteral("Karte\n--~QuickAlarm--END~--\nmehr"));
    TestSupport::child<QCheckBox>(&form, "cbKeinAlterAlarm")->setChecked(true);
    form.show();
    QString message;
    // The refusal opens a modal message box whose own event loop would block the click below. This
    // zero-delay timer runs inside that loop, records the text and accepts the box.
    QTimer::singleShot(0, qApp, [&message] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            message = box->text();
            box->accept();
        }
    });
    QTest::mouseClick(TestSupport::child<QPushButton>(&form, "BtErstellen"), Qt::LeftButton);
    // The message names the end marker line, and the dialog is neither accepted nor closed.
    QVERIFY2(message.contains(QuickAlarms::EndLine), qPrintable(message));
    QCOMPARE(form.QDialog::result(), 0);
    QVERIFY(form.isVisible());

    // With a trailing space the line no longer equals the marker exactly, so creation goes
    // through.
    TestSupport::child<QPlainTextEdit>(&form, "meDetails")
        ->setPlainText(QStringLiteral("Karte\n--~QuickAlarm--END~-- \nmehr"));
    QTest::mouseClick(TestSupport::child<QPushButton>(&form, "BtErstellen"), Qt::LeftButton);
    QCOMPARE(form.QDialog::result(), int(QDialog::Accepted));
    const TQuickAlarm created = form.reminder();
    QCOMPARE(created.title, QStringLiteral("Zahnarzt"));
    QVERIFY(created.noOldAlarm);
    // Sound on and a one-time repeat come from the dialog's defaults, since no widget for them was
    // touched.
    QVERIFY(created.sound);
    QCOMPARE(created.repeatType, TWiederholungstyp::whEinmalig);
}

void QuickRemindersTest::reminderWindowShowsPlainText()
{
    // Markup in the title and details must come out as literal text, not as bold or italic.
    TQuickAlarm r = reminder("2026-03-13 09:00", "<b>Zahnarzt</b>");
    r.details = QStringLiteral("Zeile 1\n<i>Zeile 2</i>");
    TQuickErinnerungsAnzeige window(r);
    QCOMPARE(window.windowTitle(), QStringLiteral("Quick-Erinnerung"));
    QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    auto *title = TestSupport::child<QLabel>(&window, "lbErinnerungTitel");
    // The title label is in plain text format, so "<b>" is shown as typed.
    QCOMPARE(title->textFormat(), Qt::PlainText);
    QCOMPARE(title->text(), r.title);
    QCOMPARE(TestSupport::child<QPlainTextEdit>(&window, "MeDetails")->toPlainText(), r.details);
    window.show();
    // Clicking OK hides the window.
    QTest::mouseClick(TestSupport::child<QPushButton>(&window, "BtOK"), Qt::LeftButton);
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(QuickRemindersTest)
#include "quickreminderstest.moc"
