/*
 * Tests SessionPlatform::preferXcb, which decides from the environment and the arguments whether
 * to set QT_QPA_PLATFORM to xcb. Each row sets four variables and may pass "-platform wayland". It
 * then checks both the returned flag and the variable afterwards.
 */
#include "platform/sessionplatform.h"

#include <QTest>

// The choice of xcb under Wayland, and the user's own choice left alone.
class SessionPlatformTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void preferXcb_data();
    void preferXcb();
};

void SessionPlatformTest::preferXcb_data()
{
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<QByteArray>("sessionType");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<QByteArray>("expected");

    const auto row = [](const char *name, const char *platform, const char *waylandDisplay,
                         const char *sessionType, const char *display, const char *argument,
                         const char *expected) {
        QTest::newRow(name) << QByteArray(platform) << QByteArray(waylandDisplay) << QByteArray(sessionType)
                            << QByteArray(display) << QByteArray(argument) << QByteArray(expected);
    };
    // A Wayland hint from WAYLAND_DISPLAY or XDG_SESSION_TYPE leads to xcb only when DISPLAY is
    // set. A platform the user already chose, by variable or by argument, is kept.
    row("wayland with XWayland", "", "wayland-0", "", ":0", "", "xcb");
    row("session type only", "", "", "wayland", ":0", "", "xcb");
    row("no X display", "", "wayland-0", "wayland", "", "", "");
    row("x11 session", "", "", "x11", ":0", "", "");
    row("user's variable", "wayland", "wayland-0", "", ":0", "", "wayland");
    row("user's argument", "", "wayland-0", "", ":0", "-platform", "");
}

void SessionPlatformTest::preferXcb()
{
    QFETCH(QByteArray, platform);
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(QByteArray, sessionType);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, argument);
    QFETCH(QByteArray, expected);
    // Every variable is set on every row, so values from an earlier row cannot leak into the next.
    qputenv("QT_QPA_PLATFORM", platform);
    qputenv("WAYLAND_DISPLAY", waylandDisplay);
    qputenv("XDG_SESSION_TYPE", sessionType);
    qputenv("DISPLAY", display);
    QByteArray program("merkos");
    QByteArray value("wayland");
    char *argv[] = { program.data(), argument.data(), value.data() };
    // argc is 1 or 3, so the "-platform wayland" pair is seen only in rows that have an argument.
    const int argc = argument.isEmpty() ? 1 : 3;

    QCOMPARE(SessionPlatform::preferXcb(argc, argv), expected == "xcb");
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), expected);
}

QTEST_APPLESS_MAIN(SessionPlatformTest)
#include "sessionplatformtest.moc"
