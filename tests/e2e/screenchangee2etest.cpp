#include "merkosprocess.h"
#include "testsupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// The screen shrinks while merkos runs (a resolution change, a monitor unplugged): a note whose
// title bar is left outside comes back to the nearest place where all of it is seen.
class ScreenChangeE2ETest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noteComesBackWhenTheScreenShrinks()
    {
        const QString data = MerkosProcess::dataFolder();
        QVERIFY(TestSupport::writeFile(data + QStringLiteral("merki.ini"),
            TestSupport::crlf("[Grundeinstellungen]\nAutostart=0\n\n"
                              "[Notiz1]\nlbNotizTitel_Caption=Unten rechts\nwidth=200\nheight=100\n"
                              "NormPos(1280x1024)=1000,900,1200,1000\nNormPos=1000,900,1200,1000\n\n")));
        MerkosProcess merkos;
        QVERIFY(merkos.start());
        const QStringList notes = MerkosProcess::waitForNoteWindows(1);
        QCOMPARE(notes.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(topLeft(notes[0]), QPoint(1000, 900), 5000);

        // This server's screen becomes 1024 x 768.
        QCOMPARE(xrandr({ "--newmode", "small", "60", "1024", "1030", "1040", "1050", "768", "770", "772",
                     "775" }),
            0);
        QCOMPARE(xrandr({ "--addmode", "screen", "small" }), 0);
        QCOMPARE(xrandr({ "--output", "screen", "--mode", "small" }), 0);
        QTRY_COMPARE_WITH_TIMEOUT(topLeft(notes[0]), QPoint(1024 - 200, 768 - 100), 5000);

        QCOMPARE(merkos.terminate(), 0);
        // The place on the larger screen is kept for when it comes back.
        const QByteArray saved = TestSupport::readFile(data + QStringLiteral("merki.ini"));
        QVERIFY2(saved.contains("NormPos(1280x1024)=1000,900,1200,1000\r\n"), saved.constData());
        QVERIFY2(saved.contains("NormPos(1024x768)=824,668,"), saved.constData());
    }

private:
    static int xrandr(const QStringList &arguments)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QStringLiteral("xrandr"), arguments);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    static QPoint topLeft(const QString &window)
    {
        const QRegularExpressionMatch match
            = QRegularExpression(QStringLiteral("Position: (-?\\d+),(-?\\d+)"))
                  .match(MerkosProcess::xdotool({ QStringLiteral("getwindowgeometry"), window }));
        return match.hasMatch() ? QPoint(match.captured(1).toInt(), match.captured(2).toInt())
                                : QPoint(-1, -1);
    }
};

QTEST_GUILESS_MAIN(ScreenChangeE2ETest)
#include "screenchangee2etest.moc"
