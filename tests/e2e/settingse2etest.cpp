#include "merkosprocess.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

namespace {

const QString kSettings = QStringLiteral("^Merkflitzer NG Grundeinstellungen$");

// The colour of one pixel of a window, as "#RRGGBB".
QString pixel(const QString &window, int x, int y)
{
    QProcess import;
    import.start(QStringLiteral("import"),
        { QStringLiteral("-window"), window, QStringLiteral("-crop"),
            QStringLiteral("1x1+%1+%2").arg(x).arg(y), QStringLiteral("-depth"), QStringLiteral("8"),
            QStringLiteral("txt:-") });
    import.waitForFinished(10000);
    // A header line, then "0,0: (0,255,0)  #00FF00  lime".
    const QString text = QString::fromLatin1(import.readAllStandardOutput()).section(QLatin1Char('\n'), 1);
    const qsizetype at = text.indexOf(QLatin1Char('#'));
    return at < 0 ? text : text.mid(at, 7);
}

// Note windows that appear within the time, compared with the ones before.
QStringList newNotes(const QStringList &before, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QStringList added;
    do {
        added.clear();
        for (const QString &id : MerkosProcess::noteWindows()) {
            if (!before.contains(id))
                added << id;
        }
        if (!added.isEmpty())
            break;
        QThread::msleep(100);
    } while (clock.elapsed() < timeoutMs);
    return added;
}

} // namespace

// The settings dialog of the running program, used as a person would: what is saved there
// takes effect at once.
class SettingsE2ETest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hotkeyAndNoteColourTakeEffect()
    {
        QVERIFY(TestSupport::writeFile(MerkosProcess::iniPath(),
            TestSupport::crlf("[Grundeinstellungen]\nTitelabfrage=0\nAutostart=0\n\n"
                              "[Notiz1]\nlbNotizTitel_Caption=Eins\n\n")));
        MerkosProcess merkos;
        QVERIFY(merkos.start());
        const QString icon = MerkosProcess::trayIcon();
        QVERIFY(!icon.isEmpty());
        QCOMPARE(MerkosProcess::waitForNoteWindows(1).size(), 1);

        // The old hotkey works before the change.
        QStringList notes = MerkosProcess::noteWindows();
        MerkosProcess::key(QStringLiteral("ctrl+alt+k"));
        QCOMPARE(newNotes(notes, 5000).size(), 1);
        notes = MerkosProcess::noteWindows();

        // Grundeinstellungen is the second item of the tray menu.
        MerkosProcess::chooseFromTrayMenu(icon, 2);
        const QStringList dialog = MerkosProcess::waitForWindows(kSettings, 1, 15000);
        QCOMPARE(dialog.size(), 1);
        MerkosProcess::focus(dialog[0]);
        // The dialog opens with its page tabs focused; after the three check boxes comes the
        // button of the note colour. Its palette: lime is the eleventh colour.
        MerkosProcess::key(QStringLiteral("Tab Tab Tab Tab space"));
        QThread::msleep(300);
        MerkosProcess::key(QStringLiteral("Down Down Down Down Down Down Down Down Down Down Down Return"));
        // The second page opens in the sound file field; the hotkey list comes after its two
        // buttons and the autostart box. Typing a letter picks it.
        MerkosProcess::key(QStringLiteral("ctrl+Tab"));
        MerkosProcess::key(QStringLiteral("Tab Tab Tab Tab q"));
        MerkosProcess::key(QStringLiteral("alt+s"));
        QTRY_VERIFY_WITH_TIMEOUT(MerkosProcess::windows(kSettings).isEmpty(), 5000);

        // The values are in the settings store.
        const QByteArray ini = TestSupport::readFile(MerkosProcess::iniPath());
        QVERIFY2(ini.contains("Hotkey=Q\r\n"), ini.constData());
        QVERIFY2(ini.contains("Notizfarbe=65280\r\n"), ini.constData());

        // The old hotkey does nothing any more; the new one makes a note in the new colour.
        MerkosProcess::key(QStringLiteral("ctrl+alt+k"));
        QCOMPARE(newNotes(notes, 1500).size(), 0);
        MerkosProcess::key(QStringLiteral("ctrl+alt+q"));
        const QStringList added = newNotes(notes, 5000);
        QCOMPARE(added.size(), 1);
        QThread::msleep(500);
        QCOMPARE(pixel(added[0], 200, 200), QStringLiteral("#00FF00"));
        QCOMPARE(merkos.terminate(), 0);
        QVERIFY(TestSupport::readFile(MerkosProcess::iniPath()).contains("Color=65280\r\n"));
    }
};

QTEST_GUILESS_MAIN(SettingsE2ETest)
#include "settingse2etest.moc"
