#include "platform/displaywaker.h"

#include <QDBusConnection>
#include <QDBusMessage>

void DisplayWaker::wake()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    const QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
        QStringLiteral("/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
        QStringLiteral("SimulateUserActivity"));
    // No reply is awaited: a missing service must not delay the alarm that wakes the display.
    bus.call(call, QDBus::NoBlock);
}
