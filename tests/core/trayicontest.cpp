#include "core/trayicon.h"

#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

bool clickAt(const QPoint &point, int button)
{
    return QProcess::execute(QStringLiteral("xdotool"),
               { QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                   QStringLiteral("click"), QString::number(button) })
        == 0;
}

} // namespace

// The tray icon in a real notification area: its hint, icon and the meaning of each click.
class TrayIconTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hintAndIcon();
    void leftClickRunsTheClickActionRightClickOnlyTheMenu();
    void messagesAreShownInTurn();
};

void TrayIconTest::hintAndIcon()
{
    QCOMPARE(TrayIcon::hint(false), QStringLiteral("Merkflitzer NG"));
    QCOMPARE(TrayIcon::hint(true), QStringLiteral("Merkflitzer NG - USB Stick-Mode"));
    const QIcon icon = TrayIcon::programIcon();
    QVERIFY(!icon.pixmap(22, 22).isNull());
}

void TrayIconTest::leftClickRunsTheClickActionRightClickOnlyTheMenu()
{
    QTRY_VERIFY(QSystemTrayIcon::isSystemTrayAvailable());
    QMenu menu;
    menu.addAction(QStringLiteral("Beenden"));
    TrayIcon tray(&menu, false);
    tray.show();
    QTRY_VERIFY(tray.geometry().isValid() && !tray.geometry().isEmpty());
    QTest::qWait(500); // the tray host may still be placing the icon
    QSignalSpy clicks(&tray, &TrayIcon::clicked);

    QVERIFY(clickAt(tray.geometry().center(), 3));
    QTRY_VERIFY(menu.isVisible());
    QTest::qWait(300);
    QCOMPARE(clicks.count(), 0);
    menu.hide();

    QVERIFY(clickAt(tray.geometry().center(), 1));
    QTRY_COMPARE(clicks.count(), 1);
}

void TrayIconTest::messagesAreShownInTurn()
{
    QMenu menu;
    TrayIcon tray(&menu, false);
    tray.show();
    QSignalSpy shown(&tray, &TrayIcon::messageShown);
    QStringList done;
    tray.notify(QStringLiteral("Merkflitzer"), QStringLiteral("Absturz"), TrayIcon::Warning, 400,
        [&] { done << QStringLiteral("Absturz"); });
    tray.notify(QStringLiteral("Merkflitzer"), QStringLiteral("Text aufbewahrt"), TrayIcon::Information, 400,
        [&] { done << QStringLiteral("Text aufbewahrt"); });
    // The second would replace the first unread: it waits for the first one's time.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(done, QStringList { QStringLiteral("Absturz") });
    QTest::qWait(100);
    QCOMPARE(shown.size(), 1);
    QTRY_COMPARE(shown.size(), 2);
    QCOMPARE(shown.at(1).at(1).toString(), QStringLiteral("Text aufbewahrt"));
    QCOMPARE(done, (QStringList { QStringLiteral("Absturz"), QStringLiteral("Text aufbewahrt") }));

    // A click on the message on screen lets the next one come at once.
    tray.notify(QStringLiteral("Merkflitzer"), QStringLiteral("Drei"), TrayIcon::Information, 60000);
    QTRY_COMPARE(shown.size(), 3);
    tray.notify(QStringLiteral("Merkflitzer"), QStringLiteral("Vier"), TrayIcon::Information, 60000);
    Q_EMIT tray.messageClicked();
    QCOMPARE(shown.size(), 4);
    QCOMPARE(shown.at(3).at(1).toString(), QStringLiteral("Vier"));

    // A burst of one kind waits as one message, its first lines listed and the rest counted,
    // so that a message of another kind behind it is not held up by each of them in turn.
    for (int i = 1; i <= 10; ++i)
        tray.notify(QStringLiteral("Netzwerknotiz"), QString::number(i), TrayIcon::NoIcon, 60000);
    tray.notify(QStringLiteral("Abgewiesen"), QStringLiteral("Fünf"), TrayIcon::Warning, 60000);
    Q_EMIT tray.messageClicked();
    QCOMPARE(shown.size(), 5);
    QCOMPARE(shown.at(4).at(1).toString(), QStringLiteral("1\n2\n3\n4\n5\n6\n\u2026 und 4 weitere"));
    Q_EMIT tray.messageClicked();
    QCOMPARE(shown.size(), 6);
    QCOMPARE(shown.at(5).at(1).toString(), QStringLiteral("Fünf"));
}

QTEST_MAIN(TrayIconTest)
#include "trayicontest.moc"
