#include "merkosprocess.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>


MerkosProcess::MerkosProcess()
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

MerkosProcess::~MerkosProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool MerkosProcess::waitForTrayHost(int timeoutMs)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    QProcess wait;
    wait.start(QStringLiteral(MERKOS_BIN_DIR "/traywait"), { QString::number(timeoutMs / 1000.0) });
    return wait.waitForFinished(timeoutMs + 5000) && wait.exitStatus() == QProcess::NormalExit
        && wait.exitCode() == 0;
}

bool MerkosProcess::start(const QStringList &arguments)
{
    waitForTrayHost();
    m_process.start(QStringLiteral(MERKOS_BIN_DIR "/merkos"), arguments);
    return m_process.waitForStarted(10000);
}

int MerkosProcess::terminate(int timeoutMs)
{
    m_process.terminate();
    if (!m_process.waitForFinished(timeoutMs))
        return -1;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QString MerkosProcess::xdotool(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

void MerkosProcess::key(const QString &keys)
{
    xdotool(QStringList { QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60") }
        + keys.split(QLatin1Char(' ')));
}

void MerkosProcess::focus(const QString &window)
{
    xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), window });
    QThread::msleep(150);
}

QString MerkosProcess::trayIcon()
{
    QElapsedTimer clock;
    clock.start();
    do {
        const QStringList ids
            = xdotool({ QStringLiteral("search"), QStringLiteral("--classname"), QStringLiteral("^merkos$") })
                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &id : ids) {
            const QString geometry = xdotool({ QStringLiteral("getwindowgeometry"), id });
            if (geometry.contains(QLatin1String("Geometry: 22x22"))
                || geometry.contains(QLatin1String("Geometry: 24x24")))
                return id;
        }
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
    xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), icon, QStringLiteral("10"),
        QStringLiteral("10"), QStringLiteral("click"), QStringLiteral("3") });
    QThread::msleep(400);
    for (int i = 0; i < enabledItem; ++i)
        key(QStringLiteral("Down"));
    key(QStringLiteral("Return"));
}

QStringList MerkosProcess::windows(const QString &namePattern)
{
    return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    namePattern})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList MerkosProcess::waitForWindows(const QString &namePattern, int count, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QStringList found;
    do {
        found = windows(namePattern);
        if (found.size() >= count)
            break;
        QThread::msleep(100);
    } while (clock.elapsed() < timeoutMs);
    return found;
}

QString MerkosProcess::dataFolder()
{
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
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QStringList MerkosProcess::otherWindows(const QString &notePattern)
{
    const QStringList all = xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--classname"), QStringLiteral("^merkos$") })
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList notes = windows(notePattern);
    QStringList others;
    for (const QString &id : all) {
        if (!notes.contains(id))
            others << id;
    }
    return others;
}
