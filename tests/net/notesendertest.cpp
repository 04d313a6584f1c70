/*
 * Drives NoteSender against loopback peers under QtTest: the address classifier checkAddress,
 * whole notes delivered to a NoteListener, addresses refused as NotFound, names that never
 * resolve, peers that fail mid-connection, and the rule of one send at a time. Each send is
 * observed through a QSignalSpy on finished, whose first argument outcomeOf reads as a
 * NoteSender::Outcome. Outcomes arrive from the event loop, so the tests wait with the QTRY macros
 * instead of checking right after send returns.
 */
#include "net/notesender.h"
#include "net/notelistener.h"
#include "samplenote.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

// Lets QTest::addColumn and QFETCH carry the AddressKind enum in the data tables below.
Q_DECLARE_METATYPE(AddressKind)

namespace {

// Reads only the first finished emission, so the spy must hold at least one entry before this is
// called.
NoteSender::Outcome outcomeOf(const QSignalSpy &finished)
{
    return finished.at(0).at(0).value<NoteSender::Outcome>();
}

} // namespace

// Tests the sender's transport against loopback peers: the address checks, a note that
// arrives whole, and every way a send can fail without being reported as sent.
class NoteSenderTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checksAddresses_data();
    void checksAddresses();
    void sendsToTheListener_data();
    void sendsToTheListener();
    void refusesAddressesThatAreNotFound_data();
    void refusesAddressesThatAreNotFound();
    void unknownHostNameIsNotSent();
    void connectionFailures_data();
    void connectionFailures();
    void oneSendAtATime();
};

void NoteSenderTest::checksAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<AddressKind>("kind");
    QTest::newRow("empty") << QString() << AddressKind::Empty;
    QTest::newRow("blanks") << QStringLiteral("  ") << AddressKind::Empty;
    QTest::newRow("unspecified") << QStringLiteral("0.0.0.0") << AddressKind::Unspecified;
    QTest::newRow("dotted") << QStringLiteral("192.168.2.10") << AddressKind::Dotted;
    QTest::newRow("dotted with blanks") << QStringLiteral(" 10.0.0.1 ") << AddressKind::Dotted;
    // Input that looks dotted but breaks the four-part, 0 to 255 rule is expected as BadDotted,
    // not HostName; the "3com-server" row shows that a leading digit alone is enough to be judged
    // as dotted.
    QTest::newRow("part above 255") << QStringLiteral("192.168.2.300") << AddressKind::BadDotted;
    QTest::newRow("three parts") << QStringLiteral("192.168.2") << AddressKind::BadDotted;
    QTest::newRow("five parts") << QStringLiteral("1.2.3.4.5") << AddressKind::BadDotted;
    QTest::newRow("empty part") << QStringLiteral("1..3.4") << AddressKind::BadDotted;
    QTest::newRow("long part") << QStringLiteral("1.2.3.0004") << AddressKind::BadDotted;
    QTest::newRow("name beginning with a digit") << QStringLiteral("3com-server") << AddressKind::BadDotted;
    QTest::newRow("host name") << QStringLiteral("buero-pc") << AddressKind::HostName;
    // An IPv6 literal is not a dotted form, so it is expected to be classed with host names.
    QTest::newRow("IPv6") << QStringLiteral("::1") << AddressKind::HostName;
}

void NoteSenderTest::checksAddresses()
{
    QFETCH(QString, address);
    QFETCH(AddressKind, kind);
    const CheckedAddress checked = checkAddress(address);
    QCOMPARE(checked.kind, kind);
    if (kind == AddressKind::Dotted)
        QCOMPARE(checked.ipv4, QHostAddress(address.trimmed()));
}

void NoteSenderTest::sendsToTheListener_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("bodyBytes");
    QTest::newRow("by address") << QStringLiteral("127.0.0.1") << 100;
    QTest::newRow("by name") << QStringLiteral("localhost") << 100;
    // 8 << 20 is 8,388,608 body bytes, so the note has to cross many socket reads and writes
    // intact.
    QTest::newRow("a picture of 8 MB") << QStringLiteral("127.0.0.1") << (8 << 20);
}

void NoteSenderTest::sendsToTheListener()
{
    QFETCH(QString, address);
    QFETCH(int, bodyBytes);
    NoteListener listener;
    // Port 0 lets the system pick a free port, which port() then reports to the sender.
    QVERIFY(listener.listen(0));
    NoteSender sender;
    QSignalSpy finished(&sender, &NoteSender::finished);
    const NetworkNote note
        = sampleNote(QStringLiteral("Grüße"), "{\\rtf1 " + QByteArray(bodyBytes, 'f') + "}\r\n");
    QVERIFY(sender.send(address, listener.port(), note));
    // send only starts the transfer; the result comes later, through finished.
    QVERIFY(sender.isBusy());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(outcomeOf(finished), NoteSender::Outcome::Sent);
    QVERIFY(!sender.isBusy());
    QCOMPARE(listener.queuedCount(), 1);
    // Comparing the whole note, not just the title, proves that every field arrived unchanged.
    QCOMPARE(listener.takeNote(), note);
}

void NoteSenderTest::refusesAddressesThatAreNotFound_data()
{
    QTest::addColumn<QString>("address");
    // An empty address would connect to this machine, so a listening NoteListener is what proves
    // that no connection was made.
    QTest::newRow("empty: would reach this machine") << QString();
    QTest::newRow("0.0.0.0") << QStringLiteral("0.0.0.0");
    QTest::newRow("part above 255") << QStringLiteral("127.0.0.256");
}

void NoteSenderTest::refusesAddressesThatAreNotFound()
{
    QFETCH(QString, address);
    NoteListener listener;
    QVERIFY(listener.listen(0));
    QSignalSpy ended(&listener, &NoteListener::connectionEnded);
    NoteSender sender;
    QSignalSpy finished(&sender, &NoteSender::finished);
    QVERIFY(sender.send(address, listener.port(), sampleNote(QStringLiteral("x"))));
    // Even a refusal that is known when send is called is emitted later, never from inside send.
    QCOMPARE(finished.count(), 0); // reported from the event loop
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(outcomeOf(finished), NoteSender::Outcome::NotFound);
    // The pause gives any stray connection time to reach the listener before the counts are
    // checked.
    QTest::qWait(50);
    QCOMPARE(ended.count(), 0);
    QCOMPARE(listener.queuedCount(), 0);
}

void NoteSenderTest::unknownHostNameIsNotSent()
{
    // ".invalid" never resolves. Without a name service the lookup fails outright; the send
    // then goes on with the name as entered and fails to connect. Either way nothing is sent.
    NoteSender sender;
    QSignalSpy finished(&sender, &NoteSender::finished);
    QSignalSpy lookupFailed(&sender, &NoteSender::lookupFailed);
    QVERIFY(sender.send(QStringLiteral("kein-rechner.invalid"), 5000, sampleNote(QStringLiteral("x"))));
    // The long time-out leaves room for a slow name service.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
    // A lookup that answers "no such host" leaves lookupFailed unemitted and ends as NotFound.
    if (lookupFailed.isEmpty())
        QCOMPARE(outcomeOf(finished), NoteSender::Outcome::NotFound);
    else
        QCOMPARE(outcomeOf(finished), NoteSender::Outcome::ConnectionFailed);
}

void NoteSenderTest::connectionFailures_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("bodyBytes");
    QTest::newRow("nobody listens") << QStringLiteral("none") << QStringLiteral("x") << 10;
    QTest::newRow("peer reads nothing and stays silent")
        << QStringLiteral("silent") << QStringLiteral("x") << (16 << 20);
    QTest::newRow("peer closes at once") << QStringLiteral("closes") << QStringLiteral("x") << (16 << 20);
    QTest::newRow("peer resets with the note unread")
        << QStringLiteral("resets") << QStringLiteral("x") << 10;
    // Sent to the real listener, a title equal to the stream's end line must fail the send, and
    // the listener must never see the connection end.
    QTest::newRow("title equal to the end line")
        << QStringLiteral("listener") << QStringLiteral("end of merkflitzer netzwerk notiz") << 10;
}

void NoteSenderTest::connectionFailures()
{
    QFETCH(QString, peer);
    QFETCH(QString, title);
    QFETCH(int, bodyBytes);
    QTcpServer server;
    NoteListener listener;
    QSignalSpy ended(&listener, &NoteListener::connectionEnded);
    quint16 port = 0;
    // The accepted sockets stay alive until the test returns; declared after server and listener,
    // they are destroyed before them.
    std::vector<std::unique_ptr<QTcpSocket>> accepted;
    if (peer == QLatin1String("listener")) {
        QVERIFY(listener.listen(0));
        port = listener.port();
    } else {
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        port = server.serverPort();
        if (peer == QLatin1String("none"))
            server.close();
        connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                // A peer that takes no more than a byte never sees the end of the stream.
                socket->setReadBufferSize(peer == QLatin1String("closes") ? 0 : 1);
                if (peer == QLatin1String("resets"))
                    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->abort(); });
                if (peer == QLatin1String("closes"))
                    socket->abort();
                accepted.emplace_back(socket);
            }
        });
    }
    NoteSender sender;
    sender.setTimeout(500);
    QSignalSpy finished(&sender, &NoteSender::finished);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(sender.send(QStringLiteral("127.0.0.1"), port, sampleNote(title, QByteArray(bodyBytes, 'b'))));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    QCOMPARE(outcomeOf(finished), NoteSender::Outcome::ConnectionFailed);
    QVERIFY2(clock.elapsed() < 3000, "a failing send is bounded by its time-out");
    QCOMPARE(ended.count(), 0); // a stream the receiver would cut short never leaves
}

void NoteSenderTest::oneSendAtATime()
{
    NoteListener listener;
    QVERIFY(listener.listen(0));
    NoteSender sender;
    QSignalSpy finished(&sender, &NoteSender::finished);
    QVERIFY(sender.send(QStringLiteral("127.0.0.1"), listener.port(), sampleNote(QStringLiteral("eins"))));
    // A second send while the first is busy is refused and dropped, so the listener later holds
    // only "eins" and "drei".
    QVERIFY(!sender.send(QStringLiteral("127.0.0.1"), listener.port(), sampleNote(QStringLiteral("zwei"))));
    QTRY_COMPARE(finished.count(), 1);
    // The same sender serves the next send.
    QVERIFY(sender.send(QStringLiteral("127.0.0.1"), listener.port(), sampleNote(QStringLiteral("drei"))));
    QTRY_COMPARE(finished.count(), 2);
    // outcomeOf reads the first emission, the outcome of "eins".
    QCOMPARE(outcomeOf(finished), NoteSender::Outcome::Sent);
    // The listener may queue a note after the sender has already reported it, hence the wait.
    QTRY_COMPARE(listener.queuedCount(), 2);
    QCOMPARE(listener.takeNote().title, QStringLiteral("eins"));
    QCOMPARE(listener.takeNote().title, QStringLiteral("drei"));
}

// Runs without a GUI application; these tests need sockets and the event loop only.
QTEST_GUILESS_MAIN(NoteSenderTest)
#include "notesendertest.moc"
