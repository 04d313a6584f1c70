/*
 * Starts the program under test as a child process and drives its windows from outside, by running
 * xdotool and the helper traywait or by talking to the X server through xcb. An object owns one
 * QProcess: start first waits for a tray host when one is expected, and terminate or the
 * destructor ends the program. The static helpers share no state. Each search runs xdotool anew,
 * and waitFor repeats a search every 100 ms until it finds enough windows or its time runs out.
 */
#include "merkosprocess.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

#include <xcb/xcb.h>


MerkosProcess::MerkosProcess()
{
    // The program's stderr goes straight to the test's stderr, so its messages show in the test
    // log; stdout stays readable through process().
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

MerkosProcess::~MerkosProcess()
{
    // The destructor kills rather than terminates, so no program outlives its test; it waits at
    // most 5 s for that.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool MerkosProcess::waitForTrayHost(int timeoutMs)
{
    // Without DISPLAY there is no X server to ask, so this gives false at once and traywait is
    // never started.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    QProcess wait;
    // traywait takes seconds, so 2500 ms is passed as "2.5".
    wait.start(QStringLiteral(MERKOS_BIN_DIR "/traywait"), { QString::number(timeoutMs / 1000.0) });
    // The wait here allows 5 s beyond traywait's own limit, so a traywait that gives up still ends
    // by itself with code 1; only a normal exit with code 0 counts as found.
    return wait.waitForFinished(timeoutMs + 5000) && wait.exitStatus() == QProcess::NormalExit
        && wait.exitCode() == 0;
}

bool MerkosProcess::start(const QStringList &arguments, Tray tray)
{
    // The result is ignored: without a tray host the program still starts, it just shows no icon.
    if (tray == Tray::Expected)
        waitForTrayHost();
    m_process.start(QStringLiteral(MERKOS_BIN_DIR "/merkos"), arguments);
    // True once the process has started within 10 s, not once its windows are up.
    return m_process.waitForStarted(10000);
}

int MerkosProcess::terminate(int timeoutMs)
{
    m_process.terminate();
    if (!m_process.waitForFinished(timeoutMs))
        return -1;
    // A crash or a timeout both give -1; only a normal exit reports its exit code.
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QString MerkosProcess::xdotool(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    p.waitForFinished(10000);
    // Only stdout is read and trimmed, so a single window id comes back without its newline; a
    // failed or missing xdotool gives an empty string.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

void MerkosProcess::key(const QString &keys)
{
    // E.g. "ctrl+a Delete" becomes "key --delay 60 ctrl+a Delete", 60 ms between the keys.
    xdotool(QStringList { QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60") }
        + keys.split(QLatin1Char(' ')));
}

void MerkosProcess::focus(const QString &window)
{
    xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), window });
    // The pause lets the window handle the focus change before any keys follow.
    QThread::msleep(150);
}

void MerkosProcess::focusDesktop()
{
    // With a null display name xcb uses $DISPLAY; a connection that failed still has to be freed,
    // hence the disconnect outside the check.
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(connection)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        // Focus goes to the root window of the first screen, with the pointer root as the fallback
        // should it be lost.
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, root, XCB_CURRENT_TIME);
        // A round trip: the server has moved the focus when the reply comes.
        free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    xcb_disconnect(connection);
    QThread::msleep(150);
}

QString MerkosProcess::trayIcon()
{
    QElapsedTimer clock;
    clock.start();
    do {
        // The program may map several windows of this class name; the icon is told apart only by
        // its size.
        const QStringList ids
            = xdotool({ QStringLiteral("search"), QStringLiteral("--classname"), QStringLiteral("^merkos$") })
                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &id : ids) {
            const QString geometry = xdotool({ QStringLiteral("getwindowgeometry"), id });
            // Matches xdotool's text output; any other size, 32x32 for one, is not taken for the
            // icon.
            if (geometry.contains(QLatin1String("Geometry: 22x22"))
                || geometry.contains(QLatin1String("Geometry: 24x24")))
                return id;
        }
        // Polls for up to 10 s.
        QThread::msleep(100);
    } while (clock.elapsed() < 10000);
    // Say what there was, so that a missing icon can be told from one of another size.
    const QStringList ids
        = xdotool({ QStringLiteral("search"), QStringLiteral("--classname"), QStringLiteral("^merkos$") })
              .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &id : ids) {
        qWarning("no tray icon; merkos window %s: %s", qPrintable(id),
            qPrintable(xdotool({ QStringLiteral("getwindowgeometry"), id }).simplified()));
    }
    return {};
}

void MerkosProcess::chooseFromTrayMenu(const QString &icon, int enabledItem)
{
    // Right click (button 3) at 10,10 inside the icon window.
    xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), icon, QStringLiteral("10"),
        QStringLiteral("10"), QStringLiteral("click"), QStringLiteral("3") });
    // Gives the menu 400 ms to open before the keys arrive.
    QThread::msleep(400);
    // enabledItem Down presses, then Return.
    for (int i = 0; i < enabledItem; ++i)
        key(QStringLiteral("Down"));
    key(QStringLiteral("Return"));
}

QStringList MerkosProcess::search(const QStringList &criteria)
{
    // --onlyvisible leaves out unmapped windows, so hidden or closed ones never count.
    return xdotool(QStringList { QStringLiteral("search"), QStringLiteral("--onlyvisible") } + criteria)
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// find runs at least once, even with a timeout of 0. The last result is returned even when it
// holds fewer than count ids, so callers check its size.
QStringList MerkosProcess::waitFor(const std::function<QStringList()> &find, int count, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QStringList found;
    do {
        found = find();
        if (found.size() >= count)
            break;
        QThread::msleep(100);
    } while (clock.elapsed() < timeoutMs);
    return found;
}

QStringList MerkosProcess::windows(const QString &namePattern)
{
    QStringList found = search({ QStringLiteral("--name"), namePattern });
    // Asked second, so that a note mapped in between is still known as one.
    const QStringList notes = noteWindows();
    // Drops every id that is also a note window.
    found.removeIf([&notes](const QString &id) { return notes.contains(id); });
    return found;
}

QStringList MerkosProcess::waitForWindows(const QString &namePattern, int count, int timeoutMs)
{
    // The lambda holds namePattern by reference; waitFor calls it only before returning.
    return waitFor([&namePattern] { return windows(namePattern); }, count, timeoutMs);
}

QStringList MerkosProcess::noteWindows()
{
    return search({ QStringLiteral("--classname"), QStringLiteral("^merkos-notiz$") });
}

QStringList MerkosProcess::waitForNoteWindows(int count, int timeoutMs)
{
    return waitFor(&MerkosProcess::noteWindows, count, timeoutMs);
}

QStringList MerkosProcess::otherWindows()
{
    // Every other window of the program keeps the instance name "merkos".
    return search({ QStringLiteral("--classname"), QStringLiteral("^merkos$") });
}

QString MerkosProcess::dataFolder()
{
    // The trailing slash lets iniPath append a file name directly.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/MerkflitzerNG/");
}

QString MerkosProcess::iniPath()
{
    return dataFolder() + QStringLiteral("merki.ini");
}

quint16 MerkosProcess::freeLocalPort()
{
    QTcpServer probe;
    // Port 0 lets the system choose a free port; if listen fails, serverPort gives 0.
    probe.listen(QHostAddress::LocalHost, 0);
    // The probe closes when it goes out of scope, which frees the port again for the caller.
    return probe.serverPort();
}
