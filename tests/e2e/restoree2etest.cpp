#include "merkosprocess.h"
#include "testsupport.h"

#include <QDir>
#include <QtTest>

namespace {

const QString RestoreWindow = QStringLiteral("^Merkflitzer Datenwiederherstellung");
const QString Message = QStringLiteral("^Merkflitzer-Restore$");
const QByteArray Current = "[Grundeinstellungen]\r\nNotizen=1\r\n\r\n[Notiz1]\r\nlbNotizTitel_Caption=Heute\r\n\r\n";
const QByteArray Older = "[Grundeinstellungen]\r\nNotizen=1\r\n\r\n[Notiz1]\r\nlbNotizTitel_Caption=Vorgestern\r\n\r\n";
const QByteArray Newer = "[Grundeinstellungen]\r\nNotizen=1\r\n\r\n[Notiz1]\r\nlbNotizTitel_Caption=Gestern\r\n\r\n";

QString dataFile(const QString &name)
{
    return MerkosProcess::dataFolder() + name;
}

void key(const QString &window, const QString &keys)
{
    MerkosProcess::focus(window);
    MerkosProcess::key(keys);
}

// The windows of one attempt to restore: the tool's own and the message that answers.
struct RestoreAttempt
{
    QString window;
    QString message; // empty when none came
};

// Starts the tool and asks it to restore the older backup. The first row is the older backup;
// whether or not the list starts with a current row, these keys end on it, selected.
RestoreAttempt restoreOlderBackup(QProcess &tool)
{
    tool.start(QStringLiteral(MERKOS_BIN_DIR "/MerkiRestore"), {});
    if (!tool.waitForStarted(10000))
        return {};
    const QStringList window = MerkosProcess::waitForWindows(RestoreWindow, 1);
    if (window.size() != 1)
        return {};
    key(window[0], QStringLiteral("Down Up alt+w"));
    const QStringList message = MerkosProcess::waitForWindows(Message, 1);
    return { window[0], message.size() == 1 ? message[0] : QString() };
}

QStringList safetyCopies()
{
    return QDir(dataFile(QStringLiteral("Backup"))).entryList({ QStringLiteral("merki_vor_wiederherstellung_*") });
}

} // namespace

// The restore tool as a person uses it, beside a real merkos or without one.
class RestoreE2ETest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QDir(MerkosProcess::dataFolder()).removeRecursively();
        QVERIFY(TestSupport::writeFile(dataFile(QStringLiteral("merki.ini")), Current));
        QVERIFY(TestSupport::writeFile(dataFile(QStringLiteral("Backup/merki_sicherung_nr_001_2026-12-10.ini")), Older));
        QVERIFY(TestSupport::writeFile(dataFile(QStringLiteral("Backup/merki_sicherung_nr_002_2026-12-11.ini")), Newer));
        const QByteArray backup = dataFile(QStringLiteral("Backup/")).toUtf8();
        QVERIFY(TestSupport::writeFile(dataFile(QStringLiteral("Backup/backups.ini")),
            "[common]\r\nNr=2\r\n\r\n[001]\r\nSicherungszeitpunkt=10.12.2026 08:00:00\r\nDateiname=" + backup
                + "merki_sicherung_nr_001_2026-12-10.ini\r\n\r\n[002]\r\nSicherungszeitpunkt=11.12.2026 08:00:00\r\n"
                  "Dateiname=" + backup + "merki_sicherung_nr_002_2026-12-11.ini\r\n\r\n"));
    }

    void restoresTheOlderBackupWhileMerkosIsNotRunning()
    {
        QProcess tool;
        const RestoreAttempt attempt = restoreOlderBackup(tool);
        QVERIFY(!attempt.message.isEmpty());
        key(attempt.message, QStringLiteral("Return"));
        QVERIFY(tool.waitForFinished(10000));
        QCOMPARE(tool.exitCode(), 0);
        QCOMPARE(TestSupport::readFile(dataFile(QStringLiteral("merki.ini"))), Older);
        QCOMPARE(safetyCopies().size(), 1);
        QCOMPARE(TestSupport::readFile(dataFile(QStringLiteral("Backup/")) + safetyCopies().at(0)), Current);
    }

    void refusesWhileMerkosRuns()
    {
        MerkosProcess merkos;
        QVERIFY(merkos.start());
        QCOMPARE(MerkosProcess::waitForNoteWindows(1).size(), 1);

        QProcess tool;
        const RestoreAttempt attempt = restoreOlderBackup(tool);
        QVERIFY(!attempt.message.isEmpty());
        key(attempt.message, QStringLiteral("Return"));
        QTRY_COMPARE(MerkosProcess::windows(Message).size(), 0);
        // The tool stays open for a second try; nothing was restored.
        QCOMPARE(tool.state(), QProcess::Running);
        QVERIFY(safetyCopies().isEmpty());
        QVERIFY(!TestSupport::readFile(dataFile(QStringLiteral("merki.ini"))).contains("Vorgestern"));
        key(attempt.window, QStringLiteral("alt+b"));
        QVERIFY(tool.waitForFinished(10000));
        QCOMPARE(merkos.terminate(), 0);
    }
};

QTEST_GUILESS_MAIN(RestoreE2ETest)
#include "restoree2etest.moc"
