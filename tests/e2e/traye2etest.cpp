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

// The functions and decorations a window asks the window manager for (_MOTIF_WM_HINTS);
// empty when the window sets none.
QList<quint32> motifHints(const QString &window)
{
    QProcess xprop;
    xprop.start(
        QStringLiteral("xprop"), { QStringLiteral("-id"), window, QStringLiteral("_MOTIF_WM_HINTS") });
    xprop.waitForFinished(5000);
    const QString line = QString::fromUtf8(xprop.readAllStandardOutput());
    QList<quint32> values;
    for (const QString &value : line.section(QLatin1Char('='), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        values << value.trimmed().toUInt(nullptr, 16);
    return values;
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

    void eachWindowHasItsBorderIcons()
    {
        constexpr quint32 FunctionsGiven = 1, DecorationsGiven = 2;
        constexpr quint32 FuncAll = 1, FuncMove = 4, FuncMinimise = 8, FuncMaximise = 16, FuncClose = 32;
        constexpr quint32 DecorAll = 1, DecorBorder = 2, DecorTitle = 8, DecorMinimise = 32,
                          DecorMaximise = 64;
        const quint32 buttonFunctions = FuncAll | FuncMinimise | FuncMaximise | FuncClose;
        struct Expected
        {
            const char *window;
            quint32 buttons; // of the functions that come with a button
        };
        // The start window: a caption without buttons, it cannot be resized; the fixed dialogs:
        // a close box only.
        const Expected table[]
            = { { "start window", 0 }, { "title prompt", FuncClose }, { "exit question", FuncClose } };
        QMap<QString, QList<quint32>> seen;

        MerkosProcess merkos;
        QVERIFY(merkos.start());
        const QString icon = MerkosProcess::trayIcon();
        QVERIFY(!icon.isEmpty());
        // Hidden by now, the start window keeps what it asked for while it was shown.
        const QString startWindow = MerkosProcess::xdotool(
            { QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Merkflitzer NG$") });
        QVERIFY(!startWindow.isEmpty() && !startWindow.contains(QLatin1Char('\n')));
        seen[QStringLiteral("start window")] = motifHints(startWindow);

        MerkosProcess::key(QStringLiteral("ctrl+alt+k"));
        const QStringList prompt = MerkosProcess::waitForWindows(QStringLiteral("^Notiz-Titel$"), 1);
        QCOMPARE(prompt.size(), 1);
        seen[QStringLiteral("title prompt")] = motifHints(prompt[0]);
        MerkosProcess::focus(prompt[0]);
        MerkosProcess::key(QStringLiteral("Escape"));
        QTRY_VERIFY(MerkosProcess::windows(QStringLiteral("^Notiz-Titel$")).isEmpty());

        MerkosProcess::chooseFromTrayMenu(icon, 8);
        const QStringList question
            = MerkosProcess::waitForWindows(QStringLiteral("^Merkflitzer NG neu starten\\?"), 1);
        QCOMPARE(question.size(), 1);
        seen[QStringLiteral("exit question")] = motifHints(question[0]);
        MerkosProcess::focus(question[0]);
        MerkosProcess::key(QStringLiteral("alt+n"));
        QVERIFY(merkos.process().waitForFinished(10000));

        for (const Expected &expected : table) {
            const QList<quint32> hints = seen.value(QLatin1String(expected.window));
            QVERIFY2(hints.size() == 5, expected.window);
            QVERIFY2(hints[0] & FunctionsGiven, expected.window);
            QVERIFY2((hints[1] & buttonFunctions) == expected.buttons, expected.window);
            // No decoration brings back a button the functions leave out.
            QVERIFY2(!(hints[0] & DecorationsGiven) || !(hints[2] & (DecorAll | DecorMinimise | DecorMaximise)),
                expected.window);
        }
        // The start window's frame is a border and a caption, and it can only be moved.
        const QList<quint32> start = seen.value(QStringLiteral("start window"));
        QCOMPARE(start[0], FunctionsGiven | DecorationsGiven);
        QCOMPARE(start[1], FuncMove);
        QCOMPARE(start[2], DecorBorder | DecorTitle);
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
