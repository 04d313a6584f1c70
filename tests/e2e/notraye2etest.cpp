#include "merkosprocess.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <xcb/xcb.h>

// merkos on a desktop without a notification area (this test's X server has no tray host at
// first): its own main window holds the tray menu's commands, a further start brings it
// forward, and it goes away once a tray host appears, the icon taking its place.
class NoTrayE2ETest final : public QObject
{
    Q_OBJECT

private:
    static QStringList mainWindows()
    {
        return MerkosProcess::xdotool(
            { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--classname"),
                QStringLiteral("^merkos-hauptfenster$") })
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The top-level windows from the bottom of the stack to its top.
    static QStringList stackingOrder()
    {
        QStringList order;
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        if (!xcb_connection_has_error(connection)) {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
            if (xcb_query_tree_reply_t *tree
                = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr)) {
                const xcb_window_t *children = xcb_query_tree_children(tree);
                for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
                    order << QString::number(children[i]);
                free(tree);
            }
        }
        xcb_disconnect(connection);
        return order;
    }

    static bool above(const QString &upper, const QString &lower)
    {
        const QStringList order = stackingOrder();
        return order.indexOf(upper) > order.indexOf(lower);
    }

private Q_SLOTS:
    void mainWindowStandsInForTheTray()
    {
        QVERIFY(!MerkosProcess::waitForTrayHost(500));
        const QString data = MerkosProcess::dataFolder();
        QDir(data).removeRecursively();
        QVERIFY(TestSupport::writeFile(data + QStringLiteral("merki.ini"),
            TestSupport::crlf("[Grundeinstellungen]\nTitelabfrage=0\nAutostart=0\nConfirmExit=0\n\n")));

        MerkosProcess merkos;
        QVERIFY(merkos.start({}, MerkosProcess::Tray::None));
        QStringList found;
        QTRY_VERIFY_WITH_TIMEOUT((found = mainWindows()).size() == 1, 15000);
        const QString window = found.constFirst();
        QCOMPARE(MerkosProcess::xdotool({ QStringLiteral("getwindowname"), window }),
            QStringLiteral("Merkflitzer NG"));

        // Its first button is the menu's first item, "Neue Notiz", and has the keyboard focus.
        MerkosProcess::focus(window);
        MerkosProcess::key(QStringLiteral("space"));
        const QStringList notes = MerkosProcess::waitForNoteWindows(1);
        QCOMPARE(notes.size(), 1);
        QTRY_VERIFY(above(notes.constFirst(), window));

        // A further start brings the window forward (above the note) instead of telling of the
        // double start.
        QProcess second;
        second.start(QStringLiteral(MERKOS_BIN_DIR "/merkos"), {});
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(above(window, notes.constFirst()), 5000);
        QVERIFY(MerkosProcess::windows(QStringLiteral("^Merkflitzer NG - Information$")).isEmpty());

        // A tray host starts: the icon appears there and the window goes.
        // Now and then trayer maps its window but never takes the tray; then once more.
        QProcess trayer;
        bool hosted = false;
        for (int attempt = 0; attempt < 3 && !hosted; ++attempt) {
            trayer.kill();
            trayer.waitForFinished(5000);
            trayer.start(QStringLiteral("trayer"),
                { QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                    QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                    QStringLiteral("--height"), QStringLiteral("24") });
            hosted = trayer.waitForStarted(5000) && MerkosProcess::waitForTrayHost(5000);
        }
        QVERIFY(hosted);
        QTRY_VERIFY_WITH_TIMEOUT(mainWindows().isEmpty(), 10000);
        QVERIFY(!MerkosProcess::trayIcon().isEmpty());

        QCOMPARE(merkos.terminate(), 0);
        trayer.kill();
        trayer.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(NoTrayE2ETest)
#include "notraye2etest.moc"
