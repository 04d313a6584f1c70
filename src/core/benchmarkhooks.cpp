#include "core/benchmarkhooks.h"

#include "core/tstart.h"
#include "note/tnotiz.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QWindow>

#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

// Resident memory of this process in KB, from the kernel's status file.
qint64 residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

#ifdef MERKOS_CRASH_TEST_HOOK
// A crash on purpose, for the test that reads the crash report. Only test builds know it.
void crashOnPurpose(const QByteArray &kind)
{
    if (kind == "segv") {
        volatile int *volatile nowhere = nullptr;
        *nowhere = 1;
    } else if (kind == "abort") {
        std::abort();
    } else if (kind == "exception") {
        throw std::runtime_error("Absturztest");
    } else if (kind == "fpe") {
        volatile int zero = 0;
        volatile int seven = 7; // not 1: the compiler turns 1 / x into a comparison
        volatile int quotient = seven / zero;
        Q_UNUSED(quotient);
    } else if (kind == "bus") {
        std::raise(SIGBUS);
    }
}
#endif

} // namespace

void installBenchmarkHooks(TStart &mainForm)
{
#ifdef MERKOS_CRASH_TEST_HOOK
    const QByteArray crash = qgetenv("MERKOS_TEST_CRASH_ON_PURPOSE");
    if (!crash.isEmpty()) {
        QObject::connect(&mainForm, &TStart::notesLoaded, &mainForm,
            [crash] { QTimer::singleShot(100, [crash] { crashOnPurpose(crash); }); });
    }
#endif
    if (qEnvironmentVariableIsSet("MERKOS_STARTUP_REPORT")) {
        QObject::connect(&mainForm, &TStart::notesLoaded, &mainForm, [&mainForm] {
            // The moment the last note window has been shown.
            QCoreApplication::processEvents();
            std::fprintf(stderr, "startup-report notes=%d rss-kb=%lld\n", int(mainForm.noteWindows().size()),
                static_cast<long long>(residentKilobytes()));
            std::fflush(stderr);
        });
    }
    if (qEnvironmentVariableIsSet("MERKOS_BENCH_REPORT")) {
        QObject::connect(
            &mainForm, &TStart::noteShown, &mainForm, [](TNotiz *note, const QElapsedTimer &sinceHotkey) {
                // Until the note is on the screen, without the time the benchmark's own tools take.
                QDeadlineTimer deadline(1000);
                while (!note->windowHandle()->isExposed() && !deadline.hasExpired())
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                std::fprintf(stderr, "hotkey-report ms=%.1f\n", sinceHotkey.nsecsElapsed() / 1e6);
                std::fflush(stderr);
            });
    }
}
