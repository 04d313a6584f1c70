#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class MainWindow;
class QMenu;
class TrayIcon;

// Keeps the program within reach on every desktop: while there is no notification area (a
// desktop without one, or a panel that has not started yet) the main window stands in for the
// tray icon and the tray's messages go to the desktop's notifications; once a notification area
// appears the window goes away, and it comes back should the area go.
class TrayStandIn final : public QObject
{
    Q_OBJECT

public:
    // trayAvailable: whether the desktop offers a notification area now; empty: ask Qt.
    TrayStandIn(QMenu *menu, TrayIcon *tray, bool usbMode, std::function<bool()> trayAvailable = {},
        QObject *parent = nullptr);
    ~TrayStandIn() override;

    bool trayAvailable() const { return m_trayAvailable; }
    // From now on the window is shown whenever the tray is missing (the start has finished).
    void start(const QString &hint);
    // Brings the standing-in window forward; false when the tray is there and there is none.
    bool bringForward();
    // Asks the desktop again (also done on its own every two seconds).
    void recheck();
    // The window while it stands in; nullptr while the tray is there.
    MainWindow *window() const;

    // Qt's view of the desktop; the offscreen platform (tests, a run without a display) has no
    // desktop to show a window on and counts as having a tray.
    static bool systemTrayAvailable();

private:
    void apply();

    QMenu *m_menu;
    TrayIcon *m_tray;
    bool m_usbMode;
    std::function<bool()> m_probe;
    bool m_trayAvailable = true;
    bool m_started = false;
    QString m_hint;
    std::unique_ptr<MainWindow> m_window;
    QTimer m_poll;
};
