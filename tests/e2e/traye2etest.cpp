#include "merkosprocess.h"
#include "store/inimage.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

namespace {

const QString kNoteWindows = QStringLiteral("^Notiz$");

QString iniPath()
{
    return MerkosProcess::dataFolder() + QStringLiteral("merki.ini");
}

QString autostartFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/merkflitzer-ng.desktop");
}

// Presses the keys named, separated by blanks, one after the other.
void key(const QString &keys)
{
    MerkosProcess::xdotool(
        QStringList { QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60") }
        + keys.split(QLatin1Char(' ')));
}

void focus(const QString &window)
{
    MerkosProcess::xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), window });
    QThread::msleep(100);
}

// The tray icon is the program's small window inside the tray host.
QString trayIcon()
{
    QElapsedTimer clock;
    clock.start();
    do {
        const QStringList ids = MerkosProcess::xdotool(
            { QStringLiteral("search"), QStringLiteral("--classname"), QStringLiteral("^merkos$") })
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &id : ids) {
            const QString geometry = MerkosProcess::xdotool({ QStringLiteral("getwindowgeometry"), id });
            if (geometry.contains(QLatin1String("Geometry: 22x22"))
                || geometry.contains(QLatin1String("Geometry: 24x24")))
                return id;
        }
        QThread::msleep(100);
    } while (clock.elapsed() < 10000);
    return {};
}

// Opens the tray menu with a right click and picks the n-th item that can be chosen.
void chooseFromTrayMenu(const QString &icon, int enabledItem)
{
    MerkosProcess::xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), icon,
        QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("click"), QStringLiteral("3") });
    QThread::msleep(400);
    for (int i = 0; i < enabledItem; ++i)
        key(QStringLiteral("Down"));
    key(QStringLiteral("Return"));
}

} // namespace

// The program in the notification area, used as a person would: tray icon and menu, the
// global hotkey, a second start, hiding all notes and the exit question.
class TrayE2ETest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QFile::remove(autostartFile());
        QVERIFY(TestSupport::writeFile(iniPath(),
            TestSupport::crlf("[Notiz1]\nlbNotizTitel_Caption=Eins\n\n"
                              "[Notiz2]\nlbNotizTitel_Caption=Zwei\n\n"
                              "[Notiz3]\nSichtbar=0\n\n")));
    }

    void hotkeyCreatesANoteWithTheTypedTitle()
    {
        MerkosProcess merkos;
        QVERIFY(merkos.start());
        QVERIFY(!trayIcon().isEmpty());
        QVERIFY(QFile::exists(autostartFile()));

        key(QStringLiteral("ctrl+alt+k"));
        const QStringList prompt = MerkosProcess::waitForWindows(QStringLiteral("^Notiz-Titel"), 1);
        QCOMPARE(prompt.size(), 1);
        focus(prompt[0]);
        key(QStringLiteral("ctrl+a"));
        MerkosProcess::xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
            QStringLiteral("Einkauf") });
        key(QStringLiteral("Return"));
        QCOMPARE(MerkosProcess::waitForWindows(kNoteWindows, 3).size(), 3);
        // Number 3 belongs to the hidden note: the new one is number 4.
        QTRY_VERIFY_WITH_TIMEOUT(TestSupport::readFile(iniPath()).contains("[Notiz4]\r\n"), 5000);
        QVERIFY(TestSupport::readFile(iniPath()).contains("lbNotizTitel_Caption=Einkauf\r\n"));
        QCOMPARE(merkos.terminate(), 0);
    }

    void secondStartHandsOverAndShowsTheInformationOnce()
    {
        MerkosProcess merkos;
        QVERIFY(merkos.start());
        QVERIFY(!trayIcon().isEmpty());

        for (int start = 2; start <= 3; ++start) {
            QProcess again;
            QElapsedTimer clock;
            clock.start();
            again.start(QStringLiteral(MERKOS_BIN_DIR "/merkos"), {});
            QVERIFY(again.waitForFinished(5000));
            QCOMPARE(again.exitStatus(), QProcess::NormalExit);
            QCOMPARE(again.exitCode(), 0);
            QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
            const QStringList info
                = MerkosProcess::waitForWindows(QStringLiteral("^Merkflitzer NG - Information"), 1);
            QCOMPARE(info.size(), 1);
        }
        QThread::msleep(300);
        QCOMPARE(MerkosProcess::windows(QStringLiteral("^Merkflitzer NG - Information")).size(), 1);
        QCOMPARE(MerkosProcess::windows(kNoteWindows).size(), 2);

        focus(MerkosProcess::windows(QStringLiteral("^Merkflitzer NG - Information"))[0]);
        key(QStringLiteral("Escape"));
        QTRY_COMPARE(MerkosProcess::windows(QStringLiteral("^Merkflitzer NG - Information")).size(), 0);
        QCOMPARE(merkos.terminate(), 0);
        QVERIFY(TestSupport::readFile(iniPath()).contains("DoppelterStartInfo=0\r\n"));
    }

    void hideAllThenExitWithoutAutostart()
    {
        MerkosProcess merkos;
        QVERIFY(merkos.start());
        const QString icon = trayIcon();
        QVERIFY(!icon.isEmpty());
        QCOMPARE(MerkosProcess::waitForWindows(kNoteWindows, 2).size(), 2);

        // Enabled items: Neue Notiz, Grundeinstellungen, Papierkorb anzeigen, Alle Notizen
        // ausblenden, Notiz-Übersicht, Beenden.
        chooseFromTrayMenu(icon, 4);
        QTRY_COMPARE(MerkosProcess::windows(kNoteWindows).size(), 0);
        chooseFromTrayMenu(icon, 4);
        QTRY_COMPARE(MerkosProcess::windows(kNoteWindows).size(), 2);
        // Hidden once more, the notes stay hidden through the exit: their records still say
        // they are shown, so the next start shows them.
        chooseFromTrayMenu(icon, 4);
        QTRY_COMPARE(MerkosProcess::windows(kNoteWindows).size(), 0);

        chooseFromTrayMenu(icon, 6);
        const QStringList question
            = MerkosProcess::waitForWindows(QStringLiteral("^Merkflitzer NG neu starten\\?"), 1);
        QCOMPARE(question.size(), 1);
        focus(question[0]);
        key(QStringLiteral("Tab Tab space alt+n"));
        QVERIFY(merkos.process().waitForFinished(10000));
        QCOMPARE(merkos.process().exitCode(), 0);
        QVERIFY(!QFile::exists(autostartFile()));
        const QByteArray ini = TestSupport::readFile(iniPath());
        QVERIFY2(ini.contains("ConfirmExit=0\r\n"), ini.constData());
        QVERIFY(ini.contains("Notizen=3\r\n"));
        IniImage record(iniPath());
        record.load();
        for (const QString &section : { QStringLiteral("Notiz1"), QStringLiteral("Notiz2") })
            QCOMPARE(
                record.value(section, QStringLiteral("Sichtbar"), QStringLiteral("1")), QStringLiteral("1"));
    }

    void terminatedWhileStartingEndsAtOnce()
    {
        // Many notes keep the start window up for a while; a logout or a kill in that time
        // must end the program, not leave it running without a way out.
        QByteArray ini = "[Grundeinstellungen]\nNotizen=150\n\n";
        for (int n = 1; n <= 150; ++n)
            ini += "[Notiz" + QByteArray::number(n) + "]\nlbNotizTitel_Caption=N" + QByteArray::number(n)
                + "\n\n";
        QVERIFY(TestSupport::writeFile(iniPath(), TestSupport::crlf(ini)));
        MerkosProcess merkos;
        QVERIFY(merkos.start());
        QCOMPARE(MerkosProcess::waitForWindows(QStringLiteral("^Merkflitzer NG$"), 1).size(), 1);
        QCOMPARE(merkos.terminate(), 0);
        QVERIFY(TestSupport::readFile(iniPath()).contains("[Notiz150]\r\nlbNotizTitel_Caption=N150\r\n"));
    }
};

QTEST_GUILESS_MAIN(TrayE2ETest)
#include "traye2etest.moc"
