// Prints the median time for a note with a 1 MB body (a picture) to go from send() to the
// listener's queue over loopback: writing the stream, connecting, reading and checking it.
// The note window's build step (its 200 ms timer and the window) comes on top; the whole road
// has a budget of 300 ms.
#include "net/notelistener.h"
#include "net/notesender.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    NoteListener listener;
    if (!listener.listen(0)) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(listener.errorString()));
        return 1;
    }
    NetworkNote note;
    note.sender = QStringLiteral("bench");
    note.title = QStringLiteral("Bild");
    QByteArray hex;
    for (int i = 0; i < (1 << 20) / 2; ++i)
        hex.append("0123456789abcdef"[i % 16]).append("fedcba9876543210"[i % 16]);
    for (qsizetype at = 0; at < hex.size(); at += 128) // the control writes pictures in lines of 128
        note.rtf.append(hex.mid(at, 128)).append("\r\n");
    note.rtf.prepend("{\\rtf1{\\pict\\pngblip\r\n").append("}}\r\n");

    NoteSender sender;
    std::vector<double> times;
    std::vector<double> sendTimes;
    for (int run = 0; run < 21; ++run) {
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
