#include "merkosprocess.h"
#include "testsupport.h"

#include <QDir>
#include <QMap>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>

namespace {

// Every file of the data folder with its content and modification time.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        files.insert(entry.fileName(),
            TestSupport::readFile(entry.filePath()) + '@'
                + QByteArray::number(entry.lastModified().toMSecsSinceEpoch()));
    }
    return files;
}

} // namespace

// The real program on a data folder that another program works on, and ended by a signal while
// it waits for an answer.
class DataFolderE2ETest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        const QString data = MerkosProcess::dataFolder();
        QDir(data).removeRecursively();
        QVERIFY(TestSupport::writeFile(data + QStringLiteral("merki.ini"),
            TestSupport::crlf(
                "[Grundeinstellungen]\nAutostart=0\n\n[Notiz1]\nlbNotizTitel_Caption=Erste\n\n")));
        QVERIFY(TestSupport::writeFile(data + QStringLiteral("Notiz1.rtf"), "{\\rtf1 Eins\\par}"));
    }

    void secondProgramOnTheFolderEndsWithoutWriting()
    {
        const QString data = MerkosProcess::dataFolder();
        MerkosProcess first;
        QVERIFY(first.start());
        QCOMPARE(MerkosProcess::waitForNoteWindows(1).size(), 1);
        // Once its start window has gone, the first program is held still, so that every change
        // of the folder from here on would be the second one's.
        QTRY_VERIFY_WITH_TIMEOUT(MerkosProcess::windows(QStringLiteral("Merkflitzer NG")).isEmpty(), 10000);
        QThread::msleep(500);
        QCOMPARE(::kill(pid_t(first.process().processId()), SIGSTOP), 0);
        const auto resume = qScopeGuard([&first] { ::kill(pid_t(first.process().processId()), SIGCONT); });
        const QMap<QString, QByteArray> before = snapshot(data);

        // Another desktop login of the same user: its own runtime folder, the same data folder.
        QTemporaryDir otherRuntime;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), otherRuntime.path());
        MerkosProcess second;
        second.process().setProcessEnvironment(env);
        QTemporaryDir startedIn;
        second.process().setWorkingDirectory(startedIn.path());
        QVERIFY(second.start());
        const QStringList box = MerkosProcess::waitForWindows(QStringLiteral("Merkflitzer NG"), 1);
        QCOMPARE(box.size(), 1);
        QVERIFY(MerkosProcess::xdotool({ QStringLiteral("getwindowname"), box[0] })
                    .contains(QStringLiteral("Merkflitzer")));
        MerkosProcess::focus(box[0]);
        MerkosProcess::key(QStringLiteral("Return"));
        QVERIFY(second.process().waitForFinished(10000));
        QCOMPARE(second.process().exitCode(), 0);
        QCOMPARE(snapshot(data), before);
        // Nor anywhere else: nothing in the folder it was started from.
        QVERIFY(QDir(startedIn.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        ::kill(pid_t(first.process().processId()), SIGCONT);
        QCOMPARE(first.process().state(), QProcess::Running);
        QCOMPARE(first.terminate(), 0);
    }

    void terminationSignalWhileADialogIsOpen()
    {
        // An unreadable merki.ini: the start stops at a warning and waits for the user.
        const QString data = MerkosProcess::dataFolder();
        QVERIFY(QFile::remove(data + QStringLiteral("merki.ini")));
        QVERIFY(QDir().mkpath(data + QStringLiteral("merki.ini")));
        MerkosProcess merkos;
        QVERIFY(merkos.start());
        QCOMPARE(MerkosProcess::waitForWindows(QStringLiteral("Merkflitzer NG"), 1).size(), 1);
        QCOMPARE(merkos.terminate(), 0);
        QCOMPARE(
            TestSupport::readFile(data + QStringLiteral("Notiz1.rtf")), QByteArray("{\\rtf1 Eins\\par}"));
    }

    void folderAwayForAMomentThenSaveAndQuit()
    {
        // The data folder is renamed away while a note is being edited, and back: saving works
        // again once it is back, and an exit while it is away keeps the text and ends.
        const QString data = MerkosProcess::dataFolder();
        const QString away = QDir::cleanPath(data) + QStringLiteral("-weg");
        const auto renameBack = qScopeGuard([&] {
            if (!QFileInfo::exists(data))
                QDir().rename(away, data);
        });
        MerkosProcess merkos;
        QVERIFY(merkos.start());
        const QStringList note = MerkosProcess::waitForNoteWindows(1);
        QCOMPARE(note.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(MerkosProcess::windows(QStringLiteral("^Merkflitzer NG$")).isEmpty(), 10000);
        const auto type = [&note](const QString &text) {
            MerkosProcess::focus(note[0]);
            MerkosProcess::key(QStringLiteral("ctrl+b")); // "Bearbeiten"
            MerkosProcess::xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+End") });
            MerkosProcess::xdotool(
                { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text });
        };
        // Typed while the folder is away, so that nothing can have written it before.
        QVERIFY(QDir().rename(data, away));
        type(QStringLiteral(" Neu"));
        MerkosProcess::focus(note[0]);
        MerkosProcess::key(QStringLiteral("ctrl+s"));
        // The note cannot be written and says why; the text stays in it.
        const QStringList box = MerkosProcess::waitForWindows(QStringLiteral("^Notiz speichern$"), 1);
        QCOMPARE(box.size(), 1);
        MerkosProcess::focus(box[0]);
        MerkosProcess::key(QStringLiteral("Return"));
        QTRY_VERIFY_WITH_TIMEOUT(MerkosProcess::windows(QStringLiteral("^Notiz speichern$")).isEmpty(), 5000);

        QVERIFY(QDir().rename(away, data));
        MerkosProcess::focus(note[0]);
        MerkosProcess::key(QStringLiteral("ctrl+s"));
        QTRY_VERIFY_WITH_TIMEOUT(
            TestSupport::readFile(data + QStringLiteral("Notiz1.rtf")).contains("Neu"), 5000);

        QVERIFY(QDir().rename(data, away));
        type(QStringLiteral(" Mehr"));
        QCOMPARE(merkos.terminate(), 0);
        QVERIFY(QDir().rename(away, data));
        QVERIFY(!TestSupport::readFile(data + QStringLiteral("Notiz1.rtf")).contains("Mehr"));
        const QString kept = QDir::homePath() + QStringLiteral("/Merkflitzer-ungesichert-")
            + QDate::currentDate().toString(Qt::ISODate);
        const QStringList texts = QDir(kept).entryList({ QStringLiteral("Notiz1_*.rtf") }, QDir::Files);
        QCOMPARE(texts.size(), 1);
        QVERIFY(TestSupport::readFile(kept + QLatin1Char('/') + texts[0]).contains("Neu Mehr"));
        QDir(kept).removeRecursively();
    }
};

QTEST_GUILESS_MAIN(DataFolderE2ETest)
#include "datafoldere2etest.moc"
