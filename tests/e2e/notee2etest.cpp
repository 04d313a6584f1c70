#include "merkosprocess.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>

// The real program on a real X server: a person creates a note, types and saves it.
class NoteE2ETest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void createTypeAndSave()
    {
        const QString data = MerkosProcess::dataFolder();
        QVERIFY(TestSupport::writeFile(
            data + QStringLiteral("merki.ini"),
            TestSupport::crlf("[Grundeinstellungen]\nTitelabfrage=0\nAutostart=0\n\n"
                              "[Notiz1]\nlbNotizTitel_Caption=Erste\n\n")));

        MerkosProcess merkos;
        QVERIFY(merkos.start());
        const QStringList first = MerkosProcess::waitForNoteWindows(1);
        QCOMPARE(first.size(), 1);

        // Ctrl+N in a note in view mode creates the next note, in edit mode.
        MerkosProcess::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), first[0]});
        MerkosProcess::xdotool({QStringLiteral("key"), QStringLiteral("ctrl+n")});
        const QStringList both = MerkosProcess::waitForNoteWindows(2);
        QCOMPARE(both.size(), 2);
        QString created;
        for (const QString &id : both) {
            if (id != first[0])
                created = id;
        }

        // The new note takes the focus by itself: the person just types.
        QTRY_COMPARE_WITH_TIMEOUT(
            MerkosProcess::xdotool({QStringLiteral("getwindowfocus")}).trimmed(), created, 5000);
        MerkosProcess::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                                QStringLiteral("Hallo Welt")});

        // Window lists name each note by its title, and follow a new title.
        QCOMPARE(
            MerkosProcess::xdotool({ QStringLiteral("getwindowname"), first[0] }), QStringLiteral("Erste"));
        MerkosProcess::key(QStringLiteral("ctrl+t"));
        const QStringList titleDialog
            = MerkosProcess::waitForWindows(QStringLiteral("^Notiz-Titel ändern$"), 1);
        QCOMPARE(titleDialog.size(), 1);
        MerkosProcess::focus(titleDialog[0]);
        MerkosProcess::key(QStringLiteral("ctrl+a"));
        MerkosProcess::xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
            QStringLiteral("Einkauf") });
        MerkosProcess::key(QStringLiteral("Return"));
        QTRY_COMPARE_WITH_TIMEOUT(MerkosProcess::xdotool({ QStringLiteral("getwindowname"), created }),
            QStringLiteral("Einkauf"), 5000);

        MerkosProcess::focus(created);
        MerkosProcess::xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")});

        QTRY_VERIFY_WITH_TIMEOUT(
            TestSupport::readFile(data + QStringLiteral("Notiz2.rtf")).contains("Hallo Welt"), 5000);
        const QByteArray rtf = TestSupport::readFile(data + QStringLiteral("Notiz2.rtf"));
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QVERIFY(TestSupport::readFile(data + QStringLiteral("merki.ini")).contains("[Notiz2]\r\n"));

        QCOMPARE(merkos.terminate(), 0);
        const QByteArray ini = TestSupport::readFile(data + QStringLiteral("merki.ini"));
        QVERIFY2(ini.contains("Notizen=2\r\n"), ini.constData());
    }

    void killedWhileEditingKeepsWhatWasTypedBeforeTheFocusLeft()
    {
        const QString data = MerkosProcess::dataFolder();
        QDir(data).removeRecursively();
        QVERIFY(TestSupport::writeFile(
            data + QStringLiteral("merki.ini"),
            TestSupport::crlf("[Grundeinstellungen]\nAutostart=0\n\n[Notiz1]\nlbNotizTitel_Caption=Erste\n\n")));

        MerkosProcess merkos;
        QVERIFY(merkos.start());
        const QStringList note = MerkosProcess::waitForNoteWindows(1);
        QCOMPARE(note.size(), 1);
        MerkosProcess::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), note[0]});
        MerkosProcess::xdotool({QStringLiteral("key"), QStringLiteral("ctrl+b")}); // "Bearbeiten"
        QThread::msleep(200);
        MerkosProcess::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                                QStringLiteral("Nicht verlieren")});
        QThread::msleep(200);

        // The user turns to another program: the note in edit mode is written.
        MerkosProcess::focusDesktop();
        QTRY_VERIFY_WITH_TIMEOUT(
            TestSupport::readFile(data + QStringLiteral("Notiz1.rtf")).contains("Nicht verlieren"), 5000);

        // Let the writes that the focus change started finish: this test is about what was written
        // before the kill, not about a kill in the middle of a write.
        const auto writesPending = [&data] {
            return !QDir(data).entryList({ QStringLiteral("*.tmp-*") }, QDir::Files)
                        .isEmpty();
        };
        for (int quiet = 0, round = 0; quiet < 3 && round < 50; ++round) {
            QThread::msleep(100);
            quiet = writesPending() ? 0 : quiet + 1;
        }
        merkos.process().kill();
        QVERIFY(merkos.process().waitForFinished(5000));
        const QByteArray rtf = TestSupport::readFile(data + QStringLiteral("Notiz1.rtf"));
        QVERIFY(rtf.startsWith("{\\rtf1") && rtf.trimmed().endsWith('}'));
        const QByteArray ini = TestSupport::readFile(data + QStringLiteral("merki.ini"));
        QVERIFY(ini.contains("[Notiz1]\r\n") && ini.endsWith("\r\n"));
        // No temporary file is left beside the data; the lock of the killed run stays until the
        // next start finds it stale.
        QStringList left = QDir(data).entryList(QDir::Files);
        left.removeOne(QStringLiteral("merkos.lock"));
        QCOMPARE(left.size(), 2);
    }

    // Typed text reaches its file while the note stays in edit mode, without a save and without
    // the focus leaving: a kill a few seconds after the last key loses nothing.
    void killedWhileTypingKeepsWhatWasTyped()
    {
        const QString data = MerkosProcess::dataFolder();
        QDir(data).removeRecursively();
        QVERIFY(TestSupport::writeFile(data + QStringLiteral("merki.ini"),
            TestSupport::crlf(
                "[Grundeinstellungen]\nAutostart=0\n\n[Notiz1]\nlbNotizTitel_Caption=Erste\n\n")));
        QVERIFY(TestSupport::writeFile(data + QStringLiteral("Notiz1.rtf"), "{\\rtf1\\ansi Alt\\par}"));

        MerkosProcess merkos;
        QVERIFY(merkos.start());
        const QStringList note = MerkosProcess::waitForNoteWindows(1);
        QCOMPARE(note.size(), 1);
        MerkosProcess::focus(note[0]);
        MerkosProcess::key(QStringLiteral("ctrl+b")); // "Bearbeiten"
        QThread::msleep(200);
        // Left untouched for a while, the note in edit mode is not written.
        QThread::msleep(2500);
        QCOMPARE(TestSupport::readFile(data + QStringLiteral("Notiz1.rtf")),
            QByteArray("{\\rtf1\\ansi Alt\\par}"));

        MerkosProcess::xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
            QStringLiteral("Ungespeichert") });
        QTRY_VERIFY_WITH_TIMEOUT(
            TestSupport::readFile(data + QStringLiteral("Notiz1.rtf")).contains("Ungespeichert"), 10000);
        // Still in edit mode: what is typed now goes into the text and is written as well.
        MerkosProcess::xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
            QStringLiteral(" weiter") });
        QTRY_VERIFY_WITH_TIMEOUT(
            TestSupport::readFile(data + QStringLiteral("Notiz1.rtf")).contains("Ungespeichert weiter"),
            10000);
        QCOMPARE(MerkosProcess::xdotool({ QStringLiteral("getwindowfocus") }), note[0]);

        merkos.process().kill();
        QVERIFY(merkos.process().waitForFinished(5000));
        const QByteArray rtf = TestSupport::readFile(data + QStringLiteral("Notiz1.rtf"));
        QVERIFY(rtf.startsWith("{\\rtf1") && rtf.trimmed().endsWith('}'));
        QVERIFY(rtf.contains("Ungespeichert weiter"));
        QVERIFY(rtf.contains("Alt"));
    }

    // The X server goes away while a note is being typed into (a session killed, XWayland ended):
    // Qt ends the program at once, and the text typed a moment before is written on the way out.
    void lostDisplayKeepsTheTextJustTyped()
    {
        const QString data = MerkosProcess::dataFolder();
        QDir(data).removeRecursively();
        QVERIFY(TestSupport::writeFile(data + QStringLiteral("merki.ini"),
            TestSupport::crlf(
                "[Grundeinstellungen]\nAutostart=0\n\n[Notiz1]\nlbNotizTitel_Caption=Erste\n\n")));

        // A display of its own, so that killing it leaves the test's display alone.
        QProcess server;
        server.start(QStringLiteral("Xvfb"),
            { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp") });
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), 10000);
        const QByteArray display = ':' + server.readLine().trimmed();
        const QByteArray outer = qgetenv("DISPLAY");
        qputenv("DISPLAY", display);
        const auto restore = qScopeGuard([&] {
            qputenv("DISPLAY", outer);
            server.kill();
            server.waitForFinished(5000);
        });

        MerkosProcess merkos;
        merkos.process().start(QStringLiteral(MERKOS_BIN_DIR "/merkos"), {});
        QVERIFY(merkos.process().waitForStarted());
        const QStringList note = MerkosProcess::waitForNoteWindows(1, 20000);
        QCOMPARE(note.size(), 1);
        MerkosProcess::focus(note[0]);
        MerkosProcess::key(QStringLiteral("ctrl+b")); // "Bearbeiten"
        QThread::msleep(300);
        for (int attempt = 1; attempt <= 3; ++attempt) {
            const QByteArray word = "Letzte" + QByteArray::number(attempt);
            MerkosProcess::xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                QString::fromLatin1(word) });
            // Once the title dialog is there, merkos has taken the keys before it. When it wrote
            // the text by itself meanwhile (a busy machine), that proves nothing: again.
            MerkosProcess::key(QStringLiteral("ctrl+t"));
            const QStringList titleDialog
                = MerkosProcess::waitForWindows(QStringLiteral("^Notiz-Titel ändern$"), 1);
            QCOMPARE(titleDialog.size(), 1);
            if (TestSupport::readFile(data + QStringLiteral("Notiz1.rtf")).contains(word)) {
                MerkosProcess::focus(titleDialog[0]);
                MerkosProcess::key(QStringLiteral("Escape"));
                QTRY_VERIFY(MerkosProcess::windows(QStringLiteral("^Notiz-Titel ändern$")).isEmpty());
                MerkosProcess::focus(note[0]);
                continue;
            }
            server.kill();
            QVERIFY(server.waitForFinished(5000));
            QVERIFY(merkos.process().waitForFinished(10000));
            QVERIFY(TestSupport::readFile(data + QStringLiteral("Notiz1.rtf")).contains(word));
            return;
        }
        QFAIL("merkos wrote every word before the display could be taken away");
    }
};

QTEST_GUILESS_MAIN(NoteE2ETest)
#include "notee2etest.moc"
