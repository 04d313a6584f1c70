#pragma once

#include <QProcess>
#include <QStringList>

#include <functional>

// The real merkos program under a test's X server, driven by xdotool like a person would.
class MerkosProcess final
{
public:
    MerkosProcess();
    ~MerkosProcess();

    // Whether the desktop under test has a tray host that the program must find at its start.
    enum class Tray { Expected, None };
    bool start(const QStringList &arguments = {}, Tray tray = Tray::Expected);
    // Sends SIGTERM and waits for the orderly end; the exit code, or -1.
    int terminate(int timeoutMs = 10000);
    QProcess &process() { return m_process; }

    // Waits until a tray host owns the tray selection of $DISPLAY's screen (at most timeoutMs);
    // false when none does. A tray host maps its window a moment before it takes the
    // selection, now and then never, and a program started without one shows no icon.
    static bool waitForTrayHost(int timeoutMs = 10000);
    // Visible top-level windows whose name matches the regular expression, note windows left out:
    // a note is named after its title, so a note titled like a dialog would pass for it.
    static QStringList windows(const QString &namePattern);
    static QStringList waitForWindows(const QString &namePattern, int count, int timeoutMs = 10000);
    // Visible note windows, whatever their titles: notes carry their own WM_CLASS instance name.
    static QStringList noteWindows();
    static QStringList waitForNoteWindows(int count, int timeoutMs = 10000);
    // Visible windows of the program that are not note windows (the tray balloon, say).
    static QStringList otherWindows();
    static QString xdotool(const QStringList &arguments);
    // Presses the keys named, separated by blanks, one after the other.
    static void key(const QString &keys);
    // Gives the window the keyboard focus and lets it settle.
    static void focus(const QString &window);
    // Takes the keyboard focus from every window, as when the user turns to the desktop.
    static void focusDesktop();
    // The tray icon: the program's small window inside the tray host; empty when none appears.
    static QString trayIcon();
    // Opens the tray menu with a right click and picks the n-th item that can be chosen.
    static void chooseFromTrayMenu(const QString &icon, int enabledItem);
    static QString dataFolder();
    static QString iniPath();
    // A loopback port that nothing listens on at the moment.
    static quint16 freeLocalPort();

private:
    static QStringList search(const QStringList &criteria);
    static QStringList waitFor(const std::function<QStringList()> &find, int count, int timeoutMs);

    QProcess m_process;
};
