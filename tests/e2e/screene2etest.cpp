#include "merkosprocess.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QtTest>

// Notes saved on a larger screen open wholly on a 1024 x 768 screen (this test's X server),
// and what was saved for the larger screen stays.
class ScreenE2ETest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void notesOfALargerScreenOpenWithinReach()
    {
        const QString data = MerkosProcess::dataFolder();
        QByteArray ini = "[Grundeinstellungen]\nAutostart=0\n\n";
        for (int n = 1; n <= 2; ++n) {
            ini += "[Notiz" + QByteArray::number(n) + "]\nlbNotizTitel_Caption=Weit unten "
                + QByteArray::number(n)
                + "\nwidth=200\nheight=150\n"
                  "NormPos(1920x1080)=1700,1000,1900,1150\nNormPos=1700,1000,1900,1150\n";
            if (n == 2)
                ini += "Minimiert=1\nNormalsize=150\n";
            ini += "\n";
        }
        QVERIFY(TestSupport::writeFile(data + QStringLiteral("merki.ini"), TestSupport::crlf(ini)));

        MerkosProcess merkos;
        QVERIFY(merkos.start());
        const QStringList notes = MerkosProcess::waitForNoteWindows(2);
        QCOMPARE(notes.size(), 2);
        const QRect screen(0, 0, 1024, 768);
        for (const QString &note : notes) {
            // Once the program has placed it, all of it lies on the screen, not just its title bar.
            QRect frame;
            QTRY_VERIFY_WITH_TIMEOUT((frame = geometry(note), screen.contains(frame)), 5000);
            // The nearest such place: in the bottom right corner, with the height it has when
            // shown in full (the minimised one too, so that restoring it keeps it on the screen).
            QCOMPARE(frame.topLeft(), QPoint(1024 - 200, 768 - 150));
            QCOMPARE(frame.width(), 200);
        }

        QCOMPARE(merkos.terminate(), 0);
        const QByteArray saved = TestSupport::readFile(data + QStringLiteral("merki.ini"));
        // What the larger screen keeps is untouched; this screen's own key holds the new place.
        QCOMPARE(saved.count("NormPos(1920x1080)=1700,1000,1900,1150\r\n"), 2);
        QCOMPARE(saved.count("NormPos(1024x768)="), 2);
    }

private:
    static QRect geometry(const QString &window)
    {
        const QString text = MerkosProcess::xdotool({ QStringLiteral("getwindowgeometry"), window });
        const QRegularExpressionMatch position
            = QRegularExpression(QStringLiteral("Position: (-?\\d+),(-?\\d+)")).match(text);
        const QRegularExpressionMatch size
            = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(text);
        if (!position.hasMatch() || !size.hasMatch())
            return {};
        return QRect(position.captured(1).toInt(), position.captured(2).toInt(), size.captured(1).toInt(),
            size.captured(2).toInt());
    }
};

QTEST_GUILESS_MAIN(ScreenE2ETest)
#include "screene2etest.moc"
