#include "merkosprocess.h"
#include "store/inimage.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

namespace {

QString dataPath(const QString &name)
{
    return MerkosProcess::dataFolder() + name;
}

IniImage onDisk(const QString &name)
{
    IniImage image(dataPath(name));
    image.load();
    return image;
}

QSize sizeOf(const QString &window)
{
    const QString geometry = MerkosProcess::xdotool({ QStringLiteral("getwindowgeometry"), window });
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(geometry);
    return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
}

void clickAt(const QString &window, int x, int y, int clicks = 1, int button = 1)
{
    MerkosProcess::xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), window,
        QString::number(x), QString::number(y), QStringLiteral("click"), QStringLiteral("--repeat"),
        QString::number(clicks), QStringLiteral("--delay"), QStringLiteral("80"), QString::number(button) });
    QThread::msleep(300);
}

// Double-clicks the first row of a list window until there are `notes` note windows; a window
// just mapped under load may miss the first clicks.
bool doubleClickUntil(const QString &window, const QPoint &row, int notes)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        QThread::msleep(300);
        clickAt(window, row.x(), row.y(), 2);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 3000) {
            if (MerkosProcess::noteWindows().size() == notes)
                return true;
            QThread::msleep(100);
        }
    }
    return false;
}

// The numbers of the notes whose record is in merki.ini on disk.
QList<int> notesOnDisk()
{
    QList<int> numbers;
    const IniImage ini = onDisk(QStringLiteral("merki.ini"));
    for (int n = 1; n <= 10; ++n) {
        if (ini.hasSection(QStringLiteral("Notiz%1").arg(n)))
            numbers.append(n);
    }
    return numbers;
}

// The number of the note whose record says it is hidden, 0 when none.
int hiddenNote()
{
    const IniImage ini = onDisk(QStringLiteral("merki.ini"));
    for (int n : notesOnDisk()) {
        if (ini.value(QStringLiteral("Notiz%1").arg(n), QStringLiteral("Sichtbar")) == QLatin1String("0"))
            return n;
    }
    return 0;
}

} // namespace

// The trash and the overview used as a person would: a note deleted with the question
// answered, seen in the trash window and restored; a note hidden with its red button and
// found again in the overview by a word of its text.
class TrashE2ETest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deleteRestoreHideAndFind()
    {
        QDir(MerkosProcess::dataFolder()).removeRecursively();
        QVERIFY(TestSupport::writeFile(dataPath(QStringLiteral("merki.ini")),
            TestSupport::crlf("[Grundeinstellungen]\nAutostart=0\nDoppelterStartInfo=1\n\n"
                              "[Notiz2]\nlbNotizTitel_Caption=Zwei\n\n"
                              "[Notiz3]\nlbNotizTitel_Caption=Drei\n\n")));
        QVERIFY(TestSupport::writeFile(dataPath(QStringLiteral("Notiz2.rtf")), "{\\rtf1\\ansi Das Zauberwort\\par}"));
        QVERIFY(TestSupport::writeFile(dataPath(QStringLiteral("Notiz3.rtf")), "{\\rtf1\\ansi Ein Kiwibaum\\par}"));

        MerkosProcess merkos;
        QVERIFY(merkos.start());
        const QString icon = MerkosProcess::trayIcon();
        QVERIFY(!icon.isEmpty());
        const QStringList notes = MerkosProcess::waitForNoteWindows(2);
        QCOMPARE(notes.size(), 2);

        // Ctrl+L in a note in view mode asks; "&Ja" is the default answer.
        MerkosProcess::focus(notes[0]);
        MerkosProcess::key(QStringLiteral("ctrl+l"));
        const QStringList question = MerkosProcess::waitForWindows(QStringLiteral("^Notiz löschen\\?$"), 1);
        QCOMPARE(question.size(), 1);
        MerkosProcess::focus(question[0]);
        MerkosProcess::key(QStringLiteral("Return"));
        QTRY_COMPARE_WITH_TIMEOUT(MerkosProcess::noteWindows().size(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(notesOnDisk().size(), 1, 5000);
        const int kept = notesOnDisk().first();
        const int deleted = kept == 2 ? 3 : 2;
        const QString deletedTitle = deleted == 2 ? QStringLiteral("Zwei") : QStringLiteral("Drei");
        QVERIFY(!QFile::exists(dataPath(QStringLiteral("Notiz%1.rtf").arg(deleted))));
        const IniImage index = onDisk(QStringLiteral("Papierkorb/Papierkorb.ini"));
        QCOMPARE(index.sections().size(), 1);
        const QString id = index.sections().first();
        QCOMPARE(index.value(id, QStringLiteral("Titel")), deletedTitle);

        // The trash window lists it; a double click on its row restores it under number 1,
        // the lowest free number.
        MerkosProcess::chooseFromTrayMenu(icon, 3);
        const QStringList trash = MerkosProcess::waitForWindows(QStringLiteral("^Merkflitzer-Papierkorb$"), 1);
        QCOMPARE(trash.size(), 1);
        QVERIFY(doubleClickUntil(trash[0], QPoint(150, 66), 2));
        QTRY_VERIFY_WITH_TIMEOUT(notesOnDisk().contains(1), 5000);
        QCOMPARE(onDisk(QStringLiteral("merki.ini")).value(QStringLiteral("Notiz1"), QStringLiteral("lbNotizTitel_Caption")),
            deletedTitle);
        QVERIFY(TestSupport::readFile(dataPath(QStringLiteral("Notiz1.rtf")))
                    .contains(deleted == 2 ? "Zauberwort" : "Kiwibaum"));
        QVERIFY(onDisk(QStringLiteral("Papierkorb/Papierkorb.ini")).sections().isEmpty());
        MerkosProcess::focus(trash[0]);
        MerkosProcess::key(QStringLiteral("Escape"));
        QTRY_COMPARE(MerkosProcess::windows(QStringLiteral("^Merkflitzer-Papierkorb$")).size(), 0);

        // A note goes with its red title button; its record says it is hidden.
        const QStringList shown = MerkosProcess::noteWindows();
        QCOMPARE(shown.size(), 2);
        const QSize size = sizeOf(shown[0]);
        QVERIFY(size.isValid());
        clickAt(shown[0], size.width() - 7, 8);
        QTRY_COMPARE_WITH_TIMEOUT(MerkosProcess::noteWindows().size(), 1, 5000);
        int hidden = 0;
        QTRY_VERIFY_WITH_TIMEOUT((hidden = hiddenNote()) != 0, 5000);
        const QByteArray body = TestSupport::readFile(dataPath(QStringLiteral("Notiz%1.rtf").arg(hidden)));
        const QString word = body.contains("Zauberwort") ? QStringLiteral("zauberWORT") : QStringLiteral("kiwiBAUM");

        // The overview finds it by a word of its text and brings it back.
        MerkosProcess::chooseFromTrayMenu(icon, 5);
        const QStringList overview = MerkosProcess::waitForWindows(QStringLiteral("^Notizenübersicht$"), 1);
        QCOMPARE(overview.size(), 1);
        MerkosProcess::focus(overview[0]);
        MerkosProcess::xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
            word });
        MerkosProcess::key(QStringLiteral("Return"));
        QVERIFY(doubleClickUntil(overview[0], QPoint(150, 64), 2));
        QTRY_COMPARE_WITH_TIMEOUT(hiddenNote(), 0, 5000);
        MerkosProcess::focus(overview[0]);
        MerkosProcess::key(QStringLiteral("Escape"));
        QTRY_COMPARE(MerkosProcess::windows(QStringLiteral("^Notizenübersicht$")).size(), 0);

        QCOMPARE(merkos.terminate(), 0);
        QCOMPARE(notesOnDisk(), QList<int>({ 1, kept }));
    }

    // "Notiz löschen" chosen in the note's own context menu: the note and its menu go only once
    // the menu has finished with the key or click, and the program goes on (it crashed at the
    // next click or hotkey when they went inside the menu's handler).
    void deleteFromTheContextMenu()
    {
        QDir(MerkosProcess::dataFolder()).removeRecursively();
        QVERIFY(TestSupport::writeFile(dataPath(QStringLiteral("merki.ini")),
            TestSupport::crlf("[Grundeinstellungen]\nAutostart=0\nTitelabfrage=0\nDoppelterStartInfo=1\n\n"
                              "[Notiz1]\nlbNotizTitel_Caption=Eins\n\n"
                              "[Notiz2]\nlbNotizTitel_Caption=Zwei\n\n")));
        MerkosProcess merkos;
        QVERIFY(merkos.start());
        const QStringList notes = MerkosProcess::waitForNoteWindows(2);
        QCOMPARE(notes.size(), 2);
        QThread::msleep(500);

        // The menu is a window of its own; a note just mapped under load may miss the first click.
        const qsizetype before = MerkosProcess::otherWindows().size();
        for (int attempt = 0; attempt < 3 && MerkosProcess::otherWindows().size() == before; ++attempt) {
            clickAt(notes[0], 60, 80, 1, 3);
            QTest::qWait(1000);
        }
        QVERIFY(MerkosProcess::otherWindows().size() > before);
        // Up from the bottom of the view menu: "Merkflitzer beenden", "Hilfe", "Grundeinstellungen",
        // "Notiz-Übersicht...", "Notiz exportieren...", "Notiz löschen".
        MerkosProcess::key(QStringLiteral("Up Up Up Up Up Up Return"));
        const QStringList question = MerkosProcess::waitForWindows(QStringLiteral("^Notiz löschen\\?$"), 1);
        QCOMPARE(question.size(), 1);
        MerkosProcess::focus(question[0]);
        MerkosProcess::key(QStringLiteral("Return"));
        QTRY_COMPARE_WITH_TIMEOUT(MerkosProcess::noteWindows().size(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(notesOnDisk().size(), 1, 5000);
        QCOMPARE(onDisk(QStringLiteral("Papierkorb/Papierkorb.ini")).sections().size(), 1);

        // The next click and the hotkey.
        clickAt(MerkosProcess::noteWindows().value(0), 60, 80);
        MerkosProcess::key(QStringLiteral("ctrl+alt+k"));
        QTRY_COMPARE_WITH_TIMEOUT(MerkosProcess::noteWindows().size(), 2, 5000);
        QCOMPARE(merkos.process().state(), QProcess::Running);
        QCOMPARE(merkos.terminate(), 0);
    }
};

QTEST_GUILESS_MAIN(TrashE2ETest)
#include "trashe2etest.moc"
