/*
 * End-to-end tests of the merkos command line, with a data folder reset to one stored note before
 * each test. The main test starts a long-running program, then launches further short-lived merkos
 * starts through runMerkos and counts the windows the running program shows in answer. Each later
 * start must exit with 0 while the first instance keeps running. Other tests cover a command given
 * when no instance runs, and commands that answer without a display and start nothing at all.
 */
#include "merkosprocess.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QThread>
#include <QtTest>

// The command line: each command performed by the running program, whatever the desktop.
class CommandLineE2ETest final : public QObject
{
    Q_OBJECT

private:
    static void writeOneNote()
    {
        const QString data = MerkosProcess::dataFolder();
        // The folder is removed before writing, so notes or a Backup folder left by earlier tests
        // cannot change window counts or the Backup check in answersWithoutStarting.
        QDir(data).removeRecursively();
        QVERIFY(TestSupport::writeFile(data + QStringLiteral("merki.ini"),
            TestSupport::crlf("[Grundeinstellungen]\nTitelabfrage=0\nAutostart=0\n\n"
                              "[Notiz1]\nlbNotizTitel_Caption=Erste\n\n")));
    }

    // One more start of the program with the arguments; its exit code, stdout and stderr.
    struct Run
    {
        // Stays -1 when the process did not end normally within 15 s, so a comparison against 0 or
        // 2 then fails.
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    static Run runMerkos(const QStringList &arguments, bool withDisplay = true)
    {
        QProcess p;
        // Without DISPLAY the program cannot open windows, so the answering commands are shown to
        // work with no display at all.
        if (!withDisplay) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove(QStringLiteral("DISPLAY"));
            p.setProcessEnvironment(env);
        }
        p.start(QStringLiteral(MERKOS_BIN_DIR "/merkos"), arguments);
        Run run;
        // A hung or crashed start is killed; its output is still read so a failing check can print
        // what it wrote.
        if (p.waitForFinished(15000) && p.exitStatus() == QProcess::NormalExit)
            run.exitCode = p.exitCode();
        else
            p.kill();
        run.out = p.readAllStandardOutput();
        run.err = p.readAllStandardError();
        return run;
    }

private Q_SLOTS:
    void commandReachesTheRunningProgram_data()
    {
        QTest::addColumn<QStringList>("starts"); // one later start for each, "" without options
        QTest::addColumn<QString>("window"); // a name pattern; empty for the note windows
        QTest::addColumn<int>("visible");

        const QString note;
        // Two windows: the stored note and the one the command creates.
        QTest::newRow("new note") << QStringList { "--new-note" } << note << 2;
        QTest::newRow("hide notes") << QStringList { "--hide-notes" } << note << 0;
        QTest::newRow("hide is no toggle") << QStringList { "--hide-notes", "--hide-notes" } << note << 0;
        QTest::newRow("show notes again") << QStringList { "--hide-notes", "--show-notes" } << note << 1;
        QTest::newRow("show is no toggle") << QStringList { "--show-notes" } << note << 1;
        QTest::newRow("overview") << QStringList { "--overview" } << QStringLiteral("^Notizenübersicht$")
                                  << 1;
        QTest::newRow("trash") << QStringList { "--trash" } << QStringLiteral("^Merkflitzer-Papierkorb$")
                               << 1;
        QTest::newRow("settings") << QStringList { "--settings" }
                                  << QStringLiteral("^Merkflitzer NG Grundeinstellungen$") << 1;
        QTest::newRow("second start as before")
            << QStringList { QString() } << QStringLiteral("^Merkflitzer NG - Information$") << 1;
    }

    void commandReachesTheRunningProgram()
    {
        QFETCH(QStringList, starts);
        QFETCH(QString, window);
        QFETCH(int, visible);
        writeOneNote();
        MerkosProcess merkos;
        QVERIFY(merkos.start());
        QCOMPARE(MerkosProcess::waitForNoteWindows(1).size(), 1);

        for (const QString &option : starts) {
            // An empty entry means a start with no arguments at all, not one empty argument.
            const Run run = runMerkos(option.isEmpty() ? QStringList() : QStringList { option });
            QCOMPARE(run.exitCode, 0);
            // The pause gives the running program time to act on one command before the next, so
            // "--hide-notes" then "--show-notes" ends at 1 visible and not 0.
            QThread::msleep(300);
        }
        // Windows appear and vanish asynchronously, so the count is polled for up to 10 s instead
        // of checked once.
        QTRY_COMPARE_WITH_TIMEOUT(
            (window.isEmpty() ? MerkosProcess::noteWindows() : MerkosProcess::windows(window)).size(),
            visible, 10000);
        // Still one program, still running.
        QCOMPARE(merkos.process().state(), QProcess::Running);
        // The exit code is not checked here; waiting ensures the next data row does not find this
        // instance still running.
        merkos.process().kill();
        merkos.process().waitForFinished(5000);
    }

    void startsTheProgramWhenNoneRuns()
    {
        writeOneNote();
        QProcess merkos;
        // With no instance running, the command start itself must become the program and show both
        // notes.
        merkos.start(QStringLiteral(MERKOS_BIN_DIR "/merkos"), { QStringLiteral("--new-note") });
        QVERIFY(merkos.waitForStarted(10000));
        // The stored note and the new one.
        QCOMPARE(MerkosProcess::waitForNoteWindows(2, 15000).size(), 2);
        merkos.terminate();
        QVERIFY(merkos.waitForFinished(10000));
    }

    void answersWithoutStarting_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("help") << QStringList { "--help" } << 0 << QByteArray("--new-note") << QByteArray();
        QTest::newRow("version") << QStringList { "--version" } << 0 << QByteArray("merkos " MERKOS_VERSION)
                                 << QByteArray();
        // Usage errors end with exit code 2, and the message names the bad option before the usage
        // line.
        QTest::newRow("unknown option") << QStringList { "--neue-notiz" } << 2 << QByteArray()
                                        << QByteArray("Unbekannte Option: --neue-notiz\nAufruf: merkos");
        // Only one command per start is accepted; two are rejected as a usage error.
        QTest::newRow("two commands")
            << QStringList { "--trash", "--overview" } << 2 << QByteArray() << QByteArray("Aufruf: merkos");
    }

    void answersWithoutStarting()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        writeOneNote();
        // No display needed, and nothing started: no data folder is touched.
        const Run run = runMerkos(arguments, false);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.out.contains(out), run.out.constData());
        QVERIFY2(run.err.contains(err), run.err.constData());
        // No Backup folder and no note windows show that the program never got past answering.
        QVERIFY(!QDir(MerkosProcess::dataFolder() + QStringLiteral("Backup")).exists());
        QVERIFY(MerkosProcess::noteWindows().isEmpty());
    }
};

// The test shows no windows of its own; it only drives the program through processes and xdotool.
QTEST_GUILESS_MAIN(CommandLineE2ETest)
#include "commandlinee2etest.moc"
