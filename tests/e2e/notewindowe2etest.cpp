#include "merkosprocess.h"
#include "testsupport.h"

#include <QDir>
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
};

QTEST_GUILESS_MAIN(NoteWindowE2ETest)
#include "notewindowe2etest.moc"
