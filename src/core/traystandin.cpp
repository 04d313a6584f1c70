#include "core/traystandin.h"

#include "core/mainwindow.h"
#include "core/trayicon.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>

TrayStandIn::TrayStandIn(
    QMenu *menu, TrayIcon *tray, bool usbMode, std::function<bool()> trayAvailable, QObject *parent)
    : QObject(parent)
    , m_menu(menu)
    , m_tray(tray)
    , m_usbMode(usbMode)
    , m_probe(
          trayAvailable ? std::move(trayAvailable) : std::function<bool()>(&TrayStandIn::systemTrayAvailable))
{
    m_trayAvailable = m_probe();
    m_tray->setDesktopNotifications(!m_trayAvailable);
    // A tray host may start long after the program (a panel that comes late, an extension
    // switched on) or stop; asking costs one look at the X server's tray selection.
    m_poll.setInterval(2000);
    connect(&m_poll, &QTimer::timeout, this, &TrayStandIn::recheck);
    m_poll.start();
}

TrayStandIn::~TrayStandIn() = default;

bool TrayStandIn::systemTrayAvailable()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return true;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayStandIn::start(const QString &hint)
{
    m_started = true;
    m_hint = hint;
    apply();
}

void TrayStandIn::recheck()
{
    const bool available = m_probe();
    if (available == m_trayAvailable)
        return;
    m_trayAvailable = available;
    m_tray->setDesktopNotifications(!available);
    apply();
}

void TrayStandIn::apply()
{
    if (!m_started)
        return;
    if (m_trayAvailable) {
        // Qt puts the icon into the new tray by itself; the window has done its job. It is only
        // hidden: one of its buttons may be running a dialog right now.
        if (m_window)
            m_window->hide();
        return;
    }
    if (!m_window) {
        m_window = std::make_unique<MainWindow>(m_menu, m_usbMode);
        m_window->setHint(m_hint);
        connect(m_tray, &TrayIcon::messageShown, m_window.get(), &MainWindow::showMessage);
    }
    m_window->show();
}

bool TrayStandIn::bringForward()
{
    if (!window())
        return false;
    m_window->bringForward();
    return true;
}

MainWindow *TrayStandIn::window() const
{
    return m_started && !m_trayAvailable ? m_window.get() : nullptr;
}
