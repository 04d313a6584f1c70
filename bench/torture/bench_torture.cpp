// Kills merkos, or a process that writes notes through the note store, with SIGKILL at random
// moments and counts what was lost. Two kinds of rounds:
//
//   bench_torture [rounds] [folder] [--typing ROUNDS]
//
// Writer rounds (200 unless rounds is given): the writer saves random notes (body, then record
// and flush) and reports each one that was written completely over a pipe. After each kill: a
// note reported as written must have its record and a body of that version or a later one;
// every body and merki.ini must be whole; left-over temporary files are counted (and removed, as
// the start-up would move them away). Prints rounds, lost notes, damaged files and left-over
// files.
//
// "SIGKILL while typing" rounds (10 unless --typing says otherwise; 0 leaves them out): the real
// merkos beside this program runs on a private Xvfb with a scratch HOME; xdotool types into a
// note in edit mode, ten characters a second, without saving, and merkos is killed after 1 to 7
// seconds of typing. Counts the typed characters that are not in NotizN.rtf afterwards and how
// long before the kill the first of them was typed (goal: nothing typed more than 2 s before the
// kill is lost). Needs Xvfb and xdotool.

#include "store/notestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Notes = 20;

QByteArray bodyText(int number, qint64 version)
{
    // Large enough that a write takes a while and can be cut in the middle.
    return "{\\rtf1\\ansi note " + QByteArray::number(number) + " version " + QByteArray::number(version)
        + "\\par " + QByteArray(64 * 1024, 'x') + "\\par end}";
}

[[noreturn]] void writer(const QString &folder, qint64 firstVersion, int reportFd)
{
    NoteStore store(folder);
    store.load();
    for (qint64 version = firstVersion;; ++version) {
        const int number = 1 + int(QRandomGenerator::global()->bounded(Notes));
        if (!store.writeBody(number, bodyText(number, version)))
            continue;
        store.setNormalSize(number, int(version % 1000000000));
        store.image().setValue(noteSection(number), QStringLiteral("Version"), QString::number(version));
        if (!store.flush())
            continue;
        const QByteArray line = QByteArray::number(number) + ' ' + QByteArray::number(version) + '\n';
        [[maybe_unused]] const ssize_t n = ::write(reportFd, line.constData(), size_t(line.size()));
    }
}

struct TypingResult
{
    int rounds = 0;
    int failed = 0; // rounds that could not type into a note
    qint64 typed = 0;
    qint64 lost = 0;
    qint64 worstLostMs = 0; // how long before the kill the first lost character was typed
    int roundsOverGoal = 0;
};

constexpr int TypingIntervalMs = 100;
constexpr int TypingGoalMs = 2000;

QString run(const QString &program, const QStringList &arguments, int timeoutMs = 10000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return process.exitCode() == 0 ? QString::fromUtf8(process.readAllStandardOutput()).trimmed() : QString();
}

QString xdotool(const QStringList &arguments)
{
    return run(QStringLiteral("xdotool"), arguments);
}

// A private X server on a free display; DISPLAY names it for every program started from here.
class PrivateDisplay
{
public:
    bool start()
    {
        for (int n = 150; n < 250; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            const QString display = QStringLiteral(":%1").arg(n);
            m_server.setStandardOutputFile(QProcess::nullDevice());
            m_server.setStandardErrorFile(QProcess::nullDevice());
            m_server.start(QStringLiteral("Xvfb"),
                { display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp") });
            if (!m_server.waitForStarted())
                return false;
            qputenv("DISPLAY", display.toLatin1());
            for (int wait = 0; wait < 100; ++wait) {
                if (!xdotool({ QStringLiteral("getdisplaygeometry") }).isEmpty())
                    return true;
                if (m_server.state() != QProcess::Running)
                    break;
                QThread::msleep(50);
            }
            m_server.kill();
            m_server.waitForFinished(1000);
        }
        return false;
    }
    ~PrivateDisplay()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(3000))
            m_server.kill();
        m_server.waitForFinished(1000);
    }

private:
    QProcess m_server;
};

QString waitForNoteWindow(const QProcess &merkos)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000 && merkos.state() == QProcess::Running) {
        const QString found = xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
            QStringLiteral("--classname"), QStringLiteral("^merkos-notiz$") });
        if (!found.isEmpty())
            return found.section(QLatin1Char('\n'), 0, 0);
        QThread::msleep(100);
    }
    return {};
}

// One round: a fresh data folder with one note, edit mode, typing, SIGKILL; adds to result.
void typingRound(const QString &merkosPath, TypingResult &result)
{
    QTemporaryDir home;
    const QString data = home.path() + QStringLiteral("/.local/share/MerkflitzerNG/");
    QDir().mkpath(data);
    QDir().mkpath(home.path() + QStringLiteral("/run"));
    QFile::setPermissions(
        home.path() + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile ini(data + QStringLiteral("merki.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return;
    ini.write("[Grundeinstellungen]\r\nTitelabfrage=0\r\nAutostart=0\r\nDoppelterStartInfo=1\r\n\r\n"
              "[Notiz1]\r\nlbNotizTitel_Caption=Tippen\r\n\r\n");
    ini.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/run"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("SESSION_MANAGER"));
    QProcess merkos;
    merkos.setProcessEnvironment(env);
    merkos.setStandardOutputFile(QProcess::nullDevice());
    merkos.setStandardErrorFile(QProcess::nullDevice());
    merkos.start(merkosPath, {});
    ++result.rounds;
    const QString note = merkos.waitForStarted() ? waitForNoteWindow(merkos) : QString();
    if (note.isEmpty()) {
        ++result.failed;
        merkos.kill();
        merkos.waitForFinished(3000);
        return;
    }
    xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), note });
    QThread::msleep(300);
    xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+b") }); // "Bearbeiten"
    QThread::msleep(300);

    // One character at a time, so that the moment each one left is known.
    const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    const qint64 killAt = QRandomGenerator::global()->bounded(1000, 7001);
    QString typed;
    QList<qint64> sentAt;
    QElapsedTimer clock;
    clock.start();
    for (qint64 next = 0; clock.elapsed() < killAt; next += TypingIntervalMs) {
        if (clock.elapsed() < next)
            QThread::msleep(quint64(next - clock.elapsed()));
        const QChar c = alphabet.at(typed.size() % alphabet.size());
        xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"), QString(c) });
        typed += c;
        sentAt.append(clock.elapsed());
    }
    const qint64 killedAt = clock.elapsed();
    ::kill(pid_t(merkos.processId()), SIGKILL);
    merkos.waitForFinished(5000);

    const QString saved = NoteStore(data).plainText(1);
    qsizetype kept = 0;
    while (kept < typed.size() && kept < saved.size() && saved.at(kept) == typed.at(kept))
        ++kept;
    const qint64 lost = typed.size() - kept;
    result.typed += typed.size();
    result.lost += lost;
    if (lost > 0) {
        const qint64 lostMs = killedAt - sentAt.at(kept);
        result.worstLostMs = qMax(result.worstLostMs, lostMs);
        if (lostMs > TypingGoalMs)
            ++result.roundsOverGoal;
    }
}

TypingResult typingRounds(int rounds)
{
    TypingResult result;
    const QString merkos = QCoreApplication::applicationDirPath() + QStringLiteral("/merkos");
    if (!QFile::exists(merkos) || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        std::fprintf(stderr, "typing rounds need %s and xdotool\n", qPrintable(merkos));
        result.failed = rounds;
        return result;
    }
    PrivateDisplay display;
    if (!display.start()) {
        std::fprintf(stderr, "typing rounds need Xvfb\n");
        result.failed = rounds;
        return result;
    }
    for (int round = 0; round < rounds; ++round)
        typingRound(merkos, result);
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList positional = app.arguments().mid(1);
    int typing = 10;
    if (const qsizetype at = positional.indexOf(QStringLiteral("--typing")); at >= 0) {
        typing = positional.value(at + 1).toInt();
        positional.remove(at, qMin<qsizetype>(2, positional.size() - at));
    }
    const int rounds = positional.size() > 0 ? positional.at(0).toInt() : 200;
    QTemporaryDir scratch;
    const QString folder = (positional.size() > 1 ? positional.at(1) : scratch.path()) + QLatin1Char('/');
    QDir().mkpath(folder);

    std::map<int, qint64> written; // note -> last version reported as written
    int lost = 0, damaged = 0, leftovers = 0;
    const QRegularExpression whole(
        QStringLiteral("^\\{\\\\rtf1\\\\ansi note (\\d+) version (\\d+)\\\\par x+\\\\par end\\}$"));

    for (int round = 0; round < rounds; ++round) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return 1;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            writer(folder, qint64(round) * 1000000000 + 1, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        ::usleep(useconds_t(QRandomGenerator::global()->bounded(5000, 60000)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        QByteArray reports;
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            reports.append(buffer, n);
        ::close(pipeFds[0]);
        for (const QByteArray &line : reports.split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2)
                written[parts[0].toInt()] = parts[1].toLongLong();
        }

        IniImage image(folder + QStringLiteral("merki.ini"));
        if (image.load() == IniImage::LoadResult::Unreadable)
            ++damaged;
        NoteStore store(folder);
        for (int n = 1; n <= Notes; ++n) {
            const NoteStore::Body body = store.readBody(n);
            if (body.status == NoteStore::BodyStatus::Missing)
                continue;
            const auto match = whole.match(QString::fromLatin1(body.rtf));
            if (!match.hasMatch() || match.captured(1).toInt() != n)
                ++damaged;
        }
        for (const auto &[number, version] : written) {
            const auto match = whole.match(QString::fromLatin1(store.readBody(number).rtf));
            const bool bodyThere = match.hasMatch() && match.captured(2).toLongLong() >= version;
            const bool recordThere
                = image.value(noteSection(number), QStringLiteral("Version")).toLongLong() >= version;
            if (!bodyThere || !recordThere)
                ++lost;
        }
        const QStringList tmp
            = QDir(folder).entryList({ QStringLiteral("*.tmp-*") }, QDir::Files | QDir::Hidden);
        leftovers += int(tmp.size());
        for (const QString &name : tmp)
            QFile::remove(folder + name);
    }
    std::printf(
        "rounds %d\nlost notes %d\ndamaged files %d\nleft-over files %d\n", rounds, lost, damaged, leftovers);
    if (typing <= 0)
        return lost == 0 && damaged == 0 ? 0 : 1;

    const TypingResult t = typingRounds(typing);
    std::printf("SIGKILL while typing: rounds %d (failed %d)\n"
                "  typed characters %lld, lost %lld\n"
                "  lost typing reaches back at most %lld ms before the kill (goal <= %d ms); rounds over "
                "the goal %d\n",
        t.rounds, t.failed, static_cast<long long>(t.typed), static_cast<long long>(t.lost),
        static_cast<long long>(t.worstLostMs), TypingGoalMs, t.roundsOverGoal);
    return lost == 0 && damaged == 0 && t.failed == 0 && t.roundsOverGoal == 0 ? 0 : 1;
}
