// Start-up of merkos side by side with Xpad, on the same kind of notes: N visible notes of about
// 2 KB of text each, spread over the screen. Each program runs on a fresh Xvfb without a window
// manager, in a scratch HOME, so a real user's notes are never touched.
//
// For each program and N it prints
//   - the time from starting the process until the last note window is mapped, taken from the
//     MapNotify events of the root window (no polling of the window list), and the program's
//     own CPU time until then, which a busy machine disturbs less;
//   - once settled, the program's proportional set size plus what the X server's grew by since
//     before the start (its anonymous and shared memory: its share of library files only
//     shrinks when a client maps the same libraries). Xpad keeps its note pictures in the
//     server, Qt shares its window buffers with it; this way each program pays for what it
//     makes the machine hold;
// and the ratios merkos / Xpad. At the end, the CPU time an idle merkos with the largest N
// uses over a while (no busy timers means none).
//
//   bench_startup [--merkos PATH] [--xpad PATH] [--notes 50,400] [--runs R] [--idle SECONDS]
//
// --idle 0 skips the idle measurement (default 60 s). bench/startup/setup.sh installs Xpad.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>

namespace {

constexpr int ScreenWidth = 1920;
constexpr int ScreenHeight = 1080;
constexpr int NoteWidth = 250;
constexpr int NoteHeight = 200;

// About 2 KB of plain text; both programs get the same words.
QByteArray noteText(int number)
{
    QByteArray text;
    int line = 0;
    while (text.size() < 2000) {
        text += "Zeile " + QByteArray::number(++line) + " der Notiz " + QByteArray::number(number)
            + ": etwas Text, der einen Einkauf, einen Termin oder eine Idee festhält.\n";
    }
    return text;
}

QPoint notePosition(int number)
{
    return { (number * 137) % (ScreenWidth - NoteWidth), (number * 89) % (ScreenHeight - NoteHeight) };
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

bool writeMerkosNotes(const QString &home, int notes)
{
    const QString folder = home + QStringLiteral("/.local/share/MerkflitzerNG/");
    QDir().mkpath(folder);
    QByteArray ini = "[Grundeinstellungen]\nNotizen=" + QByteArray::number(notes) + "\nAutostart=0\n\n";
    for (int n = 1; n <= notes; ++n) {
        const QPoint at = notePosition(n);
        ini += "[Notiz" + QByteArray::number(n) + "]\nlbNotizTitel_Caption=Notiz " + QByteArray::number(n)
            + "\nwidth=" + QByteArray::number(NoteWidth) + "\nheight=" + QByteArray::number(NoteHeight)
            + "\nNormPos=" + QByteArray::number(at.x()) + "," + QByteArray::number(at.y()) + ","
            + QByteArray::number(at.x() + NoteWidth) + "," + QByteArray::number(at.y() + NoteHeight)
            + "\nPixelsPerInch=96\n\n";
        QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\n\\pard\\f0\\fs20 ";
        rtf += noteText(n).replace("\n", "\\par\n") + "}\n";
        if (!writeFile(folder + QStringLiteral("Notiz%1.rtf").arg(n), crlf(rtf)))
            return false;
    }
    return writeFile(folder + QStringLiteral("merki.ini"), crlf(ini));
}

bool writeXpadNotes(const QString &home, int notes)
{
    const QString folder = home + QStringLiteral("/.config/xpad/");
    QDir().mkpath(folder);
    for (int n = 1; n <= notes; ++n) {
        const QPoint at = notePosition(n);
        const QByteArray id = QByteArray::number(n).rightJustified(6, '0');
        const QByteArray info = "width " + QByteArray::number(NoteWidth) + "\nheight "
            + QByteArray::number(NoteHeight) + "\nx " + QByteArray::number(at.x()) + "\ny "
            + QByteArray::number(at.y())
            + "\nfollow_font 1\nfollow_color 1\nsticky 0\nhidden 0\ncontent content-" + id + "\n";
        if (!writeFile(folder + QStringLiteral("info-") + QString::fromLatin1(id), info)
            || !writeFile(folder + QStringLiteral("content-") + QString::fromLatin1(id), noteText(n)))
            return false;
    }
    return true;
}

struct Program
{
    const char *name;
    QString path;
    QStringList arguments;
    bool (*writeNotes)(const QString &home, int notes);
    // A mapped top-level window is one of the notes when this text property starts so.
    const char *property;
    QByteArray prefix;
};

// Proportional set size of a process in kB, summed over the given lines of smaps_rollup; -1
// when it cannot be read.
qint64 pssKb(qint64 pid, std::initializer_list<const char *> fields = { "Pss:" })
{
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    qint64 sum = 0;
    int found = 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        for (const char *field : fields) {
            if (line.startsWith(field)) {
                sum += line.mid(int(strlen(field))).trimmed().split(' ').value(0).toLongLong();
                ++found;
            }
        }
    }
    return found == int(fields.size()) ? sum : -1;
}

// What the X server holds for its clients: its anonymous and shared memory. Its share of the
// library files leaves out: that only shrinks when a client maps the same libraries.
qint64 serverKb(qint64 pid)
{
    return pssKb(pid, { "Pss_Anon:", "Pss_Shmem:" });
}

// User plus system CPU time of a process in clock ticks.
qint64 cpuTicks(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = file.readAll();
    // Fields after the command name, which may contain blanks: state is field 3, utime 14.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

// A private X server on a display it chooses itself.
class XServer
{
public:
    bool start()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return false;
        // The child's descriptor 3, open across exec.
        m_process.setChildProcessModifier([fd = fds[1]] {
            if (fd == 3)
                fcntl(fd, F_SETFD, 0);
            else
                dup2(fd, 3);
        });
        m_process.setProgram(QStringLiteral("Xvfb"));
        m_process.setArguments({ QStringLiteral("-displayfd"), QStringLiteral("3"), QStringLiteral("-screen"),
            QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(ScreenWidth).arg(ScreenHeight),
            QStringLiteral("-nolisten"), QStringLiteral("tcp") });
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start();
        close(fds[1]);
        if (!m_process.waitForStarted())
            std::fprintf(stderr, "Xvfb: %s\n", qPrintable(m_process.errorString()));
        QByteArray number;
        char c;
        pollfd p { fds[0], POLLIN, 0 };
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.isEmpty())
            return false;
        m_display = ":" + number;
        return true;
    }
    ~XServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
    QByteArray display() const { return m_display; }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    QByteArray m_display;
};

// Watches the root window for mapped note windows.
class MapWatcher
{
public:
    bool connect(const QByteArray &display, const char *property)
    {
        m_connection = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return false;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        const auto cookie = xcb_intern_atom(m_connection, 0, uint16_t(strlen(property)), property);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
            xcb_intern_atom_reply(m_connection, cookie, nullptr), &free);
        if (!atom)
            return false;
        m_property = atom->atom;
        return true;
    }
    ~MapWatcher()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    // Waits until count distinct note windows have been mapped; the elapsed time of clock then.
    std::optional<double> waitForNotes(int count, const QByteArray &prefix, const QElapsedTimer &clock,
        const QProcess &process, int timeoutMs)
    {
        std::set<xcb_window_t> notes;
        const int fd = xcb_get_file_descriptor(m_connection);
        while (clock.elapsed() < timeoutMs && process.state() == QProcess::Running) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                std::unique_ptr<xcb_generic_event_t, decltype(&free)> owned(event, &free);
                if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
                    continue;
                const double at = clock.nsecsElapsed() / 1e6;
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (map->override_redirect || !isNote(map->window, prefix))
                    continue;
                notes.insert(map->window);
                if (int(notes.size()) >= count)
                    return at;
            }
            if (xcb_connection_has_error(m_connection))
                return std::nullopt;
            pollfd p { fd, POLLIN, 0 };
            poll(&p, 1, 100);
        }
        return std::nullopt;
    }

private:
    bool isNote(xcb_window_t window, const QByteArray &prefix)
    {
        const auto cookie = xcb_get_property(m_connection, 0, window, m_property, XCB_ATOM_ANY, 0, 256);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
            xcb_get_property_reply(m_connection, cookie, nullptr), &free);
        if (!reply)
            return false;
        const QByteArray value(static_cast<const char *>(xcb_get_property_value(reply.get())),
            xcb_get_property_value_length(reply.get()));
        return value.startsWith(prefix);
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_atom_t m_property = XCB_ATOM_NONE;
};

struct Sample
{
    double ms = -1;
    double cpuMs = -1; // the program's own CPU time until then: steadier on a busy machine
    double programMb = -1;
    double serverGrowthMb = -1;
    double idleCpuSeconds = -1;
    double totalMb() const { return programMb + serverGrowthMb; }
};

// Samples both sizes until their sum stays within half a percent for two seconds.
void waitUntilSettled(qint64 program, qint64 server, qint64 serverBefore, Sample &sample)
{
    QList<qint64> totals;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        QThread::msleep(250);
        const qint64 p = pssKb(program), s = serverKb(server);
        if (p < 0 || s < 0)
            return;
        sample.programMb = p / 1024.0;
        sample.serverGrowthMb = (s - serverBefore) / 1024.0;
        totals << p + s;
        if (totals.size() >= 9) {
            const auto last = totals.mid(totals.size() - 9);
            const auto [lo, hi] = std::minmax_element(last.cbegin(), last.cend());
            if (*hi - *lo <= *hi / 200)
                return;
        }
    }
}

Sample runOnce(const Program &program, int notes, int idleSeconds)
{
    Sample sample;
    QTemporaryDir home;
    XServer server;
    MapWatcher watcher;
    if (!home.isValid() || !program.writeNotes(home.path(), notes) || !server.start()
        || !watcher.connect(server.display(), program.property)) {
        return sample;
    }
    QProcessEnvironment env;
    for (const char *keep : { "PATH", "LANG", "LC_ALL" }) {
        if (qEnvironmentVariableIsSet(keep))
            env.insert(QString::fromLatin1(keep), qEnvironmentVariable(keep));
    }
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.display()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    // The server's size before the program connects, once it has settled from our own client.
    QThread::msleep(200);
    const qint64 serverBefore = serverKb(server.pid());
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setProgram(program.path);
    process.setArguments(program.arguments);
    QElapsedTimer clock;
    clock.start();
    process.start();
    process.waitForStarted();
    if (const auto ms = watcher.waitForNotes(notes, program.prefix, clock, process, 120000)) {
        sample.ms = *ms;
        sample.cpuMs = cpuTicks(process.processId()) * 1000.0 / sysconf(_SC_CLK_TCK);
        waitUntilSettled(process.processId(), server.pid(), serverBefore, sample);
        if (idleSeconds > 0) {
            const qint64 before = cpuTicks(process.processId());
            QThread::sleep(idleSeconds);
            sample.idleCpuSeconds = double(cpuTicks(process.processId()) - before) / sysconf(_SC_CLK_TCK);
        }
    }
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(2000);
    }
    return sample;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values[values.size() / 2];
}

struct Result
{
    double ms = -1, cpuMs = -1, programMb = -1, serverGrowthMb = -1;
    double totalMb() const { return programMb + serverGrowthMb; }
};

// The runs of both programs take turns, so that a passing load on the machine hits both alike.
std::pair<Result, Result> measure(const Program &first, const Program &second, int notes, int runs)
{
    QList<double> ms[2], cpuMs[2], programMb[2], serverMb[2];
    for (int i = 0; i < runs; ++i) {
        int k = 0;
        for (const Program *program : { &first, &second }) {
            const Sample s = runOnce(*program, notes, 0);
            if (s.ms < 0 || s.programMb < 0) {
                std::printf("  %s, %d notes: run %d failed\n", program->name, notes, i + 1);
            } else {
                ms[k] << s.ms;
                cpuMs[k] << s.cpuMs;
                programMb[k] << s.programMb;
                serverMb[k] << s.serverGrowthMb;
            }
            ++k;
        }
    }
    return { { median(ms[0]), median(cpuMs[0]), median(programMb[0]), median(serverMb[0]) },
        { median(ms[1]), median(cpuMs[1]), median(programMb[1]), median(serverMb[1]) } };
}

QString findProgram(const QString &given, const QString &fallback)
{
    return given.isEmpty() ? QStandardPaths::findExecutable(fallback) : given;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString merkos = QCoreApplication::applicationDirPath() + QStringLiteral("/merkos");
    QString xpad;
    QList<int> counts { 50, 400 };
    int runs = 3;
    int idle = 60;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString &option = args[i], &value = args[i + 1];
        if (option == QLatin1String("--merkos")) {
            merkos = value;
        } else if (option == QLatin1String("--xpad")) {
            xpad = value;
        } else if (option == QLatin1String("--runs")) {
            runs = qMax(1, value.toInt());
        } else if (option == QLatin1String("--idle")) {
            idle = qMax(0, value.toInt());
        } else if (option == QLatin1String("--notes")) {
            counts.clear();
            for (const QString &n : value.split(QLatin1Char(',')))
                counts << qBound(1, n.toInt(), 400);
        } else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(option));
            return 2;
        }
    }
    xpad = findProgram(xpad, QStringLiteral("xpad"));
    if (xpad.isEmpty() || !QFile::exists(merkos)) {
        std::fprintf(
            stderr, "needs merkos (%s) and xpad (bench/startup/setup.sh installs it)\n", qPrintable(merkos));
        return 2;
    }
    const Program merkosProgram { "merkos", merkos, {}, writeMerkosNotes, "WM_NAME", "Notiz" };
    const Program xpadProgram { "Xpad", xpad, {}, writeXpadNotes, "WM_WINDOW_ROLE", "info-" };

    std::printf("start-up with N visible notes of 2 KB, each program on a fresh Xvfb, median of %d runs\n"
                "memory: the program's PSS + the growth of the X server's PSS, once settled\n\n",
        runs);
    std::printf("%5s  %-7s %10s %10s %12s %12s %12s\n", "N", "program", "time ms", "CPU ms", "PSS MB",
        "X growth MB", "total MB");
    for (int notes : counts) {
        const auto [m, x] = measure(merkosProgram, xpadProgram, notes, runs);
        for (const auto &[name, r] : { std::pair { "merkos", m }, std::pair { "Xpad", x } }) {
            std::printf("%5d  %-7s %10.0f %10.0f %12.1f %12.1f %12.1f\n", notes, name, r.ms, r.cpuMs,
                r.programMb, r.serverGrowthMb, r.totalMb());
        }
        std::printf("%5d  %-7s %10.2f %10.2f %12s %12s %12.2f\n\n", notes, "ratio", m.ms / x.ms,
            m.cpuMs / x.cpuMs, "", "", m.totalMb() / x.totalMb());
        std::fflush(stdout);
    }
    if (idle > 0) {
        const int notes = *std::max_element(counts.cbegin(), counts.cend());
        const Sample s = runOnce(merkosProgram, notes, idle);
        std::printf("idle merkos with %d notes: %.2f s CPU in %d s\n", notes, s.idleCpuSeconds, idle);
    }
    return 0;
}
