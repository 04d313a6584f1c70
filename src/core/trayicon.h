#pragma once

#include <QSystemTrayIcon>
#include <QTimer>

#include <deque>
#include <functional>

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
    // area (see setDesktopNotifications) it goes to the desktop's notifications. Messages are shown in
    // turn: one that comes while another is on screen waits until that one's time is over or
    // it was clicked, as a balloon would otherwise replace it unread. shown, when given, runs
    // once the message is on screen.
    void notify(const QString &title, const QString &text, MessageIcon icon = Information,
        int milliseconds = 10000, std::function<void()> shown = {});
    // On when the desktop has no notification area to show the icon's messages.
    void setDesktopNotifications(bool on) { m_desktopNotifications = on; }
    bool desktopNotifications() const { return m_desktopNotifications; }

Q_SIGNALS:
    void clicked();
    void doubleClicked();
    void balloonClicked();
    void messageShown(const QString &title, const QString &text);

private:
    struct Message
    {
        QString title;
        QString text;
        MessageIcon icon = Information;
        int milliseconds = 0;
        std::function<void()> shown;
        int lines = 1;
        int notListed = 0;
        // Whether a message of this title and icon may be added to this one while it waits.
        bool joins(const QString &otherTitle, MessageIcon otherIcon) const;
        void add(const QString &more, int moreMilliseconds);
    };
    void showNext();

    std::deque<Message> m_waiting;
    QTimer m_onScreen; // runs while a message is shown
    bool m_desktopNotifications = false;
};
