#include "merkosprocess.h"
#include "testsupport.h"

#include <QDir>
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
        const QStringList first = MerkosProcess::waitForWindows(QStringLiteral("^Notiz$"), 1);
        QCOMPARE(first.size(), 1);

        // Ctrl+N in a note in view mode creates the next note, in edit mode.
        MerkosProcess::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), first[0]});
        MerkosProcess::xdotool({QStringLiteral("key"), QStringLiteral("ctrl+n")});
        const QStringList both = MerkosProcess::waitForWindows(QStringLiteral("^Notiz$"), 2);
        QCOMPARE(both.size(), 2);
        QString created;
        for (const QString &id : both) {
            if (id != first[0])
                created = id;
        }

        MerkosProcess::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), created});
        QThread::msleep(200);
        MerkosProcess::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                                QStringLiteral("Hallo Welt")});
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
};

QTEST_GUILESS_MAIN(NoteE2ETest)
#include "notee2etest.moc"
