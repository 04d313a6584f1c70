#include "merkosprocess.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

QByteArray properNote(const QByteArray &title)
{
    const QList<QByteArray> lines { "merkflitzer netzwerk notiz V2.2", "anna", title, "8454143", "9",
        "transparent", "33023", "65535", "100", "120", "300", "250", "0", "0", "0", "Minuten", "1", "0", "1",
        "", "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}", "\\f0\\fs20 Hallo\\par", "}",
        "end of merkflitzer netzwerk notiz" };
    QByteArray stream;
    for (const QByteArray &line : lines)
        stream += line + "\r\n";
    return stream;
}

// Sends a proper note; the milliseconds until its record is on disk, -1 when it is not there
// within 15 s (the listener's header time-out and the build step, with room).
qint64 deliver(quint16 port, const QByteArray &title)
{
    QElapsedTimer clock;
    clock.start();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return -1;
    socket.write(properNote(title));
    if (!socket.waitForBytesWritten(5000))
        return -1;
    socket.disconnectFromHost();
    const QByteArray record = "lbNotizTitel_Caption=" + title + "\r\n";
    while (!TestSupport::readFile(MerkosProcess::iniPath()).contains(record)) {
        if (clock.elapsed() > 15000)
            return -1;
        QThread::msleep(10);
    }
    return clock.elapsed();
}

// Resident memory of a process in KB.
qint64 residentKilobytes(qint64 pid)
{
    const QByteArray status = TestSupport::readFile(QStringLiteral("/proc/%1/status").arg(pid));
    for (const QByteArray &line : status.split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The note numbers with sections in merki.ini and the files of the data folder: what garbage must not change.
QStringList notesOnDisk()
{
    QStringList found = QDir(MerkosProcess::dataFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    found.removeAll(QStringLiteral("merki.ini"));
    static const QRegularExpression noteSection(QStringLiteral("^\\[Notiz(\\d+)\\b"));
    for (const QByteArray &line : TestSupport::readFile(MerkosProcess::iniPath()).split('\n')) {
        const QRegularExpressionMatch match = noteSection.match(QString::fromLatin1(line));
        if (match.hasMatch())
            found << QStringLiteral("note %1").arg(match.captured(1));
    }
    found.sort();
    found.removeDuplicates();
    return found;
}

// One hostile peer. Each kind ends by closing its side, or when merkos closes the connection.
class Peer final : public QObject
{
    Q_OBJECT

public:
    enum Kind { RandomBytes, HalfLines, SlowDrip, OverlongLine };

    Peer(Kind kind, quint16 port, QRandomGenerator &random)
        : m_kind(kind)
    {
        switch (kind) {
        case RandomBytes:
            m_bytes.resize(1 + random.bounded(16 * 1024));
            for (char &c : m_bytes)
                c = char(random.bounded(256));
            break;
        case HalfLines: {
            // A proper note cut off anywhere, often in the middle of a line.
            const QByteArray note = properNote("halb");
            m_bytes = note.left(random.bounded(note.size() - 4));
            break;
        }
        case SlowDrip:
            m_bytes = properNote("tropf").left(40 + random.bounded(40));
            break;
        case OverlongLine:
            break;
        }
        connect(&m_socket, &QTcpSocket::connected, this, &Peer::talk);
        connect(&m_socket, &QTcpSocket::disconnected, this, &Peer::finish);
        connect(&m_socket, &QTcpSocket::errorOccurred, this, &Peer::finish);
        connect(&m_socket, &QTcpSocket::bytesWritten, this, [this] {
            if (m_kind == OverlongLine)
                feedOverlong();
        });
        m_socket.connectToHost(QHostAddress::LocalHost, port);
    }

Q_SIGNALS:
    void done();

private:
    void talk()
    {
        switch (m_kind) {
        case RandomBytes:
        case HalfLines:
            m_socket.write(m_bytes);
            m_socket.disconnectFromHost();
            break;
        case SlowDrip:
            m_drip.setInterval(50);
            connect(&m_drip, &QTimer::timeout, this, [this] {
                if (m_sent >= m_bytes.size()) {
                    m_socket.disconnectFromHost();
                    m_drip.stop();
                    return;
                }
                m_socket.write(m_bytes.mid(m_sent++, 1));
            });
            m_drip.start();
            break;
        case OverlongLine:
            m_socket.write("merkflitzer netzwerk notiz V2.2\r\n");
            feedOverlong();
            break;
        }
    }

    // A sender name without an end, just beyond the largest line merkos takes.
    void feedOverlong()
    {
        static const QByteArray chunk(1 << 20, 'x');
        const qsizetype limit = (qsizetype(64) << 20) + chunk.size();
        while (m_socket.state() == QAbstractSocket::ConnectedState
            && m_socket.bytesToWrite() < 4 * chunk.size() && m_sent < limit) {
            m_socket.write(chunk);
            m_sent += chunk.size();
        }
        if (m_sent >= limit && m_socket.bytesToWrite() == 0)
            m_socket.disconnectFromHost();
    }

    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        m_drip.stop();
        Q_EMIT done();
    }

    Kind m_kind;
    QByteArray m_bytes;
    qsizetype m_sent = 0;
    QTcpSocket m_socket;
    QTimer m_drip;
    bool m_finished = false;
};

} // namespace

// The listener faces the whole network: garbage of every kind must neither take it down, nor
// leave memory behind, nor create anything.
class NetworkRobustnessE2ETest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void survivesAThousandHostilePeers()
    {
        const quint16 port = MerkosProcess::freeLocalPort();
        QVERIFY(TestSupport::writeFile(MerkosProcess::iniPath(),
            TestSupport::crlf(QStringLiteral("[Grundeinstellungen]\nNetzwerkport=%1\n\n"
                                             "[Notiz1]\nlbNotizTitel_Caption=Eins\n\n")
                                  .arg(port)
                                  .toLatin1())));
        MerkosProcess merkos;
        QVERIFY(merkos.start());
        QCOMPARE(MerkosProcess::waitForNoteWindows(1, 20000).size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(MerkosProcess::windows(QStringLiteral("^Merkflitzer NG$")).isEmpty(), 15000);
        const qint64 quietMs = deliver(port, "Davor");
        QVERIFY(quietMs >= 0);
        QThread::msleep(1000);
        const qint64 pid = merkos.process().processId();
        const qint64 startKb = residentKilobytes(pid);
        QVERIFY(startKb > 0);
        const QStringList before = notesOnDisk();

        // 1,000 peers, at most 40 at once: mostly random bytes and half lines, some slow drips
        // and a few lines beyond the limit.
        QRandomGenerator random(20261212);
        constexpr int total = 1000;
        constexpr int atOnce = 40;
        int started = 0;
        int finished = 0;
        QEventLoop loop;
        std::vector<std::unique_ptr<Peer>> peers;
        std::function<void()> startNext = [&] {
            if (started == total)
                return;
            const int n = started++;
            const Peer::Kind kind = n % 250 == 0 ? Peer::OverlongLine
                : n % 10 == 1                    ? Peer::SlowDrip
                : n % 2 == 0                     ? Peer::RandomBytes
                                                 : Peer::HalfLines;
            peers.push_back(std::make_unique<Peer>(kind, port, random));
            connect(peers.back().get(), &Peer::done, &loop, [&] {
                ++finished;
                if (finished == total)
                    loop.quit();
                else
                    QTimer::singleShot(0, &loop, startNext);
            });
        };
        for (int i = 0; i < atOnce; ++i)
            startNext();
        QTimer::singleShot(180'000, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        loop.exec();
        QCOMPARE(finished, total);
        qInfo("1000 hostile peers served in %lld ms", clock.elapsed());
        peers.clear();

        // Still listening: a proper note arrives within a second (or, on a machine so busy
        // that even the quiet program took longer, within twice that time). A place held by a
        // peer that reset its connection until the header time-out made this take up to 10 s.
        const qint64 afterMs = deliver(port, "Danach");
        qInfo("a proper note: %lld ms on the quiet program, %lld ms after the garbage", quietMs, afterMs);
        QVERIFY(afterMs >= 0);
        QVERIFY(afterMs < qMax<qint64>(1000, 2 * quietMs));

        // Nothing but that one note was created.
        QStringList expected = before;
        expected << QStringLiteral("Notiz3.rtf") << QStringLiteral("note 3");
        expected.sort();
        QCOMPARE(notesOnDisk().join(QLatin1Char(' ')), expected.join(QLatin1Char(' ')));

        // The memory the garbage took is given back.
        qint64 endKb = 0;
        QTRY_VERIFY_WITH_TIMEOUT((endKb = residentKilobytes(pid)) < startKb + 10 * 1024, 5000);
        qInfo("resident memory: %lld KB before, %lld KB after", startKb, endKb);
        QCOMPARE(merkos.terminate(), 0);
    }

    // One stranger's connections that drip a byte now and then hold at most a few places:
    // a note from another address arrives at once.
    void dripsFromOneAddressHoldNothingBack()
    {
        const quint16 port = MerkosProcess::freeLocalPort();
        QVERIFY(TestSupport::writeFile(MerkosProcess::iniPath(),
            TestSupport::crlf(QStringLiteral("[Grundeinstellungen]\nNetzwerkport=%1\n\n"
                                             "[Notiz1]\nlbNotizTitel_Caption=Eins\n\n")
                                  .arg(port)
                                  .toLatin1())));
        MerkosProcess merkos;
        QVERIFY(merkos.start());
        QCOMPARE(MerkosProcess::waitForNoteWindows(1, 20000).size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(MerkosProcess::windows(QStringLiteral("^Merkflitzer NG$")).isEmpty(), 15000);
        const qint64 quietMs = deliver(port, "Davor");
        QVERIFY(quietMs >= 0);

        // 20 connections from 127.0.0.2, each with the header and then a byte every second.
        std::vector<std::unique_ptr<QTcpSocket>> drips;
        for (int i = 0; i < 20; ++i) {
            drips.push_back(std::make_unique<QTcpSocket>());
            QVERIFY(drips.back()->bind(QHostAddress(QStringLiteral("127.0.0.2"))));
            drips.back()->connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(drips.back()->waitForConnected(3000));
            drips.back()->write("merkflitzer netzwerk notiz V2.2\r\nm");
            drips.back()->flush();
        }
        QTimer drip;
        connect(&drip, &QTimer::timeout, &drip, [&] {
            for (const auto &socket : drips) {
                if (socket->state() == QAbstractSocket::ConnectedState)
                    socket->write("x");
            }
        });
        drip.start(1000);
        QTest::qWait(1500);

        const qint64 afterMs = deliver(port, "Danach");
        qInfo("a proper note: %lld ms on the quiet program, %lld ms beside 20 dripping connections", quietMs,
            afterMs);
        QVERIFY(afterMs >= 0);
        QVERIFY(afterMs < qMax<qint64>(2000, 2 * quietMs));
        drip.stop();
        drips.clear();
        QCOMPARE(merkos.terminate(), 0);
    }
};

QTEST_GUILESS_MAIN(NetworkRobustnessE2ETest)
#include "networkrobustnesse2etest.moc"
