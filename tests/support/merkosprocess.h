#pragma once

#include <QProcess>
#include <QStringList>

// The real merkos program under a test's X server, driven by xdotool like a person would.
class MerkosProcess final
{
public:
    MerkosProcess();
    ~MerkosProcess();

    bool start(const QStringList &arguments = {});
    // Sends SIGTERM and waits for the orderly end; the exit code, or -1.
    int terminate(int timeoutMs = 10000);
    QProcess &process() { return m_process; }

    // Visible top-level windows whose name matches the regular expression.
    static QStringList windows(const QString &namePattern);
    static QStringList waitForWindows(const QString &namePattern, int count, int timeoutMs = 10000);
    static QString xdotool(const QStringList &arguments);
    static QString dataFolder();

private:
    QProcess m_process;
};
