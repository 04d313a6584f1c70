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

QTEST_MAIN(TrayIconTest)
#include "trayicontest.moc"
