/*
 * Drives NoteListener with real TCP peers on loopback, all in the test's own thread: the helpers
 * connect and push bytes, then QTRY_ waits run the event loop so the listener can accept, read and
 * queue. Cases check that notes queue in the order they complete and come out through takeNote or
 * takeReceived, and that holding delays the noteQueued signal. Others check that time-outs, size
 * and rate limits, per-sender bounds and the shared memory budget end or refuse connections with
 * the expected End or Refusal. Limits are shrunk case by case so each bound is reached quickly.
 */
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
    // A connection that does not come up within 3 seconds yields null.
    if (!socket->waitForConnected(3000))
        return nullptr;
    return socket;
}

void sendAll(QTcpSocket &socket, const QByteArray &bytes)
{
    socket.write(bytes);
    // Loops until no bytes wait to be written or a wait fails after 3 seconds.
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(3000)) { }
}

std::unique_ptr<QTcpSocket> sendTo(quint16 port, const QByteArray &bytes)
{
    // A null result means the connection failed and nothing was sent.
    auto socket = connectTo(port);
    if (socket)
        sendAll(*socket, bytes);
    return socket;
}

QStringList titlesOf(NoteListener &listener)
{
    QStringList titles;
    // Drains the queue in order, so the listener holds no note afterwards.
    while (listener.hasNote())
        titles.append(listener.takeNote().title);
    return titles;
}

NoteListener::Limits quickLimits()
{
    NoteListener::Limits limits;
    // Short time-outs: 300 ms to finish the header, and 600 ms of silence once it has arrived.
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
    void queuesATrustedBurstWhole();
    void boundsEachSender_data();
    void boundsEachSender();
    void endsNotesThatComeTooSlowly();
    void reopensOnAnotherPort();
    void survivesAFloodOfGarbage();
};

void NoteListenerTest::queuesNotesInTheOrderTheyComplete()
{
    NoteListener listener;
    QVERIFY(listener.listen(0));
    QSignalSpy queued(&listener, &NoteListener::noteQueued);
    const QByteArray first = sampleStream(QStringLiteral("zuerst begonnen"));
    // This peer starts first but sends half; the next one completes first and must be queued
    // first, so the order follows completion, not connection.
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
    // takeNote on an empty queue gives a default NetworkNote.
    QCOMPARE(listener.takeNote(), NetworkNote()); // none left
    // The listener closes each connection after its note, in order.
    QTRY_COMPARE(quick->state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(slow->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(listener.connectionCount(), 0);
    // With every connection closed and every note taken, the listener holds no bytes.
    QCOMPARE(listener.heldBytes(), 0);
}

void NoteListenerTest::holdKeepsNotesBack()
{
    NoteListener listener;
    QVERIFY(listener.listen(0));
    QSignalSpy queued(&listener, &NoteListener::noteQueued);
    QSignalSpy ended(&listener, &NoteListener::connectionEnded);
    // While held, notes are queued and connections end, but noteQueued is not emitted.
    listener.setHeld(true);
    auto a = sendTo(listener.port(), sampleStream(QStringLiteral("a")));
    auto b = sendTo(listener.port(), sampleStream(QStringLiteral("b")));
    QTRY_COMPARE(ended.count(), 2);
    QCOMPARE(queued.count(), 0);
    QCOMPARE(listener.queuedCount(), 2);
    listener.setHeld(false);
    // Releasing emits noteQueued once for both waiting notes, not once per note.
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
    // Rows that never finish the header end at the 300 ms header time-out; a finished header
    // leaves the 600 ms idle time-out.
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
    // 50 ms of slack for timer precision.
    QVERIFY(clock.elapsed() >= atLeastMs - 50);
    QCOMPARE(ended.at(0).at(0).value<NoteListener::End>(), NoteListener::End::TimedOut);
    QTRY_COMPARE(peer->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(listener.queuedCount(), 0);

    // A drip that keeps coming is not silent: bytes every 200 ms keep it open past 600 ms.
    const QByteArray note = sampleStream(QStringLiteral("getropft"));
    auto drip = connectTo(listener.port());
    // Pieces of about a fifth of the note, 200 ms apart, stay under the 600 ms idle limit,
    // although the whole transfer takes longer than 600 ms.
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
    // Three bytes short of the end, so the peer must close before the listener can tell the note
    // is cut off.
    QTest::newRow("cut off") << note.left(note.size() - 3) << NoteListener::End::Truncated;
    // 40 bytes get past the header, then 5000 bytes without a break exceed the 4096-byte line
    // limit set below.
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
        // The peer is destroyed at the end of this block, once its connection has ended.
        auto peer = sendTo(listener.port(), sent);
        if (end == NoteListener::End::Truncated) {
            // A short wait lets the listener read the bytes before the close, so the end is
            // reported as Truncated.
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
    SenderTrust strangers; // loopback is no exception
    listener.setTrust(&strangers);
    QVERIFY(listener.listen(0));
    QSignalSpy ended(&listener, &NoteListener::connectionEnded);
    QSignalSpy refused(&listener, &NoteListener::refused);

    // Two peers that each stay below the bounds of a note but together exceed the budget.
    const QByteArray big = sampleStream(QStringLiteral("gross"), QByteArray(60'000, 'a') + "\r\n");
    // All but the last 40 bytes, so the note stays incomplete and its bytes stay held.
    auto first = sendTo(listener.port(), big.left(big.size() - 40));
    QTRY_COMPARE(listener.connectionCount(), 1);
    QTRY_VERIFY(listener.heldBytes() > 50'000);
    // This peer's bytes would push the total past 100 000, so one connection is ended as
    // Overloaded and the budget holds.
    auto second = sendTo(listener.port(), big.left(big.size() - 40));
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(ended.at(0).at(0).value<NoteListener::End>(), NoteListener::End::Overloaded);
    QVERIFY(listener.heldBytes() <= limits.maxHeldBytes);
    sendAll(*first, big.right(40));
    QTRY_COMPARE(listener.queuedCount(), 1);

    // The queue takes two notes of unknown senders; a third is turned away at the door.
    auto a = sendTo(listener.port(), sampleStream(QStringLiteral("a")));
    QTRY_COMPARE(listener.queuedCount(), 2);
    auto b = sendTo(listener.port(), sampleStream(QStringLiteral("b")));
    // The peer cut off above for the budget was the first refusal.
    QTRY_COMPARE(refused.count(), 2);
    QCOMPARE(refused.at(1).at(1).value<NoteListener::Refusal>(), NoteListener::Refusal::NoRoom);
    QCOMPARE(ended.count(), 3); // the refused peer was never served
    QCOMPARE(titlesOf(listener), QStringList({ "gross", "a" }));
    QCOMPARE(listener.heldBytes(), 0);
}

// A trusted sender's burst is never dropped for the queue: beyond the memory budget its
// connections wait unread until the owner has taken notes.
void NoteListenerTest::queuesATrustedBurstWhole()
{
    // No SenderTrust is set here, so these loopback peers are the trusted burst the test is about,
    // unlike in boundsMemoryAndQueue.
    NoteListener::Limits limits;
    limits.maxQueuedNotes = 2;
    limits.maxHeldBytes = 30'000;
    NoteListener listener(limits);
    QVERIFY(listener.listen(0));
    QSignalSpy refused(&listener, &NoteListener::refused);
    // Twelve notes of about 9000 bytes each exceed both the queue of two and the 30 000-byte
    // budget, so later connections must wait instead of being dropped.
    const QByteArray rtf = QByteArray(9'000, 'b') + "\r\n";
    QStringList expected;
    QStringList taken;
    for (int i = 0; i < 12; ++i) {
        expected.append(QString::number(i));
        auto peer = sendTo(listener.port(), sampleStream(QString::number(i), rtf));
        QVERIFY(peer);
        // Waits until the listener has taken up this peer before the next one connects.
        QTRY_VERIFY(listener.queuedCount() + listener.connectionCount() > 0);
        // deleteLater hands the socket to the event loop, so it is not destroyed as this round
        // ends.
        peer.release()->deleteLater();
        // The owner takes a note now and then, as its build step does.
        if (i % 4 == 3) {
            QTRY_VERIFY(listener.hasNote());
            taken += titlesOf(listener);
        }
    }
    // Every note must be taken, queued or still on a connection before the rest is drained.
    QTRY_COMPARE_WITH_TIMEOUT(taken.size() + listener.queuedCount() + listener.connectionCount(), 12, 5000);
    while (taken.size() < 12) {
        QTRY_VERIFY(listener.hasNote());
        taken += titlesOf(listener);
    }
    // All twelve must arrive in order with no peer refused.
    QCOMPARE(taken, expected);
    QCOMPARE(refused.count(), 0);
}

// Per sender: connections at once, notes a minute, refused and unknown addresses, and notes
// that come too slowly. Peers connect from loopback addresses of their own (127.0.0.x).
void NoteListenerTest::boundsEachSender_data()
{
    QTest::addColumn<int>("mode"); // SenderTrust::Mode
    QTest::addColumn<QString>("refusedAddress");
    QTest::addColumn<int>("connections"); // opened at once, each sending half a note
    QTest::addColumn<int>("notes"); // then sent one after the other
    QTest::addColumn<int>("expectedNotes");
    QTest::addColumn<int>("expectedReason"); // NoteListener::Refusal, -1: none

    const int none = -1;
    // One sender may hold four connections at once, and the fifth gets TooManyConnections.
    QTest::newRow("four connections at once") << 0 << QString() << 4 << 0 << 0 << none;
    QTest::newRow("the fifth is refused")
        << 0 << QString() << 5 << 0 << 0 << int(NoteListener::Refusal::TooManyConnections);
    // Twenty notes from one sender within a minute pass, and the twenty-first gets TooManyNotes.
    QTest::newRow("twenty notes a minute") << 0 << QString() << 0 << 20 << 20 << none;
    QTest::newRow("the twenty-first is refused")
        << 0 << QString() << 0 << 21 << 20 << int(NoteListener::Refusal::TooManyNotes);
    QTest::newRow("refused address") << 0 << QStringLiteral("127.0.0.7") << 0 << 1 << 0
                                     << int(NoteListener::Refusal::SenderRefused);
    QTest::newRow("only known senders")
        << 1 << QString() << 0 << 1 << 0 << int(NoteListener::Refusal::SenderUnknown);
}

void NoteListenerTest::boundsEachSender()
{
    QFETCH(int, mode);
    QFETCH(QString, refusedAddress);
    QFETCH(int, connections);
    QFETCH(int, notes);
    QFETCH(int, expectedNotes);
    QFETCH(int, expectedReason);

    NoteListener listener;
    SenderTrust trust;
    trust.setMode(SenderTrust::Mode(mode));
    trust.setRefused({ refusedAddress });
    listener.setTrust(&trust);
    QVERIFY(listener.listen(0));
    QSignalSpy refused(&listener, &NoteListener::refused);
    const QHostAddress from(QStringLiteral("127.0.0.7"));

    std::vector<std::unique_ptr<QTcpSocket>> peers;
    for (int i = 0; i < connections; ++i) {
        peers.push_back(std::make_unique<QTcpSocket>());
        QVERIFY(peers.back()->bind(from));
        peers.back()->connectToHost(QHostAddress::LocalHost, listener.port());
        QVERIFY(peers.back()->waitForConnected(3000));
        // 60 bytes, half a note, keep each connection open and counted.
        sendAll(*peers.back(), sampleStream(QStringLiteral("halb")).left(60));
    }
    int received = 0;
    for (int i = 0; i < notes; ++i) {
        QTcpSocket peer;
        QVERIFY(peer.bind(from));
        peer.connectToHost(QHostAddress::LocalHost, listener.port());
        QVERIFY(peer.waitForConnected(3000));
        sendAll(peer, sampleStream(QString::number(i)));
        // Until the listener has done with it: a note, or the door shut.
        const int refusedBefore = int(refused.count());
        QTRY_VERIFY(listener.hasNote() || refused.count() > refusedBefore);
        while (listener.hasNote()) {
            const NoteListener::Received note = listener.takeReceived();
            QCOMPARE(note.address, QStringLiteral("127.0.0.7"));
            // Notes from this sender come marked as untrusted in every row.
            QVERIFY(!note.trusted);
            ++received;
        }
    }
    if (connections > 0)
        QTRY_COMPARE(listener.connectionCount() + refused.count(), connections);
    // A short wait lets late refusals arrive before the counts are checked.
    QTest::qWait(50);
    QCOMPARE(received, expectedNotes);
    if (expectedReason < 0) {
        QCOMPARE(refused.count(), 0);
    } else {
        QVERIFY(refused.count() >= 1);
        QCOMPARE(refused.at(0).at(0).toString(), QStringLiteral("127.0.0.7"));
        QCOMPARE(refused.at(0).at(1).value<NoteListener::Refusal>(), NoteListener::Refusal(expectedReason));
    }
}

// A note must be complete within its deadline and keep a minimum rate; the place it held
// goes to the next peer.
void NoteListenerTest::endsNotesThatComeTooSlowly()
{
    NoteListener::Limits limits;
    // Header and idle time-outs of 10 s and a 5 s deadline cannot fire within the 3 s wait, so
    // only the rate check can end the connection: after 300 ms of grace, 40 bytes fall far below
    // 1000 bytes a second.
    limits.headerTimeoutMs = 10'000;
    limits.idleTimeoutMs = 10'000;
    limits.graceMs = 300;
    limits.minBytesPerSecond = 1000;
    limits.noteDeadlineMs = 5000;
    NoteListener listener(limits);
    QVERIFY(listener.listen(0));
    QSignalSpy refused(&listener, &NoteListener::refused);
    const QByteArray note = sampleStream(QStringLiteral("tropf"));
    auto drip = sendTo(listener.port(), note.left(40));
    QTRY_COMPARE(listener.connectionCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(refused.count(), 1, 3000);
    QCOMPARE(refused.at(0).at(1).value<NoteListener::Refusal>(), NoteListener::Refusal::TooSlow);
    // The place the slow peer held is free again.
    QCOMPARE(listener.connectionCount(), 0);
}

void NoteListenerTest::reopensOnAnotherPort()
{
    NoteListener listener;
    // Port 0 lets the system pick a free port.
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
    // A newly picked port differs from the first, and listening again on the same port keeps it.
    QVERIFY(second != first);
    QVERIFY(listener.listen(second)); // the same port again: nothing changes
    QCOMPARE(listener.port(), second);
    QTcpSocket refused;
    refused.connectToHost(QHostAddress::LocalHost, first);
    // The old port no longer accepts connections.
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
    // A line limit of 64 KiB, so the 70 KiB line of case 2 exceeds it; the short time-outs end the
    // silent kinds.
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
            // At least 34 bytes, past the 33-byte header line, and at least 3 bytes short of the
            // end.
            bytes = note.left(random.bounded(34, int(note.size()) - 3));
            break;
        case 4: // half lines dripped in, then silence
            bytes = note.left(60);
            break;
        }
        auto peer = std::make_unique<QTcpSocket>();
        peer->connectToHost(QHostAddress::LocalHost, listener.port());
        peer->write(bytes);
        // Random bytes and cut-off notes close at once; the other kinds stay open until a time-out
        // or a limit ends them.
        if (i % 5 == 0 || i % 5 == 3)
            peer->disconnectFromHost();
        peers.push_back(std::move(peer));
        ++opened;
        // At 40 open sockets, the listener runs for 20 ms and the oldest 20 are dropped, so the
        // test's own socket count stays bounded.
        if (peers.size() >= 40) {
            QTest::qWait(20);
            peers.erase(peers.begin(), peers.begin() + 20);
        }
        // The listener must never serve more connections than its limit, even during the flood.
        QVERIFY(listener.connectionCount() <= limits.maxConnections);
    }
    peers.clear();
    // Up to 20 s for every garbage connection to end.
    QTRY_COMPARE_WITH_TIMEOUT(listener.connectionCount(), 0, 20000);
    QCOMPARE(listener.queuedCount(), 0);
    QCOMPARE(listener.heldBytes(), 0);

    // A proper note still arrives at once.
    QElapsedTimer arrival;
    arrival.start();
    auto good = sendTo(listener.port(), note);
    // The good note must still arrive within a second of being sent.
    QTRY_COMPARE_WITH_TIMEOUT(listener.queuedCount(), 1, 1000);
    QVERIFY(arrival.elapsed() < 1000);
    QCOMPARE(listener.takeNote().title, QStringLiteral("echt"));
    QVERIFY(ended.count() <= opened + 1);
    // Only the last ended signal, the good note's own, may report End::Note, so no garbage made a
    // note.
    for (const QList<QVariant> &signal : ended)
        QVERIFY(
            signal.at(0).value<NoteListener::End>() != NoteListener::End::Note || &signal == &ended.last());
    qInfo("%d garbage peers served in %lld ms", opened, clock.elapsed());
}

// A QCoreApplication is enough: the sockets need an event loop but no window.
QTEST_GUILESS_MAIN(NoteListenerTest)
#include "notelistenertest.moc"
