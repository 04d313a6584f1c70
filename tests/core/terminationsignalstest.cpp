#include "core/terminationsignals.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// Tests the turning of termination signals into one request on the event loop.
class TerminationSignalsTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void floodOfSignalsNeverBlocks();
};

void TerminationSignalsTest::floodOfSignalsNeverBlocks()
{
    // Signals arrive while the event loop is busy (saving, a dialog starting): far more of them
    // than the socket to the loop can hold must not hang the handler.
    TerminationSignals signals;
    QSignalSpy requested(&signals, &TerminationSignals::terminationRequested);
    const pid_t child = ::fork();
    if (child == 0) {
        // The child has the same handler and socket; a blocked handler is ended by the alarm.
        ::alarm(20);
        for (int i = 0; i < 200000; ++i)
            ::raise(SIGTERM);
        ::_exit(0);
    }
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the signal handler blocked");

    // What the flood left is one request, read in one go.
    QTRY_COMPARE(requested.size(), 1);
    QTest::qWait(100);
    QCOMPARE(requested.size(), 1);
    ::raise(SIGTERM);
    QTRY_COMPARE(requested.size(), 2);
}

QTEST_GUILESS_MAIN(TerminationSignalsTest)
#include "terminationsignalstest.moc"
