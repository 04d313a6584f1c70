/*
 * Drives the reminder dialog of a note built by NoteWindowsFixture. runDialog triggers the note's
 * reminder menu item, after queuing a zero-delay timer that works the modal dialog from inside its
 * event loop. After each save the test checks the alarmChanged signal, the note's label, title and
 * checked items, and exact key lines in merki.ini. A second run reopens the dialog to check that
 * it reads the record back, then switches the alarm off. A cancelled run must leave the file
 * unchanged byte for byte.
 */
#include "alarms/talarmdialog.h"
#include "core/notewindows.h"
#include "note/notecontext.h"
#include "note/tnotiz.h"
#include "store/notestore.h"
#include "store/settings.h"
#include "store/valueforms.h"
#include "testsupport.h"
#include "notewindowsfixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QtTest>

#include <functional>

#include <memory>

// "Erinnerung..." of a note: the dialog opens with the note's record and what it saves reaches
// the record on disk, the note's label and checked items, and whoever runs the alarms.
class AlarmSettingTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void setChangeAndSwitchOff();
    void cancelChangesNothing();

private:
    // Runs "Erinnerung..." of the note; act works the dialog and closes it.
    void runDialog(TNotiz *note, const std::function<void(TAlarmdialog *)> &act);
    QByteArray ini() const { return TestSupport::readFile(m_fixture->dir.filePath(QStringLiteral("merki.ini"))); }

    std::unique_ptr<NoteWindowsFixture> m_fixture;
};

void AlarmSettingTest::init()
{
    // Set before the fixture exists, so the German combo texts and the formatted label compared
    // below do not depend on the machine's locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    m_fixture = std::make_unique<NoteWindowsFixture>();
    QVERIFY(m_fixture->dir.isValid());
}

void AlarmSettingTest::cleanup()
{
    // Destroys the windows and the temporary folder before the next init builds a fresh fixture.
    m_fixture.reset();
}

void AlarmSettingTest::runDialog(TNotiz *note, const std::function<void(TAlarmdialog *)> &act)
{
    bool ran = false;
    // Queued before the trigger because the dialog runs modally and the trigger returns only once
    // it closes; the timer then fires inside the dialog's own event loop, and the by-reference
    // captures stay valid because the trigger blocks until then.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<TAlarmdialog *>(QApplication::activeModalWidget());
        // A failed check here only leaves the lambda, so ran stays false and the check after the
        // trigger fails the test.
        QVERIFY(dialog);
        QVERIFY(m_fixture->context.dialogOpen());
        ran = true;
        act(dialog);
        // Rejects a dialog that act left open, so the modal loop ends and the test cannot hang.
        if (dialog->isVisible())
            dialog->reject();
    });
    // The item of the mode the note is in (a new note is in edit mode).
    note->action(note->isEditMode() ? TNotiz::Action::MnErinnerung : TNotiz::Action::MnErinnerung2)
        ->trigger();
    QVERIFY(ran);
    // The context must report the dialog as closed once the trigger returns.
    QVERIFY(!m_fixture->context.dialogOpen());
}

void AlarmSettingTest::setChangeAndSwitchOff()
{
    TNotiz *note = m_fixture->windows.createNew(3, QStringLiteral("Zahnarzt"), QPoint(40, 50));
    // A snooze of an earlier alarm is still pending.
    m_fixture->store.image().setValue(
        QStringLiteral("Notiz3.JvAlarms1_Alarms"), QStringLiteral("Item1_Time"), QStringLiteral("46000.5"));
    QSignalSpy changed(&m_fixture->windows, &NoteWindows::alarmChanged);
    const QDate date = QDate::currentDate().addDays(3);

    runDialog(note, [&](TAlarmdialog *dialog) {
        QVERIFY(!TestSupport::child<QCheckBox>(dialog, "CbAlarmAktiv")->isChecked());
        TestSupport::child<QComboBox>(dialog, "ComboBox1")->setCurrentText(QStringLiteral("täglich"));
        // Working days tick Montag to Freitag and leave Samstag and Sonntag off, as the expected
        // file lines require.
        TestSupport::child<QPushButton>(dialog, "btWerktage")->click();
        TestSupport::child<QDateEdit>(dialog, "DateTimePicker1")->setDate(date);
        TestSupport::child<QTimeEdit>(dialog, "DateTimePicker2")->setTime(QTime(7, 30));
        TestSupport::child<QLabel>(dialog, "LbNotizTitel")->setText(QStringLiteral("Zahnarzt Dr. B"));
        TestSupport::child<QPushButton>(dialog, "BtSpeichern")->click();
    });
    // One save gives one signal, and its first argument is the note's number, 3.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.value(0).value(0).toInt(), 3);
    // Built with alarmLabelText, so the test does not hard-code the label's format.
    const QString label = alarmLabelText(QDateTime(date, QTime(7, 30)));
    QCOMPARE(note->alarmDisplayText(), label);
    QVERIFY(note->findChild<QLabel *>(QStringLiteral("LbAlarmZeitAnzeige"))->isVisibleTo(note));
    QCOMPARE(note->title(), QStringLiteral("Zahnarzt Dr. B"));
    QVERIFY(note->action(TNotiz::Action::MnErinnerung)->isChecked());
    QVERIFY(note->action(TNotiz::Action::MnErinnerung2)->isChecked());
    // On disk at once.
    QByteArray file = ini();
    for (const QByteArray &line :
        { QByteArray("Item0_Kind=tkEachDay\r\n"), QByteArray("Item0_CustomValue=0\r\n"),
            QByteArray("Montag=1\r\n"), QByteArray("Freitag=1\r\n"), QByteArray("Samstag=0\r\n"),
            QByteArray("Sonntag=0\r\n"), QByteArray("JvAlarms1_Active=TRUE\r\n"),
            QByteArray("MnErinnerung_Checked=TRUE\r\n"), QByteArray("MnErinnerung2_Checked=TRUE\r\n"),
            QByteArray("LbAlarmZeitAnzeige_Visible=TRUE\r\n"), QByteArray("EigenerAlarmSound=0\r\n"),
            QByteArray("LbAlarmZeitAnzeige_Caption=") + label.toLatin1() + "\r\n",
            QByteArray("lbNotizTitel_Caption=Zahnarzt Dr. B\r\n") })
        QVERIFY2(file.contains(line), line.constData());
    // Item0_Time must be the day count of the chosen date and time, written as decimal text.
    QVERIFY(file.contains(
        "Item0_Time=" + decimalText(dayCountFromDateTime(QDateTime(date, QTime(7, 30)))).toLatin1()));
    QVERIFY(!file.contains("Item1_Time"));

    // Opened again, the dialog shows the alarm; switched off, the alarm goes but its keys stay.
    runDialog(note, [&](TAlarmdialog *dialog) {
        // The dialog must load the kind, the weekdays and the time from the record saved above.
        QCOMPARE(TestSupport::child<QComboBox>(dialog, "ComboBox1")->currentText(), QStringLiteral("täglich"));
        QVERIFY(!TestSupport::child<QCheckBox>(dialog, "cbSamstag")->isChecked());
        QCOMPARE(TestSupport::child<QTimeEdit>(dialog, "DateTimePicker2")->time(), QTime(7, 30));
        TestSupport::child<QCheckBox>(dialog, "CbAlarmAktiv")->setChecked(false);
        TestSupport::child<QPushButton>(dialog, "BtSpeichern")->click();
    });
    QCOMPARE(changed.size(), 2);
    QVERIFY(note->findChild<QLabel *>(QStringLiteral("LbAlarmZeitAnzeige"))->isHidden());
    QVERIFY(!note->action(TNotiz::Action::MnErinnerung)->isChecked());
    file = ini();
    QVERIFY(file.contains("JvAlarms1_Active=FALSE\r\n"));
    QVERIFY(file.contains("MnErinnerung_Checked=FALSE\r\n"));
    QVERIFY(file.contains("LbAlarmZeitAnzeige_Visible=FALSE\r\n"));
    // Switching off keeps the alarm's settings; only the active flag, the checked items and the
    // label's visibility turn false.
    QVERIFY(file.contains("Item0_Kind=tkEachDay\r\n"));
}

void AlarmSettingTest::cancelChangesNothing()
{
    TNotiz *note = m_fixture->windows.createNew(4, QStringLiteral("Einkauf"), QPoint(40, 50));
    const QByteArray before = ini();
    QSignalSpy changed(&m_fixture->windows, &NoteWindows::alarmChanged);
    // Cancel must discard every change made here, including the new title.
    runDialog(note, [](TAlarmdialog *dialog) {
        TestSupport::child<QComboBox>(dialog, "ComboBox1")->setCurrentText(QStringLiteral("monatlich"));
        TestSupport::child<QLabel>(dialog, "LbNotizTitel")->setText(QStringLiteral("anders"));
        TestSupport::child<QPushButton>(dialog, "BtAbbrechen")->click();
    });
    QVERIFY(changed.isEmpty());
    QCOMPARE(note->title(), QStringLiteral("Einkauf"));
    QVERIFY(!note->action(TNotiz::Action::MnErinnerung2)->isChecked());
    // The file must be byte-identical to how it was before the dialog opened.
    QCOMPARE(ini(), before);
}

QTEST_MAIN(AlarmSettingTest)
#include "alarmsettingtest.moc"
