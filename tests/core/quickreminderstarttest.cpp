#include "alarms/quickreminders.h"
#include "core/mainmenu.h"
#include "core/tstart.h"
#include "testsupport.h"

#include <QAction>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::crlf;

// Quick reminders in the program: only with "spezialfunktionen.dat" in the program folder, and
// a damaged reminder file never stops the start.
class QuickReminderStartTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void switchedOnByTheMarkerFile_data();
    void switchedOnByTheMarkerFile();
};

void QuickReminderStartTest::switchedOnByTheMarkerFile_data()
{
    QTest::addColumn<bool>("marker");
    QTest::newRow("with spezialfunktionen.dat") << true;
    QTest::newRow("without") << false;
}

void QuickReminderStartTest::switchedOnByTheMarkerFile()
{
    QFETCH(bool, marker);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/MerkflitzerNG/");
    QDir(data).removeRecursively();
    // Damaged: text before the first reminder and no EOF line. The old one is long overdue and
    // not to be shown; the other is still ahead.
    const QByteArray file
        = crlf("Unsinn\n--~QuickAlarm--BEGIN~--\n2.5\nTrue\nTrue\nwhEinmalig\n0\n1111111\nalt\n\n"
               "--~QuickAlarm--END~--\n\n--~QuickAlarm--BEGIN~--\n2958000.5\nFalse\nTrue\n"
               "whEinmalig\n0\n1111111\nZukunft\nDetails\n");
    QVERIFY(TestSupport::writeFile(data + QuickAlarms::FileName, file));
    QTemporaryDir program;
    if (marker)
        QVERIFY(
            TestSupport::writeFile(program.filePath(QStringLiteral("spezialfunktionen.dat")), QByteArray()));

    TStart main(StartOptions { program.path() + QLatin1Char('/') });
    main.startUp();
    QTRY_VERIFY_WITH_TIMEOUT(!main.isVisible(), 3000);
    QAction *item = main.mainMenu()->MnQuickErinnerungErstellen;
    QCOMPARE(item->isVisible(), marker);
    QCOMPARE(item->isEnabled(), marker);
    QCOMPARE(main.quickReminders() != nullptr, marker);
    if (!marker) {
        QCOMPARE(TestSupport::readFile(data + QuickAlarms::FileName), file);
        return;
    }
    // The first check drops the old one unseen and writes the file again, whole.
    QTRY_COMPARE(main.quickReminders()->list().count(), 1);
    QCOMPARE(main.quickReminders()->list().reminders().value(0).title, QStringLiteral("Zukunft"));
    QTRY_VERIFY(TestSupport::readFile(data + QuickAlarms::FileName).endsWith("QuickAlarms - ##EOF##\r\n"));
}

QTEST_MAIN(QuickReminderStartTest)
#include "quickreminderstarttest.moc"
