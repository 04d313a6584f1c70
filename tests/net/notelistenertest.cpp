#include "net/notelistener.h"
#include "samplenote.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// A peer on loopback. Connecting and writing block only until the system has taken the bytes,
// so the listener in the same thread is served whenever the test waits with QTRY_.
std::unique_ptr<QTcpSocket> connectTo(quint16 port)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    if (!socket->waitForConnected(3000))
        return nullptr;
    return socket;
}

void sendAll(QTcpSocket &socket, const QByteArray &bytes)
{
    socket.write(bytes);
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(3000)) { }
}

std::unique_ptr<QTcpSocket> sendTo(quint16 port, const QByteArray &bytes)
{
    auto socket = connectTo(port);
    if (socket)
        sendAll(*socket, bytes);
    return socket;
}

QStringList titlesOf(NoteListener &listener)
{
    QStringList titles;
    while (listener.hasNote())
        titles.append(listener.takeNote().title);
    return titles;
}

NoteListener::Limits quickLimits()
{
    NoteListener::Limits limits;
    limits.headerTimeoutMs = 300;
    limits.idleTimeoutMs = 600;
    return limits;
}

} // namespace

// Tests the listener's connections over loopback: notes queued in order, time-outs, the bounds
// on connections and memory, holding, reopening on another port, and a flood of garbage.
class NoteListenerTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void queuesNotesInTheOrderTheyComplete();
    void holdKeepsNotesBack();
    void closesSilentAndSlowPeers_data();
    void closesSilentAndSlowPeers();
    void refusesWhatIsNoNote_data();
    void refusesWhatIsNoNote();
    void servesAtMostTheLimitAtOnce();
    void boundsMemoryAndQueue();
    void reopensOnAnotherPort();
    void survivesAFloodOfGarbage();
};

void NoteListenerTest::queuesNotesInTheOrderTheyComplete()
{
    NoteListener listener;
    QVERIFY(listener.listen(0));
    QSignalSpy queued(&listener, &NoteListener::noteQueued);
    const QByteArray first = sampleStream(QStringLiteral("zuerst begonnen"));
    auto slow = sendTo(listener.port(), first.left(first.size() / 2));
    QVERIFY(slow);
    QTRY_COMPARE(listener.connectionCount(), 1);
    auto quick = sendTo(listener.port(), sampleStream(QStringLiteral("zuerst fertig")));
    QTRY_COMPARE(queued.count(), 1);
    sendAll(*slow, first.mid(first.size() / 2));
    QTRY_COMPARE(queued.count(), 2);
    auto third = sendTo(listener.port(), sampleStream(QStringLiteral("Ümlaut")));
    QTRY_COMPARE(queued.count(), 3);
    QCOMPARE(titlesOf(listener), QStringList({ "zuerst fertig", "zuerst begonnen", "Ümlaut" }));
    QCOMPARE(listener.takeNote(), NetworkNote()); // none left
    // The listener closes each connection after its note, in order.
    QTRY_COMPARE(quick->state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(slow->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(listener.connectionCount(), 0);
    QCOMPARE(listener.heldBytes(), 0);
}

void NoteListenerTest::holdKeepsNotesBack()
{
    NoteListener listener;
    QVERIFY(listener.listen(0));
    QSignalSpy queued(&listener, &NoteListener::noteQueued);
    QSignalSpy ended(&listener, &NoteListener::connectionEnded);
    listener.setHeld(true);
    auto a = sendTo(listener.port(), sampleStream(QStringLiteral("a")));
    auto b = sendTo(listener.port(), sampleStream(QStringLiteral("b")));
    QTRY_COMPARE(ended.count(), 2);
    QCOMPARE(queued.count(), 0);
    QCOMPARE(listener.queuedCount(), 2);
    listener.setHeld(false);
    QCOMPARE(queued.count(), 1);
    QCOMPARE(titlesOf(listener), QStringList({ "a", "b" }));
    listener.setHeld(true);
    listener.setHeld(false); // nothing waits: no signal
    QCOMPARE(queued.count(), 1);
}

void NoteListenerTest::closesSilentAndSlowPeers_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("atLeastMs");
    QTest::newRow("nothing") << QByteArray() << 300;
    QTest::newRow("half the header") << QByteArray("merkflitzer netz") << 300;
    QTest::newRow("header, then silence") << QByteArray("merkflitzer netzwerk notiz V2.2\r\nanna\r\n") << 600;
}

void NoteListenerTest::closesSilentAndSlowPeers()
{
    QFETCH(QByteArray, sent);
    QFETCH(int, atLeastMs);
    NoteListener listener(quickLimits());
    QVERIFY(listener.listen(0));
    QSignalSpy ended(&listener, &NoteListener::connectionEnded);
    QElapsedTimer clock;
    clock.start();
    auto peer = sendTo(listener.port(), sent);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 3000);
    QVERIFY(clock.elapsed() >= atLeastMs - 50);
    QCOMPARE(ended.at(0).at(0).value<NoteListener::End>(), NoteListener::End::TimedOut);
    QTRY_COMPARE(peer->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(listener.queuedCount(), 0);

    // A drip that keeps coming is not silent: bytes every 200 ms keep it open past 600 ms.
    const QByteArray note = sampleStream(QStringLiteral("getropft"));
    auto drip = connectTo(listener.port());
    for (qsizetype at = 0; at < note.size(); at += note.size() / 5 + 1) {
        sendAll(*drip, note.mid(at, note.size() / 5 + 1));
        QTest::qWait(200);
    }
    QTRY_COMPARE(listener.queuedCount(), 1);
    QCOMPARE(listener.takeNote().title, QStringLiteral("getropft"));
}

void NoteListenerTest::refusesWhatIsNoNote_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<NoteListener::End>("end");
    const QByteArray note = sampleStream(QStringLiteral("x"));
    QTest::newRow("one other line") << QByteArray("HELO\r\n") << NoteListener::End::Refused;
    QTest::newRow("header of another version")
        << QByteArray("merkflitzer netzwerk notiz V2.3\r\n") << NoteListener::End::Refused;
    QTest::newRow("cut off") << note.left(note.size() - 3) << NoteListener::End::Truncated;
    QTest::newRow("over-long line") << note.left(40) + QByteArray(5000, 'x') << NoteListener::End::TooLarge;
    QTest::newRow("no number") << QByteArray(note).replace("\r\n400\r\n", "\r\nbreit\r\n")
                               << NoteListener::End::Refused;
}

void NoteListenerTest::refusesWhatIsNoNote()
{
    QFETCH(QByteArray, sent);
    QFETCH(NoteListener::End, end);
    NoteListener::Limits limits;
    limits.wire.maxLineBytes = 4096;
    NoteListener listener(limits);
    QVERIFY(listener.listen(0));
    QSignalSpy ended(&listener, &NoteListener::connectionEnded);
    {
        auto peer = sendTo(listener.port(), sent);
        if (end == NoteListener::End::Truncated) {
            QTest::qWait(50);
            peer->disconnectFromHost();
        }
        QTRY_COMPARE(ended.count(), 1);
    }
    QCOMPARE(ended.at(0).at(0).value<NoteListener::End>(), end);
    QCOMPARE(listener.queuedCount(), 0);
    QCOMPARE(listener.connectionCount(), 0);
}

void NoteListenerTest::servesAtMostTheLimitAtOnce()
{
    NoteListener::Limits limits;
    limits.maxConnections = 3;
    NoteListener listener(limits);
    QVERIFY(listener.listen(0));
    std::vector<std::unique_ptr<QTcpSocket>> waiting;
    for (int i = 0; i < 6; ++i)
        waiting.push_back(sendTo(listener.port(), QByteArray("merkflitzer")));
    QTRY_COMPARE(listener.connectionCount(), 3);
    QTest::qWait(100);
    QCOMPARE(listener.connectionCount(), 3);
    // The waiting peers are served as places come free, and each one's note arrives.
    for (int i = 0; i < 6; ++i)
        sendAll(*waiting[i], sampleStream(QString::number(i)).mid(11));
    QTRY_COMPARE(listener.queuedCount(), 6);
    QCOMPARE(titlesOf(listener).size(), 6);
    QTRY_COMPARE(listener.connectionCount(), 0);
}

void NoteListenerTest::boundsMemoryAndQueue()
{
    NoteListener::Limits limits;
    limits.maxHeldBytes = 100'000;
    limits.maxQueuedNotes = 2;
    NoteListener listener(limits);
    QVERIFY(listener.listen(0));
    QSignalSpy ended(&listener, &NoteListener::connectionEnded);

    // Two peers that each stay below the bounds of a note but together exceed the budget.
    const QByteArray big = sampleStream(QStringLiteral("gross"), QByteArray(60'000, 'a') + "\r\n");
    auto first = sendTo(listener.port(), big.left(big.size() - 40));
    QTRY_COMPARE(listener.connectionCount(), 1);
    QTRY_VERIFY(listener.heldBytes() > 50'000);
    auto second = sendTo(listener.port(), big.left(big.size() - 40));
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(ended.at(0).at(0).value<NoteListener::End>(), NoteListener::End::Overloaded);
    QVERIFY(listener.heldBytes() <= limits.maxHeldBytes);
    sendAll(*first, big.right(40));
    QTRY_COMPARE(listener.queuedCount(), 1);

    // The queue takes two notes; a third waits for nobody and is dropped.
    auto a = sendTo(listener.port(), sampleStream(QStringLiteral("a")));
    QTRY_COMPARE(listener.queuedCount(), 2);
    auto b = sendTo(listener.port(), sampleStream(QStringLiteral("b")));
    QTRY_COMPARE(ended.count(), 4);
    QCOMPARE(ended.at(3).at(0).value<NoteListener::End>(), NoteListener::End::Overloaded);
    QCOMPARE(titlesOf(listener), QStringList({ "gross", "a" }));
    QCOMPARE(listener.heldBytes(), 0);
}

void NoteListenerTest::reopensOnAnotherPort()
{
    NoteListener listener;
    QVERIFY(listener.listen(0));
    const quint16 first = listener.port();
    const QByteArray note = sampleStream(QStringLiteral("über den Wechsel"));
    auto during = sendTo(first, note.left(50));
    QTRY_COMPARE(listener.connectionCount(), 1);

    // A port that another program holds: the result says so and the listener is closed.
    QTcpServer other;
    QVERIFY(other.listen(QHostAddress::AnyIPv4, 0));
    QVERIFY(!listener.listen(other.serverPort()));
    QVERIFY(!listener.errorString().isEmpty());
    QVERIFY(!listener.isListening());
    QCOMPARE(listener.port(), 0);

    QVERIFY(listener.listen(0));
    const quint16 second = listener.port();
    QVERIFY(second != first);
    QVERIFY(listener.listen(second)); // the same port again: nothing changes
    QCOMPARE(listener.port(), second);
    QTcpSocket refused;
    refused.connectToHost(QHostAddress::LocalHost, first);
    QVERIFY(!refused.waitForConnected(3000));

    // The connection of the old port is still served.
    sendAll(*during, note.mid(50));
    auto after = sendTo(second, sampleStream(QStringLiteral("neuer Port")));
    QTRY_COMPARE(listener.queuedCount(), 2);
    const QStringList titles = titlesOf(listener);
    QVERIFY(titles.contains(QStringLiteral("über den Wechsel")));
    QVERIFY(titles.contains(QStringLiteral("neuer Port")));
}

void NoteListenerTest::survivesAFloodOfGarbage()
{
    NoteListener::Limits limits = quickLimits();
    limits.wire.maxLineBytes = 64 * 1024;
    NoteListener listener(limits);
    QVERIFY(listener.listen(0));
    QSignalSpy ended(&listener, &NoteListener::connectionEnded);
    QRandomGenerator random(99);
    const QByteArray header("merkflitzer netzwerk notiz V2.2\r\n");
    const QByteArray note = sampleStream(QStringLiteral("echt"));
    constexpr int Peers = 300;
    int opened = 0;
    std::vector<std::unique_ptr<QTcpSocket>> peers;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Peers; ++i) {
        QByteArray bytes;
        switch (i % 5) {
        case 0: // random bytes
            for (int n = random.bounded(1, 3000); n > 0; --n)
                bytes.append(char(random.bounded(256)));
            break;
        case 1: // half a line
            bytes = header.left(random.bounded(1, 32));
            break;
        case 2: // a good start, then an over-long line
            bytes = header + QByteArray(70 * 1024, 'x');
            break;
        case 3: // a note cut off before its end line
            bytes = note.left(random.bounded(34, int(note.size()) - 3));
            break;
        case 4: // half lines dripped in, then silence
            bytes = note.left(60);
            break;
        }
        auto peer = std::make_unique<QTcpSocket>();
        peer->connectToHost(QHostAddress::LocalHost, listener.port());
        peer->write(bytes);
        if (i % 5 == 0 || i % 5 == 3)
            peer->disconnectFromHost();
        peers.push_back(std::move(peer));
        ++opened;
        if (peers.size() >= 40) {
            QTest::qWait(20);
            peers.erase(peers.begin(), peers.begin() + 20);
        }
        QVERIFY(listener.connectionCount() <= limits.maxConnections);
    }
    peers.clear();
    QTRY_COMPARE_WITH_TIMEOUT(listener.connectionCount(), 0, 20000);
    QCOMPARE(listener.queuedCount(), 0);
    QCOMPARE(listener.heldBytes(), 0);

    // A proper note still arrives at once.
    QElapsedTimer arrival;
    arrival.start();
    auto good = sendTo(listener.port(), note);
    QTRY_COMPARE_WITH_TIMEOUT(listener.queuedCount(), 1, 1000);
    QVERIFY(arrival.elapsed() < 1000);
    QCOMPARE(listener.takeNote().title, QStringLiteral("echt"));
    QVERIFY(ended.count() <= opened + 1);
    for (const QList<QVariant> &signal : ended)
        QVERIFY(
            signal.at(0).value<NoteListener::End>() != NoteListener::End::Note || &signal == &ended.last());
    qInfo("%d garbage peers served in %lld ms", opened, clock.elapsed());
}

QTEST_GUILESS_MAIN(NoteListenerTest)
#include "notelistenertest.moc"
