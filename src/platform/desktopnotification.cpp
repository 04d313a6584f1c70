/*
 * Sends a freedesktop Notify call over the session bus and never waits for the reply. The body
 * first passes through plainBody(), so that markup characters show as text.
 */
#include "platform/desktopnotification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

void DesktopNotification::show(const QString &summary, const QString &body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the
    // server's default).
    call << QStringLiteral("merkos") << quint32(0) << QStringLiteral("merkos") << summary << plainBody(body)
         << QStringList() << QVariantMap() << qint32(-1);
    // NoBlock: a missing service costs no wait, and the returned notification id is dropped.
    bus.call(call, QDBus::NoBlock);
}

QString DesktopNotification::plainBody(const QString &text)
{
    // Example: "a < b & c" becomes "a &lt; b &amp; c".
    return text.toHtmlEscaped();
}
