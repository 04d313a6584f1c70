// The idle cost of alarms: merkos with 400 notes that all carry an active alarm (200 shown, 200
// hidden; daily, hourly and one-shot alarms due later), on a fresh Xvfb in a scratch HOME, so a
// real user's notes are never touched. Once started and settled it prints the CPU time the
// program uses over a while and that time as a share of one core. Target: at most 1 %.
//
//   bench_alarms_idle [--merkos PATH] [--seconds S]   (default: the merkos beside this program, 60 s)

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <cstdio>

namespace {

constexpr int Notes = 400;

QByteArray dayText(const QDateTime &time)
{
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    return QByteArray::number(double(base.msecsTo(time)) / 86400000.0, 'f', 10);
}

QByteArray merkiIni()
{
    static const char *const kinds[] = { "tkEachDay", "tkEachHour", "tkOneShot", "tkEachWeek" };
    const QDateTime now = QDateTime::currentDateTime();
    QByteArray ini
        = "[Grundeinstellungen]\r\nTitelabfrage=0\r\nAutostart=0\r\nShowHints=0\r\nAutoUpdate=0\r\n\r\n";
    for (int n = 1; n <= Notes; ++n) {
        const QByteArray section = "Notiz" + QByteArray::number(n);
        const bool shown = n % 2 == 1;
        ini += "[" + section + "]\r\nlbNotizTitel_Caption=Notiz " + QByteArray::number(n) + "\r\nSichtbar="
            + (shown ? "1" : "0") + "\r\nwidth=160\r\nheight=120\r\nJvAlarms1_Active=TRUE\r\n"
            + "MnErinnerung_Checked=TRUE\r\nLbAlarmZeitAnzeige_Visible=TRUE\r\n\r\n[" + section
            + ".JvAlarms1_Alarms]\r\nItem0_Kind=" + kinds[n % 4]
            + "\r\nItem0_Time=" + dayText(now.addSecs(3 * 3600 + n * 60)) + "\r\n\r\n";
    }
    return ini;
}

// User and system CPU time of a process in seconds, from /proc.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Fields 14 and 15 of the file (utime, stime) are 11 and 12 after the command name.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString merkos = QCoreApplication::applicationDirPath() + QStringLiteral("/merkos");
    int seconds = 60;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--merkos"))
            merkos = args[i + 1];
        else if (args[i] == QLatin1String("--seconds"))
            seconds = args[i + 1].toInt();
    }

    QTemporaryDir home;
    const QString data = home.path() + QStringLiteral("/.local/share/MerkflitzerNG/");
    QDir().mkpath(data);
    QFile ini(data + QStringLiteral("merki.ini"));
    if (!ini.open(QIODevice::WriteOnly) || ini.write(merkiIni()) < 0)
        return 1;
    ini.close();

    const QString display = QStringLiteral(":%1").arg(90 + getpid() % 9);
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"),
        { display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1920x1080x24"),
            QStringLiteral("-nolisten"), QStringLiteral("tcp") });
    if (!xvfb.waitForStarted())
        return 1;
    QThread::sleep(1);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // The program reports on stderr how many note windows it has shown.
    env.insert(QStringLiteral("MERKOS_STARTUP_REPORT"), QStringLiteral("1"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(merkos, {});
    if (!program.waitForStarted())
        return 1;
    // Loading 200 windows and the start's own one-second steps; then nothing should run.
    QThread::sleep(15);
    const double before = cpuSeconds(program.processId());
    QThread::sleep(seconds);
    const double after = cpuSeconds(program.processId());
    std::printf("notes=%d (shown %d, hidden %d) idle-seconds=%d cpu-seconds=%.3f share-of-one-core=%.3f%%\n",
        Notes, Notes / 2, Notes / 2, seconds, after - before, 100.0 * (after - before) / seconds);

    program.terminate();
    program.waitForFinished(10000);
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    return 0;
}
