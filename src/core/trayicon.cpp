#include "core/trayicon.h"

#include "platform/desktopnotification.h"

#include <QMenu>

TrayIcon::TrayIcon(QMenu *menu, bool usbMode, QObject *parent)
    : QSystemTrayIcon(programIcon(), parent)
{
    setToolTip(hint(usbMode));
    setContextMenu(menu);
    connect(this, &QSystemTrayIcon::activated, this, [this](ActivationReason reason) {
        if (reason == Trigger)
            Q_EMIT clicked();
        else if (reason == DoubleClick)
            Q_EMIT doubleClicked();
    });
    connect(this, &QSystemTrayIcon::messageClicked, this, &TrayIcon::balloonClicked);
}

QIcon TrayIcon::programIcon()
{
    QIcon icon;
    for (const int size : { 16, 22, 32, 48, 64 })
        icon.addFile(QStringLiteral(":/icons/merkos-%1.png").arg(size), QSize(size, size));
    icon.addFile(QStringLiteral(":/icons/merkos.svg"));
    return icon;
}

QString TrayIcon::hint(bool usbMode)
{
    return usbMode ? QStringLiteral("Merkflitzer NG - USB Stick-Mode") : QStringLiteral("Merkflitzer NG");
}

void TrayIcon::notify(const QString &title, const QString &text, MessageIcon icon, int milliseconds)
{
    if (m_desktopNotifications)
        DesktopNotification::show(title, text);
    else
        showMessage(title, text, icon, milliseconds);
    Q_EMIT messageShown(title, text);
}
