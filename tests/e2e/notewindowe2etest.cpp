#include "merkosprocess.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

namespace {

QRect geometryOf(const QString &window)
{
    const QString text = MerkosProcess::xdotool({ QStringLiteral("getwindowgeometry"), window });
    const QRegularExpressionMatch position
        = QRegularExpression(QStringLiteral("Position: (-?\\d+),(-?\\d+)")).match(text);
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(text);
    if (!position.hasMatch() || !size.hasMatch())
        return {};
    return { position.captured(1).toInt(), position.captured(2).toInt(), size.captured(1).toInt(),
        size.captured(2).toInt() };
}

// The window's picture as the screen shows it, raw pixels.
QByteArray grab(const QString &window)
{
    QProcess import;
    import.start(QStringLiteral("import"), { QStringLiteral("-window"), window, QStringLiteral("rgb:-") });
    import.waitForFinished(10000);
    return import.readAllStandardOutput();
}

// Whether the window's picture differs from the one given within a few grabs. A blinking caret
// is on and off for about half a second each: grabs closer than that see both.
bool changesWhileWatched(const QString &window, const QByteArray &picture)
{
    for (int i = 0; i < 6; ++i) {
        if (grab(window) != picture)
            return true;
        QThread::msleep(350);
    }
    return false;
}

void click(const QPoint &at)
{
    MerkosProcess::xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
        QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1") });
}

} // namespace

// The note window on an X server without a window manager, as on a bare session.
class NoteWindowE2ETest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resizesByItsCornerWithoutAWindowManager()
    {
        const QString data = MerkosProcess::dataFolder();
        QDir(data).removeRecursively();
        QVERIFY(TestSupport::writeFile(data + QStringLiteral("merki.ini"),
            TestSupport::crlf("[Grundeinstellungen]\nAutostart=0\n\n"
                              "[Notiz1]\nlbNotizTitel_Caption=Erste\nwidth=200\nheight=150\n\n")));
        MerkosProcess merkos;
        QVERIFY(merkos.start());
        const QStringList note = MerkosProcess::waitForNoteWindows(1);
        QCOMPARE(note.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(geometryOf(note[0]).width() == 200, 5000);
        const QRect before = geometryOf(note[0]);

        // The pointer takes the bottom-right corner and drags it down and to the right.
        const QPoint corner = before.bottomRight() - QPoint(1, 1);
        const auto mouse = [](const QStringList &arguments) { MerkosProcess::xdotool(arguments); };
        mouse({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(corner.x()),
            QString::number(corner.y()) });
        QThread::msleep(150);
        mouse({ QStringLiteral("mousedown"), QStringLiteral("1") });
        for (int step = 1; step <= 4; ++step) {
            mouse({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(corner.x() + 15 * step),
                QString::number(corner.y() + 10 * step) });
            QThread::msleep(50);
        }
        mouse({ QStringLiteral("mouseup"), QStringLiteral("1") });

        // The same size the pointer gave it, give or take the snapping to the screen's edges.
        QTRY_VERIFY_WITH_TIMEOUT(geometryOf(note[0]).width() >= before.width() + 40, 5000);
        const QRect after = geometryOf(note[0]);
        QVERIFY2(after.height() >= before.height() + 25, qPrintable(QStringLiteral("%1x%2").arg(after.width()).arg(after.height())));
        QCOMPARE(after.topLeft(), before.topLeft());
        QCOMPARE(merkos.terminate(), 0);
        const QByteArray ini = TestSupport::readFile(data + QStringLiteral("merki.ini"));
        QVERIFY2(ini.contains("width=" + QByteArray::number(after.width()) + "\r\n"), ini.constData());
    }

    void caretOnlyInEditMode()
    {
        const QString data = MerkosProcess::dataFolder();
        QDir(data).removeRecursively();
        QVERIFY(TestSupport::writeFile(data + QStringLiteral("merki.ini"),
            TestSupport::crlf("[Grundeinstellungen]\nAutostart=0\n\n"
                              "[Notiz1]\nlbNotizTitel_Caption=Erste\nwidth=200\nheight=150\n\n")));
        QVERIFY(TestSupport::writeFile(data + QStringLiteral("Notiz1.rtf"), "{\\rtf1\\ansi K\\'e4se\\par}"));
        MerkosProcess merkos;
        QVERIFY(merkos.start());
        const QStringList note = MerkosProcess::waitForNoteWindows(1);
        QCOMPARE(note.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(geometryOf(note[0]).width() == 200, 5000);
        const QRect area = geometryOf(note[0]);
        const QPoint away(area.left() - 50, area.bottom() + 50);
        const auto pointerAway = [&away] {
            MerkosProcess::xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"),
                QString::number(away.x()), QString::number(away.y()) });
            QThread::msleep(300);
        };

        // Without the keyboard focus the note draws no caret in any mode: the picture to compare with.
        MerkosProcess::focusDesktop();
        pointerAway();
        const QByteArray unfocused = grab(note[0]);
        QVERIFY(!unfocused.isEmpty());

        // A click into the text of a note in view mode places no caret there, blinking or not.
        // Without a window manager the keyboard focus follows the pointer unless it is given.
        click(area.center() + QPoint(0, 30));
        MerkosProcess::focus(note[0]);
        pointerAway();
        QVERIFY(!changesWhileWatched(note[0], unfocused));

        // In edit mode the caret blinks, and the grabs see it.
        MerkosProcess::key(QStringLiteral("ctrl+b"));
        QThread::msleep(300);
        QVERIFY(changesWhileWatched(note[0], grab(note[0])));
        QCOMPARE(merkos.terminate(), 0);
    }
};

QTEST_GUILESS_MAIN(NoteWindowE2ETest)
#include "notewindowe2etest.moc"
