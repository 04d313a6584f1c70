#include "merkosprocess.h"
#include "store/inimage.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

namespace {

QString autostartFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/merkflitzer-ng.desktop");
}

// The caption as window managers read it.
QString netWmName(const QString &window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), { QStringLiteral("-id"), window, QStringLiteral("_NET_WM_NAME") });
    xprop.waitForFinished(5000);
    const QString line = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype quote = line.indexOf(QLatin1Char('"'));
    return quote < 0 ? line : line.mid(quote + 1).chopped(1);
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
        QVERIFY(TestSupport::writeFile(MerkosProcess::iniPath(),
            TestSupport::crlf("[Notiz1]\nlbNotizTitel_Caption=Eins\n\n"
                              "[Notiz2]\nlbNotizTitel_Caption=Zwei\n\n"
                              "[Notiz3]\nSichtbar=0\n\n")));
    }

    void hotkeyCreatesANoteWithTheTypedTitle()
    {
        MerkosProcess merkos;
        QVERIFY(merkos.start());
        QVERIFY(!MerkosProcess::trayIcon().isEmpty());
        QVERIFY(QFile::exists(autostartFile()));

        MerkosProcess::key(QStringLiteral("ctrl+alt+k"));
        const QStringList prompt = MerkosProcess::waitForWindows(QStringLiteral("^Notiz-Titel"), 1);
        QCOMPARE(prompt.size(), 1);
        MerkosProcess::focus(prompt[0]);
        MerkosProcess::key(QStringLiteral("ctrl+a"));
        MerkosProcess::xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
            QStringLiteral("Einkauf") });
        MerkosProcess::key(QStringLiteral("Return"));
        QCOMPARE(MerkosProcess::waitForNoteWindows(3).size(), 3);
        // Number 3 belongs to the hidden note: the new one is number 4.
        QTRY_VERIFY_WITH_TIMEOUT(TestSupport::readFile(MerkosProcess::iniPath()).contains("[Notiz4]\r\n"), 5000);
        QVERIFY(TestSupport::readFile(MerkosProcess::iniPath()).contains("lbNotizTitel_Caption=Einkauf\r\n"));
        QCOMPARE(merkos.terminate(), 0);
    }

    void secondStartHandsOverAndShowsTheInformationOnce()
    {
        MerkosProcess merkos;
        QVERIFY(merkos.start());
        QVERIFY(!MerkosProcess::trayIcon().isEmpty());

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
            // The caption a window list shows is the window's own, with nothing appended.
            QCOMPARE(netWmName(info[0]), QStringLiteral("Merkflitzer NG - Information"));
        }
        QThread::msleep(300);
        QCOMPARE(MerkosProcess::windows(QStringLiteral("^Merkflitzer NG - Information")).size(), 1);
        QCOMPARE(MerkosProcess::noteWindows().size(), 2);

        MerkosProcess::focus(MerkosProcess::windows(QStringLiteral("^Merkflitzer NG - Information"))[0]);
        MerkosProcess::key(QStringLiteral("Escape"));
        QTRY_COMPARE(MerkosProcess::windows(QStringLiteral("^Merkflitzer NG - Information")).size(), 0);
        QCOMPARE(merkos.terminate(), 0);
        QVERIFY(TestSupport::readFile(MerkosProcess::iniPath()).contains("DoppelterStartInfo=0\r\n"));
    }

    void hideAllThenExitWithoutAutostart()
    {
        MerkosProcess merkos;
        QVERIFY(merkos.start());
        const QString icon = MerkosProcess::trayIcon();
        QVERIFY(!icon.isEmpty());
        QCOMPARE(MerkosProcess::waitForNoteWindows(2).size(), 2);

        // Enabled items: Neue Notiz, Grundeinstellungen, Papierkorb anzeigen, Alle Notizen
        // ausblenden, Notiz-Übersicht, Info über das Programm..., Hilfe..., Beenden.
        MerkosProcess::chooseFromTrayMenu(icon, 4);
        QTRY_COMPARE(MerkosProcess::noteWindows().size(), 0);
        MerkosProcess::chooseFromTrayMenu(icon, 4);
        QTRY_COMPARE(MerkosProcess::noteWindows().size(), 2);
        // Hidden once more, the notes stay hidden through the exit: their records still say
        // they are shown, so the next start shows them.
        MerkosProcess::chooseFromTrayMenu(icon, 4);
        QTRY_COMPARE(MerkosProcess::noteWindows().size(), 0);

        MerkosProcess::chooseFromTrayMenu(icon, 8);
        const QStringList question
            = MerkosProcess::waitForWindows(QStringLiteral("^Merkflitzer NG neu starten\\?"), 1);
        QCOMPARE(question.size(), 1);
        MerkosProcess::focus(question[0]);
        MerkosProcess::key(QStringLiteral("Tab Tab space alt+n"));
        QVERIFY(merkos.process().waitForFinished(10000));
        QCOMPARE(merkos.process().exitCode(), 0);
        QVERIFY(!QFile::exists(autostartFile()));
        const QByteArray ini = TestSupport::readFile(MerkosProcess::iniPath());
        QVERIFY2(ini.contains("ConfirmExit=0\r\n"), ini.constData());
        QVERIFY(ini.contains("Notizen=3\r\n"));
        IniImage record(MerkosProcess::iniPath());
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
        QVERIFY(TestSupport::writeFile(MerkosProcess::iniPath(), TestSupport::crlf(ini)));
        MerkosProcess merkos;
        QVERIFY(merkos.start());
        QCOMPARE(MerkosProcess::waitForWindows(QStringLiteral("^Merkflitzer NG$"), 1).size(), 1);
        QCOMPARE(merkos.terminate(), 0);
        QVERIFY(TestSupport::readFile(MerkosProcess::iniPath()).contains("[Notiz150]\r\nlbNotizTitel_Caption=N150\r\n"));
    }
};

QTEST_GUILESS_MAIN(TrayE2ETest)
#include "traye2etest.moc"
