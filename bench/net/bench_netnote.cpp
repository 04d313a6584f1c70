// Prints the median time for a note with a 1 MB body (a picture) to go from the send command
// (the program's sender starting to connect) over loopback:
//  - to the listener's queue, in this process: writing the stream, connecting, reading and
//    checking it;
//  - with the path of merkos as argument, to the new note on the screen of a running merkos:
//    the whole road, its 200 ms build timer, writing the note and showing its window included.
//    The budget for that is 300 ms. bench/net/bench_netnote_e2e runs it on a private X server.
#include "net/notelistener.h"
#include "net/notesender.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int Runs = 21;
constexpr int SmallNotes = 200;

// A note whose body is a PNG picture of noise, about 1 MB as the RTF file holds it (hex digits
// in lines of 128, as the text control writes them).
NetworkNote pictureNote()
{
    QImage image(418, 418, QImage::Format_RGB32);
    QRandomGenerator random(1);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate() & 0xFFFFFF);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QByteArray hex = png.toHex();
    NetworkNote note;
    note.sender = QStringLiteral("bench");
    note.title = QStringLiteral("Bild");
    note.rtf
        = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\r\n\\f0\\fs20 {\\pict\\pngblip\\picw418\\pich418\r\n";
    for (qsizetype at = 0; at < hex.size(); at += 128)
        note.rtf.append(hex.mid(at, 128)).append("\r\n");
    note.rtf.append("}\\par\r\n}\r\n");
    return note;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool sendOnce(NoteSender &sender, quint16 port, const NetworkNote &note)
{
    QEventLoop loop;
    bool sent = false;
    auto finished = QObject::connect(&sender, &NoteSender::finished, [&](NoteSender::Outcome outcome) {
        sent = outcome == NoteSender::Outcome::Sent;
        loop.quit();
    });
    sender.send(QStringLiteral("127.0.0.1"), port, note);
    loop.exec();
    QObject::disconnect(finished);
    return sent;
}

int queueRoad(const NetworkNote &note)
{
    NoteListener listener;
    if (!listener.listen(0)) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(listener.errorString()));
        return 1;
    }
    NoteSender sender;
    std::vector<double> times;
    std::vector<double> sendTimes;
    for (int run = 0; run < Runs; ++run) {
        QEventLoop loop;
        QElapsedTimer clock;
        double queuedAt = -1;
        double sentAt = -1;
        const auto stopWhenDone = [&] {
            if (queuedAt >= 0 && sentAt >= 0)
                loop.quit();
        };
        auto queued = QObject::connect(&listener, &NoteListener::noteQueued, [&] {
            queuedAt = clock.nsecsElapsed() / 1e6;
            listener.takeNote();
            stopWhenDone();
        });
        auto finished = QObject::connect(&sender, &NoteSender::finished, [&](NoteSender::Outcome outcome) {
            if (outcome != NoteSender::Outcome::Sent) {
                std::fprintf(stderr, "send failed\n");
                std::exit(1);
            }
            sentAt = clock.nsecsElapsed() / 1e6;
            stopWhenDone();
        });
        clock.start();
        sender.send(QStringLiteral("127.0.0.1"), listener.port(), note);
        loop.exec();
        QObject::disconnect(queued);
        QObject::disconnect(finished);
        times.push_back(queuedAt);
        sendTimes.push_back(sentAt);
    }
    std::sort(times.begin(), times.end());
    std::sort(sendTimes.begin(), sendTimes.end());
    std::printf("network note, 1 MB body, loopback: queued at the listener %.1f ms median, "
                "sender done %.1f ms median (%zu runs)\n",
        times[times.size() / 2], sendTimes[sendTimes.size() / 2], times.size());
    return 0;
}

// Waits for a line of merkos's report that begins with the prefix; what follows it, or empty.
QByteArray awaitReport(QProcess &merkos, QByteArray &pending, const QByteArray &prefix, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line.startsWith(prefix))
                return line.mid(prefix.size());
        }
        if (clock.elapsed() > timeoutMs || merkos.state() == QProcess::NotRunning)
            return {};
        merkos.waitForReadyRead(50);
        pending += merkos.readAllStandardError();
    }
}

int wholeRoad(const NetworkNote &note, const QString &merkosPath, quint16 port)
{
    QProcess merkos;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MERKOS_BENCH_REPORT"), QStringLiteral("1"));
    env.insert(QStringLiteral("MERKOS_STARTUP_REPORT"), QStringLiteral("1"));
    merkos.setProcessEnvironment(env);
    merkos.start(merkosPath, {});
    QByteArray pending;
    if (awaitReport(merkos, pending, "startup-report", 30000).isNull()) {
        std::fprintf(stderr, "merkos did not start\n");
        return 1;
    }
    NoteSender sender;
    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        const qint64 startNs = steadyNs();
        if (!sendOnce(sender, port, note)) {
            std::fprintf(stderr, "send failed\n");
            return 1;
        }
        const QByteArray shown = awaitReport(merkos, pending, "netnote-report shown-ns=", 10000);
        if (shown.isNull()) {
            std::fprintf(stderr, "no note shown within 10 s\n");
            return 1;
        }
        times.push_back((shown.trimmed().toLongLong() - startNs) / 1e6);
    }
    std::printf("network note, 1 MB body (a picture), loopback: send command to the new note on the "
                "receiver's screen %.1f ms median (min %.1f, max %.1f; %zu runs; budget 500 ms)\n",
        median(times), *std::min_element(times.begin(), times.end()),
        *std::max_element(times.begin(), times.end()), times.size());
    std::fflush(stdout);

    // Small notes back to back from an accepted sender: every one is built and shown.
    NetworkNote small;
    small.sender = QStringLiteral("bench");
    small.title = QStringLiteral("klein");
    small.alarmLabel = QStringLiteral("Alarmzeitanzeige");
    small.rtf = "{\\rtf1\\ansi Eine kleine Notiz\\par\r\n}\r\n";
    const qint64 burstStartNs = steadyNs();
    for (int i = 0; i < SmallNotes; ++i) {
        if (!sendOnce(sender, port, small)) {
            std::fprintf(stderr, "send failed\n");
            return 1;
        }
    }
    qint64 lastShownNs = 0;
    for (int i = 0; i < SmallNotes; ++i) {
        const QByteArray shown = awaitReport(merkos, pending, "netnote-report shown-ns=", 30000);
        if (shown.isNull()) {
            std::fprintf(stderr, "%d of %d small notes shown within 30 s\n", i, SmallNotes);
            return 1;
        }
        lastShownNs = shown.trimmed().toLongLong();
    }
    merkos.terminate();
    merkos.waitForFinished(10000);
    const double seconds = (lastShownNs - burstStartNs) / 1e9;
    std::printf("small network notes from an accepted sender, loopback: %d sent back to back, all shown "
                "after %.2f s: %.1f notes per second (goal: at least 20)\n",
        SmallNotes, seconds, SmallNotes / seconds);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const NetworkNote note = pictureNote();
    std::printf("note body: %lld bytes\n", static_cast<long long>(note.rtf.size()));
    if (argc < 2)
        return queueRoad(note);
    const quint16 port = argc > 2 ? quint16(QByteArray(argv[2]).toUInt()) : 5000;
    return wholeRoad(note, QString::fromLocal8Bit(argv[1]), port);
}
