#include "merkosprocess.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <unistd.h>

namespace {

// Runs a command to its end; its exit code, or -1 when it could not run.
int run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(15000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    if (output)
        *output = p.readAll();
    return p.exitCode();
}

int ip(const QStringList &arguments, QByteArray *output = nullptr)
{
    return run(QStringLiteral("ip"), arguments, output);
}

// One computer: its own network namespace, joined to the other one's by a veth pair, its own
// home and runtime folder and its own X server with a tray host. merkos runs inside the
// namespace; the X server outside it, reached through its socket file.
class Host final
{
public:
    Host(const QString &name, const QString &address)
        : m_namespace(QStringLiteral("merkos-%1-%2").arg(getpid()).arg(name))
        , m_address(address)
    { }

    ~Host()
    {
        stop(m_merkos);
        stop(m_trayer);
        stop(m_xvfb);
        if (m_namespaceMade)
            ip({ QStringLiteral("netns"), QStringLiteral("delete"), m_namespace });
    }

    QString netns() const { return m_namespace; }
    QString address() const { return m_address; }
    QString dataFolder() const { return m_home.path() + QStringLiteral("/.local/share/MerkflitzerNG/"); }
    QProcess &merkos() { return m_merkos; }

    bool makeNamespace()
    {
        m_namespaceMade = ip({ QStringLiteral("netns"), QStringLiteral("add"), m_namespace }) == 0;
        return m_namespaceMade;
    }

    bool configureNetwork()
    {
        const QStringList in { QStringLiteral("-n"), m_namespace };
        return ip(in
                   + QStringList { QStringLiteral("addr"), QStringLiteral("add"),
                       m_address + QStringLiteral("/24"), QStringLiteral("dev"), QStringLiteral("veth0") })
            == 0
            && ip(in
                   + QStringList { QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("veth0"),
                       QStringLiteral("up") })
            == 0
            && ip(in
                   + QStringList { QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
                       QStringLiteral("up") })
            == 0;
    }

    // Makes this host's display the one xdotool and the harness talk to.
    void use() const { qputenv("DISPLAY", m_display.toLatin1()); }

    bool startDisplay()
    {
        const QString displayFile = m_home.path() + QStringLiteral("/display");
        m_xvfb.start(QStringLiteral("sh"),
            { QStringLiteral("-c"),
                QStringLiteral(
                    "exec Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>'%1' 2>/dev/null")
                    .arg(displayFile) });
        QElapsedTimer clock;
        clock.start();
        while (TestSupport::readFile(displayFile).trimmed().isEmpty() && clock.elapsed() < 10000)
            QThread::msleep(50);
        const QByteArray number = TestSupport::readFile(displayFile).trimmed();
        if (number.isEmpty())
            return false;
        m_display = QStringLiteral(":") + QString::fromLatin1(number);
        use();
        while (run(QStringLiteral("xdpyinfo"), {}) != 0 && clock.elapsed() < 10000)
            QThread::msleep(50);
        // A tray host that never takes the tray selection (it happens) is started once more.
        for (int attempt = 0; attempt < 4; ++attempt) {
            stop(m_trayer);
            m_trayer.setProcessEnvironment(environment());
            m_trayer.start(QStringLiteral("trayer"),
                { QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                    QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                    QStringLiteral("--height"), QStringLiteral("24") });
            if (MerkosProcess::waitForTrayHost(5000))
                break;
        }
        return true;
    }

    bool startMerkos()
    {
        m_merkos.setProcessEnvironment(environment());
        m_merkos.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_merkos.start(QStringLiteral("ip"),
            { QStringLiteral("netns"), QStringLiteral("exec"), m_namespace,
                QStringLiteral(MERKOS_BIN_DIR "/merkos") });
        return m_merkos.waitForStarted(10000);
    }

    QByteArray ini() const { return TestSupport::readFile(dataFolder() + QStringLiteral("merki.ini")); }

private:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = m_home.path();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
        QDir().mkpath(home + QStringLiteral("/run"));
        QFile::setPermissions(home + QStringLiteral("/run"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

    static void stop(QProcess &process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    QString m_namespace;
    QString m_address;
    QTemporaryDir m_home;
    QString m_display;
    bool m_namespaceMade = false;
    QProcess m_xvfb;
    QProcess m_trayer;
    QProcess m_merkos;
};

// Waits for a window of the current display and gives it the keyboard focus.
QString focusWindow(const QString &namePattern, int timeoutMs = 15000)
{
    const QStringList found = MerkosProcess::waitForWindows(namePattern, 1, timeoutMs);
    if (found.isEmpty())
        return {};
    MerkosProcess::focus(found.last());
    return found.last();
}

void type(const QString &text)
{
    MerkosProcess::xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text });
}

// The names of the visible windows, to tell what showed instead of the expected one.
QString visibleWindowNames()
{
    QStringList names;
    for (const QString &id : MerkosProcess::windows(QStringLiteral(".")))
        names << MerkosProcess::xdotool({ QStringLiteral("getwindowname"), id });
    return names.join(QStringLiteral(" | "));
}

const QByteArray kTitle = "Gr\xfc\xdf"
                          "e vom Nachbarn";

} // namespace

// Two computers on one machine: A sends a note to B through the send dialog, as a person
// would, first by address (saving it in the address book) and then by the saved name.
class TwoComputersE2ETest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noteTravelsByAddressAndBySavedName()
    {
        if (geteuid() != 0)
            QSKIP("two network namespaces need root");
        if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty()
            && QStandardPaths::findExecutable(
                QStringLiteral("ip"), { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") })
                   .isEmpty())
            QSKIP("iproute2 is not installed");

        // Only the test's own namespaces are addressed, with documentation addresses.
        Host a(QStringLiteral("a"), QStringLiteral("192.0.2.1"));
        Host b(QStringLiteral("b"), QStringLiteral("192.0.2.2"));
        if (!a.makeNamespace() || !b.makeNamespace())
            QSKIP("network namespaces are not allowed here");
        QCOMPARE(ip({ QStringLiteral("-n"), a.netns(), QStringLiteral("link"), QStringLiteral("add"),
                     QStringLiteral("veth0"), QStringLiteral("type"), QStringLiteral("veth"),
                     QStringLiteral("peer"), QStringLiteral("name"), QStringLiteral("veth0"),
                     QStringLiteral("netns"), b.netns() }),
            0);
        QVERIFY(a.configureNetwork());
        QVERIFY(b.configureNetwork());

        // A: one note with an umlaut title, a picture in its body and an active daily alarm
        // (in the future, so that it does not ring during the test).
        const QString picture = QStringLiteral(MERKOS_TEST_DATA "/rtf/picture-png.rtf");
        const QByteArray body = TestSupport::readFile(picture);
        QVERIFY(body.contains("\\pngblip"));
        QVERIFY(TestSupport::writeFile(a.dataFolder() + QStringLiteral("Notiz1.rtf"), body));
        QVERIFY(TestSupport::writeFile(a.dataFolder() + QStringLiteral("merki.ini"),
            TestSupport::crlf("[Grundeinstellungen]\nNetzwerkbenutzername=anna\n\n"
                              "[Notiz1]\nlbNotizTitel_Caption="
                + kTitle
                + "\nJvAlarms1_Active=TRUE\nLbAlarmZeitAnzeige_Visible=TRUE\n\n"
                  "[Notiz1.JvAlarms1_Alarms]\nItem0_Kind=tkEachDay\nItem0_Time=51000.375\n"
                  "Item0_CustomRepeat=1\nItem0_CustomUnit=Minuten\nItem0_CustomValue=1\n"
                  "Montag=1\nDienstag=1\nMittwoch=1\nDonnerstag=1\nFreitag=1\nSamstag=1\nSonntag=1\n\n")));
        // B: notes 1 and 3, so the first note that arrives takes number 2 and the next one 4.
        // B has accepted notes from A before: they arrive with their alarm.
        QVERIFY(TestSupport::writeFile(b.dataFolder() + QStringLiteral("merki.ini"),
            TestSupport::crlf(
                "[Grundeinstellungen]\nNetzwerkNotizTray=1\nNetzwerkAngenommen=" + a.address().toLatin1()
                + "\n\n"
                  "[Notiz1]\nlbNotizTitel_Caption=Eins\n\n"
                  "[Notiz3]\nlbNotizTitel_Caption=Drei\n\n")));

        QVERIFY(a.startDisplay());
        QVERIFY(b.startDisplay());
        QVERIFY(a.startMerkos());
        QVERIFY(b.startMerkos());
        // Each has started once its notes are shown and its start window has gone.
        a.use();
        const QStringList aNotes = MerkosProcess::waitForNoteWindows(1, 20000);
        QCOMPARE(aNotes.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(MerkosProcess::windows(QStringLiteral("^Merkflitzer NG$")).isEmpty(), 15000);
        b.use();
        QCOMPARE(MerkosProcess::waitForNoteWindows(2, 20000).size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(MerkosProcess::windows(QStringLiteral("^Merkflitzer NG$")).isEmpty(), 15000);
        // B announces in its tray.
        QVERIFY(!MerkosProcess::trayIcon().isEmpty());
        QThread::msleep(500);

        struct Send
        {
            QString recipient;
            bool saveAddress;
            int expectedNumber;
        };
        const Send sends[] = { { b.address(), true, 2 }, { QStringLiteral("Nachbar"), false, 4 } };
        b.use();
        const int quiet = MerkosProcess::otherWindows().size();
        for (const Send &send : sends) {
            // The balloon of the note before has gone.
            b.use();
            QTRY_COMPARE_WITH_TIMEOUT(MerkosProcess::otherWindows().size(), quiet, 15000);

            a.use();
            MerkosProcess::focus(aNotes[0]);
            MerkosProcess::key(QStringLiteral("ctrl+alt+n"));
            QVERIFY(!focusWindow(QStringLiteral("^Notiz senden$")).isEmpty());
            type(send.recipient);
            MerkosProcess::key(QStringLiteral("Return"));
            if (send.saveAddress) {
                QVERIFY(!focusWindow(QStringLiteral("^Adresse speichern\\?$")).isEmpty());
                MerkosProcess::key(QStringLiteral("Return")); // Ja
                QVERIFY(!focusWindow(QStringLiteral("^Empfängername$")).isEmpty());
                MerkosProcess::key(QStringLiteral("ctrl+a"));
                type(QStringLiteral("Nachbar"));
                MerkosProcess::key(QStringLiteral("Return"));
            }
            // Success is told once every byte is written and the connection closed.
            const QString told = focusWindow(QStringLiteral("^Information$"));
            QVERIFY2(
                !told.isEmpty(), qPrintable(send.recipient + QStringLiteral(": ") + visibleWindowNames()));
            MerkosProcess::key(QStringLiteral("Return"));

            b.use();
            const QByteArray section = "[Notiz" + QByteArray::number(send.expectedNumber) + "]\r\n";
            QTRY_VERIFY_WITH_TIMEOUT(b.ini().contains(section), 15000);
            QCOMPARE(MerkosProcess::waitForNoteWindows(send.expectedNumber == 2 ? 3 : 4, 15000).size(),
                send.expectedNumber == 2 ? 3 : 4);
            const QByteArray ini = b.ini();
            const QByteArray record = ini.mid(ini.indexOf(section));
            const QByteArray own = record.left(record.indexOf("\r\n[", section.size()));
            QVERIFY2(own.contains("lbNotizTitel_Caption=" + kTitle + "\r\n"), own.constData());
            QVERIFY2(own.contains("JvAlarms1_Active=TRUE\r\n"), own.constData());
            QVERIFY2(own.contains("LbAlarmZeitAnzeige_Visible=TRUE\r\n"), own.constData());
            const QByteArray alarms
                = "[Notiz" + QByteArray::number(send.expectedNumber) + ".JvAlarms1_Alarms]\r\n";
            QVERIFY(ini.contains(alarms));
            const QByteArray alarmItem = ini.mid(ini.indexOf(alarms), 300);
            QVERIFY2(alarmItem.contains("Item0_Kind=tkEachDay\r\n"), alarmItem.constData());
            QVERIFY(alarmItem.contains("Item0_Time=51000.375\r\n"));
            // The same picture: the body file is the sender's, byte for byte.
            QCOMPARE(TestSupport::readFile(
                         b.dataFolder() + QStringLiteral("Notiz%1.rtf").arg(send.expectedNumber)),
                body);
            // Announced in the tray: a balloon of the program appears.
            QTRY_VERIFY2_WITH_TIMEOUT(
                MerkosProcess::otherWindows().size() > quiet, qPrintable(send.recipient), 10000);
        }

        // The address is in A's book on disk, and nothing arrived at A itself.
        const QByteArray aIni = a.ini();
        QVERIFY2(aIni.contains("Nachbar"), aIni.constData());
        QVERIFY(aIni.contains(b.address().toLatin1()));
        QVERIFY(!aIni.contains("[Notiz2]"));
        QVERIFY(!QFile::exists(b.dataFolder() + QStringLiteral("Notiz5.rtf")));
    }
};

QTEST_GUILESS_MAIN(TwoComputersE2ETest)
#include "twocomputerse2etest.moc"
