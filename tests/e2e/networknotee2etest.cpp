#include "merkosprocess.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

namespace {

// A note exactly as a peer writes it: Windows-1252 text, CR LF after every line. Its title is
// "Grüße", its alarm an active daily one, its body three lines of RTF with an umlaut.
QByteArray handMadeStream(const QByteArray &title)
{
    const QList<QByteArray> lines {
        "merkflitzer netzwerk notiz V2.2",
        "anna",
        title,
        "8454143", // window colour
        "9", // gradient style
        "transparent",
        "33023", // gradient start
        "65535", // gradient end
        "100", // left
        "120", // top
        "300", // width
        "250", // height
        "0", // title text colour
        "-1", // alarm active
        "5", // daily
        "Minuten",
        "1",
        "46000,5", // alarm time
        "1",
        "Alarm: t\xe4glich",
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}",
        "\\f0\\fs20 Hallo \\'fc Welt\\par",
        "}",
        "end of merkflitzer netzwerk notiz",
    };
    QByteArray stream;
    for (const QByteArray &line : lines)
        stream += line + "\r\n";
    return stream;
}

// Sends bytes with a plain socket and waits until merkos has closed the connection.
bool sendBytes(quint16 port, const QByteArray &bytes)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return false;
    socket.write(bytes);
    if (!socket.waitForBytesWritten(5000))
        return false;
    socket.disconnectFromHost();
    return socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(5000);
}

void writeIni(quint16 port, bool announceInTray)
{
    QVERIFY(TestSupport::writeFile(MerkosProcess::iniPath(),
        TestSupport::crlf(QStringLiteral("[Grundeinstellungen]\nNetzwerkport=%1\nNetzwerkNotizTray=%2\n\n"
                                         "[Notiz1]\nlbNotizTitel_Caption=Eins\n\n"
                                         "[Notiz3]\nlbNotizTitel_Caption=Drei\n\n")
                              .arg(port)
                              .arg(announceInTray ? 1 : 0)
                              .toLatin1())));
}

} // namespace

// Notes from another computer, as the running program receives them on loopback.
class NetworkNoteE2ETest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void handMadeStreamBuildsTheNote()
    {
        const quint16 port = MerkosProcess::freeLocalPort();
        writeIni(port, true);
        MerkosProcess merkos;
        QVERIFY(merkos.start());
        QCOMPARE(MerkosProcess::waitForNoteWindows(2, 20000).size(), 2);
        // The tray icon is on once the start has finished and the start window is gone.
        QTRY_VERIFY_WITH_TIMEOUT(MerkosProcess::windows(QStringLiteral("^Merkflitzer NG$")).isEmpty(), 15000);
        QThread::msleep(500);
        const QStringList before = MerkosProcess::otherWindows();

        // Garbage first: it builds nothing.
        QVERIFY(sendBytes(port, "merkflitzer netzwerk notiz V2.1\r\nanna\r\n"));
        QVERIFY(sendBytes(port,
            handMadeStream("Gr\xfc\xdf"
                           "e")));

        QCOMPARE(MerkosProcess::waitForNoteWindows(3, 15000).size(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(TestSupport::readFile(MerkosProcess::iniPath()).contains("[Notiz2]\r\n"), 15000);
        const QByteArray ini = TestSupport::readFile(MerkosProcess::iniPath());
        QVERIFY(ini.contains("lbNotizTitel_Caption=Gr\xfc\xdf"
                             "e\r\n"));
        QVERIFY(ini.contains("Color=8454143\r\n"));
        QVERIFY(ini.contains("Sichtbar=1\r\n"));
        QVERIFY(ini.contains("[Notiz2.JvAlarms1_Alarms]\r\n"));
        QVERIFY(ini.contains("Item0_Kind=tkEachDay\r\n"));
        QVERIFY(!ini.contains("[Notiz4]"));
        const QByteArray rtf
            = TestSupport::readFile(MerkosProcess::dataFolder() + QStringLiteral("Notiz2.rtf"));
        QVERIFY2(rtf.contains("Hallo \\'fc Welt"), rtf.constData());
        QVERIFY(!QFile::exists(MerkosProcess::dataFolder() + QStringLiteral("Notiz4.rtf")));
        // The announcement in the tray: a balloon window of the program appears.
        QTRY_VERIFY_WITH_TIMEOUT(MerkosProcess::otherWindows().size() > before.size(), 10000);
        QCOMPARE(merkos.terminate(), 0);
    }

    void messageBoxesAnnounceOneAtATime()
    {
        const quint16 port = MerkosProcess::freeLocalPort();
        writeIni(port, false);
        MerkosProcess merkos;
        QVERIFY(merkos.start());
        QCOMPARE(MerkosProcess::waitForNoteWindows(2, 20000).size(), 2);

        QVERIFY(sendBytes(port, handMadeStream("Erste")));
        QVERIFY(sendBytes(port, handMadeStream("Zweite")));
        QCOMPARE(MerkosProcess::waitForNoteWindows(4, 15000).size(), 4);
        const QString box = QStringLiteral("^Notiz empfangen!$");
        QStringList boxes = MerkosProcess::waitForWindows(box, 1, 15000);
        QCOMPARE(boxes.size(), 1);
        QThread::msleep(500);
        QCOMPARE(MerkosProcess::windows(box).size(), 1);

        // No: the next note is announced.
        MerkosProcess::xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), boxes[0] });
        MerkosProcess::xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
        QElapsedTimer clock;
        clock.start();
        QStringList next;
        do {
            next = MerkosProcess::windows(box);
            QThread::msleep(100);
        } while ((next.isEmpty() || next == boxes) && clock.elapsed() < 15000);
        QCOMPARE(next.size(), 1);
        QVERIFY(next != boxes);
        const QByteArray ini = TestSupport::readFile(MerkosProcess::iniPath());
        QVERIFY(ini.contains("lbNotizTitel_Caption=Erste\r\n"));
        QVERIFY(ini.contains("lbNotizTitel_Caption=Zweite\r\n"));
        QCOMPARE(merkos.terminate(), 0);
    }
};

QTEST_GUILESS_MAIN(NetworkNoteE2ETest)
#include "networknotee2etest.moc"
