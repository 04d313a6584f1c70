/*
 * Wraps the tray icon: activation reasons become clicked and doubleClicked signals, and messages
 * are queued so that only one is on screen at a time. notify appends to m_waiting or merges into
 * its last entry; showNext takes the front entry, shows it as a balloon or a desktop notification,
 * and starts the single-shot m_onScreen timer. That timer's timeout, or a click on the balloon,
 * shows the next entry.
 */
#include "core/trayicon.h"

#include "platform/desktopnotification.h"

#include <QMenu>

TrayIcon::TrayIcon(QMenu *menu, bool usbMode, QObject *parent)
    : QSystemTrayIcon(programIcon(), parent)
{
    setToolTip(hint(usbMode));
    setContextMenu(menu);
    connect(this, &QSystemTrayIcon::activated, this, [this](ActivationReason reason) {
        // Trigger is the single left click; the context click only opens the menu set above and
        // emits nothing.
        if (reason == Trigger)
            Q_EMIT clicked();
        else if (reason == DoubleClick)
            Q_EMIT doubleClicked();
    });
    connect(this, &QSystemTrayIcon::messageClicked, this, &TrayIcon::balloonClicked);
    m_onScreen.setSingleShot(true);
    connect(&m_onScreen, &QTimer::timeout, this, &TrayIcon::showNext);
    // A clicked message is gone: the next one may come.
    connect(this, &QSystemTrayIcon::messageClicked, this, [this] {
        m_onScreen.stop();
        showNext();
    });
}

QIcon TrayIcon::programIcon()
{
    QIcon icon;
    // One drawn bitmap per listed size; the SVG serves every other size.
    for (const int size : { 16, 22, 32, 48, 64 })
        icon.addFile(QStringLiteral(":/icons/merkos-%1.png").arg(size), QSize(size, size));
    icon.addFile(QStringLiteral(":/icons/merkos.svg"));
    return icon;
}

QString TrayIcon::hint(bool usbMode)
{
    return usbMode ? QStringLiteral("Merkflitzer NG - USB Stick-Mode") : QStringLiteral("Merkflitzer NG");
}

void TrayIcon::notify(const QString &title, const QString &text, MessageIcon icon, int milliseconds,
    std::function<void()> shown)
{
    // Messages of one kind that come in a burst (a note received after another, say) wait as one:
    // shown in turn, each would keep the next waiting for its whole time.
    if (!m_waiting.empty() && !shown && m_waiting.back().joins(title, icon)) {
        m_waiting.back().add(text, milliseconds);
    } else {
        m_waiting.push_back({ title, text, icon, milliseconds, std::move(shown) });
    }
    if (!m_onScreen.isActive())
        showNext();
}

bool TrayIcon::Message::joins(const QString &otherTitle, MessageIcon otherIcon) const
{
    return !shown && title == otherTitle && icon == otherIcon;
}

void TrayIcon::Message::add(const QString &more, int moreMilliseconds)
{
    constexpr int MaxLines = 6;
    milliseconds = qMax(milliseconds, moreMilliseconds);
    if (lines < MaxLines) {
        text += QLatin1Char('\n') + more;
        ++lines;
        return;
    }
    ++notListed;
    const int cut = text.indexOf(QLatin1Char('\n') + QChar(0x2026));
    if (cut >= 0)
        text.truncate(cut);
    text += QStringLiteral("\n\u2026 und %1 weitere").arg(notListed);
}

void TrayIcon::showNext()
{
    if (m_waiting.empty())
        return;
    Message message = std::move(m_waiting.front());
    m_waiting.pop_front();
    if (m_desktopNotifications)
        DesktopNotification::show(message.title, message.text);
    else
        showMessage(message.title, message.text, message.icon, message.milliseconds);
    // A time of 0 or less still runs a 1 ms timer, so isActive() stays true until the event loop
    // passes and the queue moves on.
    m_onScreen.start(qMax(message.milliseconds, 1));
    Q_EMIT messageShown(message.title, message.text);
    // The callback runs once the message is on screen and messageShown has been emitted.
    if (message.shown)
        message.shown();
}
