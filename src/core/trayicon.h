#pragma once

#include <QSystemTrayIcon>

class QMenu;

// The program's icon in the notification area. It tells a left click, a double click and a
// click on a balloon apart; the right click only opens the menu.
class TrayIcon final : public QSystemTrayIcon
{
    Q_OBJECT

public:
    // menu: the main menu (not owned); usbMode changes the hint.
    TrayIcon(QMenu *menu, bool usbMode, QObject *parent = nullptr);

    // The program's own icon, in every size that was drawn.
    static QIcon programIcon();
    static QString hint(bool usbMode);
    // A message from the icon (a balloon, or the desktop's notification where there is one);
    // also reported as messageShown() so that callers can be checked. Without a notification
    // area (see setDesktopNotifications) it goes to the desktop's notifications.
    void notify(const QString &title, const QString &text, MessageIcon icon = Information,
        int milliseconds = 10000);
    // On when the desktop has no notification area to show the icon's messages.
    void setDesktopNotifications(bool on) { m_desktopNotifications = on; }
    bool desktopNotifications() const { return m_desktopNotifications; }

Q_SIGNALS:
    void clicked();
    void doubleClicked();
    void balloonClicked();
    void messageShown(const QString &title, const QString &text);

private:
    bool m_desktopNotifications = false;
};
