// Kills a process that writes notes through the note store with SIGKILL at random moments
// and checks after every kill that nothing it had reported as written is lost or damaged.
//
//   bench_torture [rounds] [folder]
//
// The writer saves random notes (body, then record and flush) and reports each one that was
// written completely over a pipe. After each kill: a note reported as written must have its
// record and a body of that version or a later one; every body and merki.ini must be whole;
// left-over temporary files are counted (and removed, as the start-up would move them away).
// Prints rounds, lost notes, damaged files and left-over files.

#include "store/notestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 200;
    QTemporaryDir scratch;
    const QString folder = (argc > 2 ? QString::fromLocal8Bit(argv[2]) : scratch.path()) + QLatin1Char('/');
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
    return lost == 0 && damaged == 0 ? 0 : 1;
}
