#include "core/benchmarkhooks.h"

#include "core/tstart.h"
#include "note/tnotiz.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <utility>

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

// Runs report once the window is on the screen, at the latest a second from now. It waits in the
// event loop: the hooks are called from inside commands, which never run pending events.
class ExposeWatch final : public QObject
{
public:
    ExposeWatch(QWindow *window, std::function<void()> report)
        : QObject(window)
        , m_report(std::move(report))
    {
        window->installEventFilter(this);
        QTimer::singleShot(1000, this, [this] { finish(); });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed())
            finish();
        return false;
    }

private:
    void finish()
    {
        if (!m_report)
            return;
        std::exchange(m_report, nullptr)();
        deleteLater();
    }

    std::function<void()> m_report;
};

void whenExposed(TNotiz *note, std::function<void()> report)
{
    QWindow *window = note->windowHandle();
    if (!window || window->isExposed())
        report();
    else
        new ExposeWatch(window, std::move(report));
}

#ifdef MERKOS_CRASH_TEST_HOOK
// A crash on purpose, for the test that reads the crash report. Only test builds know it. The
// faults are meant: a sanitizer build lets them through to the crash handler.
__attribute__((no_sanitize("address", "undefined"))) void crashOnPurpose(const QByteArray &kind)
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
                whenExposed(note, [sinceHotkey] {
                    std::fprintf(stderr, "hotkey-report ms=%.1f\n", sinceHotkey.nsecsElapsed() / 1e6);
                    std::fflush(stderr);
                });
            });
        QObject::connect(&mainForm, &TStart::networkNoteShown, &mainForm, [](TNotiz *note) {
            whenExposed(note, [] {
                // On the steady clock, which every process of this machine shares: the benchmark
                // subtracts the moment it began to send.
                const auto now = std::chrono::steady_clock::now().time_since_epoch();
                std::fprintf(stderr, "netnote-report shown-ns=%lld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
                std::fflush(stderr);
            });
        });
    }
}
