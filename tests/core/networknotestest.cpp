#include "core/networknotes.h"
#include "core/trayicon.h"
#include "core/tstart.h"
#include "net/networknote.h"
#include "note/receivedbanner.h"
#include "note/tnotiz.h"
#include "store/networkorigin.h"
#include "testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QtEndian>
#include <QtTest>

using TestSupport::crlf;

namespace {

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/MerkflitzerNG/");
}

// A note with a daily alarm, as a peer sends it.
QByteArray noteWithAlarm(const QString &title)
{
    NetworkNote note;
    note.sender = QStringLiteral("anna");
    note.title = title;
    note.alarmActive = true;
    note.alarmKind = NetworkNoteWire::AlarmKind::EachDay;
    note.alarmTime = 60000.375;
    note.alarmLabel = QStringLiteral("Alarm: täglich 09:00");
    note.rtf = "{\\rtf1\\ansi Hallo\\par\r\n}\r\n";
    return NetworkNoteWire::write(note).bytes;
}

// Sends from the loopback address given (each 127.0.0.x is an address of its own).
bool sendFrom(const QString &from, quint16 port, const QByteArray &stream)
{
    QTcpSocket socket;
    if (!socket.bind(QHostAddress(from)))
        return false;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(3000))
        return false;
    socket.write(stream);
    // The listener runs in this thread: events are processed until it has closed the
    // connection, after the note or when it turned the peer away.
    QDeadlineTimer deadline(5000);
    while (socket.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired())
        QTest::qWait(2);
    return socket.state() == QAbstractSocket::UnconnectedState;
}

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray length(4, 0);
    qToBigEndian<quint32>(quint32(data.size()), length.data());
    QByteArray crc(4, 0);
    qToBigEndian<quint32>(crc32(type + data), crc.data());
    return length + type + data + crc;
}

// A small PNG file (a few hundred KB) of a black picture that decodes to side x side pixels.
QByteArray pictureBomb(int side)
{
    QByteArray header(13, 0);
    qToBigEndian<quint32>(quint32(side), header.data());
    qToBigEndian<quint32>(quint32(side), header.data() + 4);
    header[8] = 8; // eight bits per channel
    header[9] = 2; // red, green, blue
    const qsizetype row = 1 + 3 * qsizetype(side);
    const QByteArray rows(row * side, 0);
    const QByteArray zlib = qCompress(rows, 9).mid(4); // without Qt's length in front
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zlib)
        + pngChunk("IEND", {});
}

} // namespace

// Received notes on the running main form: whom they are taken from, what a note from an
// address not accepted yet looks like, the answer to its question, and what is told when
// notes are turned away.
class NetworkNotesTest final : public QObject
{
    Q_OBJECT

private:
    quint16 m_port = 0;

    void writeIni(const QByteArray &settings)
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        m_port = probe.serverPort();
        probe.close();
        QVERIFY(TestSupport::writeFile(dataFolder() + QStringLiteral("merki.ini"),
            crlf("[Grundeinstellungen]\nNotizen=0\nNetzwerkport=" + QByteArray::number(m_port) + "\n"
                + settings + "\n")));
    }

    static TNotiz *waitForNote(TStart &main, int count)
    {
        QDeadlineTimer deadline(10000);
        while (main.noteWindows().size() < count && !deadline.hasExpired())
            QTest::qWait(20);
        return main.noteWindows().value(count - 1);
    }

private Q_SLOTS:
    void init() { QDir(dataFolder()).removeRecursively(); }

    void receivedByTrust_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("arrives");
        QTest::addColumn<bool>("banner"); // and its alarm off
        QTest::addColumn<QString>("told"); // a part of the tray message

        QTest::newRow("unknown address, loopback included")
            << QByteArray() << true << true << QStringLiteral("von anna (127.0.0.1)");
        QTest::newRow("accepted before") << QByteArray("NetzwerkAngenommen=127.0.0.9 127.0.0.1\n") << true
                                         << false << QStringLiteral("von anna (127.0.0.1)");
        QTest::newRow("in the address book")
            << QByteArray("Netzwerkempfaenger=1\n\n[NetzwerkEmpfaengerNamen]\n0=Ich\n\n"
                          "[NetzwerkEmpfaengerAdressen]\n0=127.0.0.1\n")
            << true << false << QStringLiteral("(127.0.0.1)");
        QTest::newRow("refused before")
            << QByteArray("NetzwerkAbgelehnt=127.0.0.1\n") << false << false << QString();
        QTest::newRow("only known senders")
            << QByteArray("NetzwerknotizenEmpfangen=1\n") << false << false
            << QStringLiteral(
                   "Von 127.0.0.1: 1 Notiz abgewiesen, es werden nur Notizen von bekannten Absendern "
                   "empfangen.");
        QTest::newRow("receiving off")
            << QByteArray("NetzwerknotizenEmpfangen=2\n") << false << false << QString();
    }

    void receivedByTrust()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, arrives);
        QFETCH(bool, banner);
        QFETCH(QString, told);
        writeIni(settings);
        TStart main;
        main.startUp();
        QTRY_VERIFY_WITH_TIMEOUT(
            main.allNotesLoaded() && main.trayIcon() && main.trayIcon()->isVisible(), 5000);
        QSignalSpy messages(main.trayIcon(), &TrayIcon::messageShown);

        const bool sent
            = sendFrom(QStringLiteral("127.0.0.1"), m_port, noteWithAlarm(QStringLiteral("Termin")));
        if (!arrives) {
            QTest::qWait(told.isEmpty() ? 1000 : 4000);
            QVERIFY(main.noteWindows().isEmpty());
            if (told.isEmpty()) {
                QCOMPARE(messages.size(), 0);
            } else {
                QCOMPARE(messages.size(), 1);
                QCOMPARE(messages.at(0).at(1).toString(), told);
            }
            return;
        }
        QVERIFY(sent);
        TNotiz *note = waitForNote(main, 1);
        QVERIFY(note);
        const int number = note->number();
        QCOMPARE(main.noteStore().isAlarmActive(number), !banner);
        // The alarm item itself is kept: accepted, the user can switch it on again.
        QCOMPARE(main.noteStore().alarmItem(number, 0).time, 60000.375);
        auto *shown = note->findChild<ReceivedBanner *>();
        QCOMPARE(shown != nullptr && shown->isVisible(), banner);
        QCOMPARE(NetworkOriginKeys::read(main.noteStore().image(), number).has_value(), banner);
        if (banner) {
            QVERIFY2(shown->text().contains(QStringLiteral("127.0.0.1"))
                    && shown->text().contains(QStringLiteral("anna"))
                    && shown->text().contains(QStringLiteral("Alarm wurde abgeschaltet"))
                    && shown->text().endsWith(QStringLiteral("Notizen von 127.0.0.1 künftig annehmen?")),
                qPrintable(shown->text()));
        }
        QTRY_VERIFY(!messages.isEmpty());
        QVERIFY2(messages.at(0).at(1).toString().contains(told), qPrintable(messages.at(0).at(1).toString()));
    }

    void answeringTheQuestion_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("Ja") << true;
        QTest::newRow("Nein") << false;
    }

    // Two notes wait for the answer; "Ja" answers both and takes later notes as any, "Nein"
    // moves the note to the trash and turns the address away from then on.
    void answeringTheQuestion()
    {
        QFETCH(bool, accept);
        writeIni({});
        TStart main;
        main.startUp();
        QTRY_VERIFY_WITH_TIMEOUT(
            main.allNotesLoaded() && main.trayIcon() && main.trayIcon()->isVisible(), 5000);
        QVERIFY(sendFrom(QStringLiteral("127.0.0.3"), m_port, noteWithAlarm(QStringLiteral("Eins"))));
        QVERIFY(sendFrom(QStringLiteral("127.0.0.3"), m_port, noteWithAlarm(QStringLiteral("Zwei"))));
        QVERIFY(sendFrom(QStringLiteral("127.0.0.4"), m_port, noteWithAlarm(QStringLiteral("Andere"))));
        QVERIFY(waitForNote(main, 3));
        TNotiz *first = main.noteWindows().at(0);
        const int firstNumber = first->number();
        auto *button = first->findChild<QPushButton *>(
            accept ? QStringLiteral("BtAbsenderAnnehmen") : QStringLiteral("BtAbsenderAblehnen"));
        QVERIFY(button);
        button->click();

        const QString section = QStringLiteral("Grundeinstellungen");
        const IniImage &image = main.noteStore().image();
        if (accept) {
            QTRY_COMPARE(
                image.value(section, QStringLiteral("NetzwerkAngenommen")), QStringLiteral("127.0.0.3"));
            for (TNotiz *note : main.noteWindows()) {
                const bool fromOther = note->title() == QLatin1String("Andere");
                QCOMPARE(note->networkOrigin().has_value(), fromOther);
                QCOMPARE(note->findChild<ReceivedBanner *>() != nullptr, fromOther);
            }
            QVERIFY(sendFrom(QStringLiteral("127.0.0.3"), m_port, noteWithAlarm(QStringLiteral("Drei"))));
            TNotiz *later = waitForNote(main, 4);
            QVERIFY(!later->networkOrigin());
            QVERIFY(main.noteStore().isAlarmActive(later->number()));
        } else {
            QTRY_COMPARE(
                image.value(section, QStringLiteral("NetzwerkAbgelehnt")), QStringLiteral("127.0.0.3"));
            QTRY_COMPARE(main.noteWindows().size(), 2);
            QVERIFY(!main.noteStore().hasNote(firstNumber));
            QVERIFY(QFile::exists(dataFolder() + QStringLiteral("Papierkorb/Papierkorb.ini")));
            QVERIFY(sendFrom(QStringLiteral("127.0.0.3"), m_port, noteWithAlarm(QStringLiteral("Drei"))));
            QTest::qWait(600);
            QCOMPARE(main.noteWindows().size(), 2);
        }
        // Kept across a restart.
        QVERIFY(main.noteStore().flush());
    }

    // More than twenty notes a minute from an address not accepted: twenty arrive, and one
    // tray message says how many were turned away, from where and why.
    void refusalsAreToldOnce()
    {
        writeIni({});
        TStart main;
        main.startUp();
        QTRY_VERIFY_WITH_TIMEOUT(
            main.allNotesLoaded() && main.trayIcon() && main.trayIcon()->isVisible(), 5000);
        QSignalSpy messages(main.trayIcon(), &TrayIcon::messageShown);
        for (int i = 0; i < 25; ++i)
            sendFrom(QStringLiteral("127.0.0.5"), m_port, noteWithAlarm(QString::number(i)));
        QTRY_COMPARE_WITH_TIMEOUT(main.noteWindows().size(), 20, 10000);
        const QString refusal
            = QStringLiteral("Von 127.0.0.5: 5 Notizen abgewiesen, mehr als 20 Notizen in einer Minute.");
        QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty() && messages.last().at(1).toString() == refusal, 30000);
        int told = 0;
        for (const QList<QVariant> &message : messages)
            told += message.at(1).toString().contains(QStringLiteral("abgewiesen")) ? 1 : 0;
        QCOMPARE(told, 1);
        QCOMPARE(main.noteWindows().size(), 20);
    }

    // What the window makes of the fields of an accepted sender's note.
    void windowTakesTheFields()
    {
        writeIni("NetzwerkAngenommen=127.0.0.1\n");
        TStart main;
        main.startUp();
        QTRY_VERIFY_WITH_TIMEOUT(main.allNotesLoaded(), 5000);
        NetworkNote sent;
        sent.sender = QStringLiteral("anna");
        sent.title = QStringLiteral("Breit");
        sent.color = -16777201; // clBtnFace, a system colour
        sent.width = 100000;
        sent.height = 100000;
        sent.alarmActive = true;
        sent.alarmKind = NetworkNoteWire::AlarmKind::EachDay;
        sent.alarmTime = 60000.375;
        sent.alarmLabel = QStringLiteral("vom Absender");
        QVERIFY(sendFrom(QStringLiteral("127.0.0.1"), m_port, NetworkNoteWire::write(sent).bytes));
        TNotiz *note = waitForNote(main, 1);
        QVERIFY(note);
        QCOMPARE(note->noteColor(), ColorRef(-16777201));
        QCOMPARE(note->alarmDisplayText(), QStringLiteral("vom Absender"));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(area.contains(note->geometry()),
            qPrintable(QStringLiteral("%1x%2").arg(note->width()).arg(note->height())));

        // A note without an alarm sends the label's initial text.
        sent.alarmActive = false;
        sent.alarmLabel.clear();
        sent.title = QStringLiteral("Ohne");
        QVERIFY(sendFrom(QStringLiteral("127.0.0.1"), m_port, NetworkNoteWire::write(sent).bytes));
        TNotiz *without = waitForNote(main, 2);
        QVERIFY(without);
        QCOMPARE(without->alarmDisplayText(), QStringLiteral("Alarmzeitanzeige"));
    }

    // A picture whose header declares more than 40 megapixels (here 7500 x 7500, which a
    // decoder would still take on) is not decoded: the note arrives
    // with a placeholder, its bytes kept, and the program goes on answering meanwhile.
    void pictureBombKeepsTheProgramAnswering()
    {
        writeIni("NetzwerkAngenommen=127.0.0.1\n");
        TStart main;
        main.startUp();
        QTRY_VERIFY_WITH_TIMEOUT(main.allNotesLoaded(), 5000);
        const QByteArray hex = pictureBomb(7500).toHex();
        NetworkNote sent;
        sent.sender = QStringLiteral("anna");
        sent.title = QStringLiteral("Bild");
        sent.rtf = "{\\rtf1\\ansi {\\pict\\pngblip\\picw7500\\pich7500\\picwgoal4500\\pichgoal4500 " + hex
            + "}\\par\r\n}\r\n";
        QElapsedTimer since;
        qint64 longestGap = 0;
        QTimer probe;
        probe.setInterval(20);
        connect(&probe, &QTimer::timeout, &probe, [&] { longestGap = qMax(longestGap, since.restart()); });
        since.start();
        probe.start();
        QVERIFY(sendFrom(QStringLiteral("127.0.0.1"), m_port, NetworkNoteWire::write(sent).bytes));
        TNotiz *note = waitForNote(main, 1);
        QVERIFY(note);
        QTest::qWait(200);
        probe.stop();
        QVERIFY2(longestGap < 1000, qPrintable(QString::number(longestGap)));
        QVERIFY(TestSupport::readFile(main.noteStore().bodyPath(note->number())).contains(hex));
    }

    // Links of a note from an address not accepted yet: only web and mail links may open
    // (after the question that shows them).
    void linksThatMayOpen_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("mayOpen");
        QTest::newRow("web") << QStringLiteral("https://example.org/a?b=c") << true;
        QTest::newRow("plain web") << QStringLiteral("http://example.org") << true;
        QTest::newRow("address without scheme") << QStringLiteral("www.example.org") << true;
        QTest::newRow("mail") << QStringLiteral("mailto:anna@example.org") << true;
        QTest::newRow("local folder") << QStringLiteral("file:///home") << false;
        QTest::newRow("local path") << QStringLiteral("/etc/passwd") << false;
        QTest::newRow("other scheme") << QStringLiteral("smb://server/share") << false;
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
    }

    void linksThatMayOpen()
    {
        QFETCH(QString, link);
        QFETCH(bool, mayOpen);
        QCOMPARE(TNotiz::linkMayOpen(QUrl::fromUserInput(link)), mayOpen);
    }

    // A burst from an accepted address arrives whole.
    void trustedBurstArrivesWhole()
    {
        writeIni("NetzwerkAngenommen=127.0.0.6\n");
        TStart main;
        main.startUp();
        QTRY_VERIFY_WITH_TIMEOUT(main.allNotesLoaded(), 5000);
        constexpr int burst = 200;
        for (int i = 0; i < burst; ++i)
            QVERIFY(sendFrom(QStringLiteral("127.0.0.6"), m_port, noteWithAlarm(QString::number(i))));
        QTRY_COMPARE_WITH_TIMEOUT(main.noteWindows().size(), burst, 60000);
    }
};

QTEST_MAIN(NetworkNotesTest)
#include "networknotestest.moc"
