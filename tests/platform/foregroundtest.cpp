/*
 * Checks on a live X display that Foreground::bringToFront moves input focus between two exposed
 * windows, in both directions.
 */
#include "platform/foreground.h"

#include <QGuiApplication>
#include <QRasterWindow>
#include <QTest>

// Bringing a window forward on a real X server (without a window manager).
class ForegroundTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void focusMovesToTheWindow();
};

void ForegroundTest::focusMovesToTheWindow()
{
    QRasterWindow first;
    QRasterWindow second;
    for (QRasterWindow *window : { &first, &second }) {
        window->resize(200, 100);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    Foreground::bringToFront(&first);
    QTRY_COMPARE(QGuiApplication::focusWindow(), &first);
    Foreground::bringToFront(&second);
    QTRY_COMPARE(QGuiApplication::focusWindow(), &second);
    // A null window is passed last, and the test only requires that the call returns.
    Foreground::bringToFront(nullptr);
}

QTEST_MAIN(ForegroundTest)
#include "foregroundtest.moc"
