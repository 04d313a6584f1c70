#include "platform/displayloss.h"

#include "platform/x11/x11connection.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdlib>
#include <utility>

namespace {

std::function<void()> armed;
QtMessageHandler previousHandler = nullptr;
bool installed = false;

bool onUserInterfaceThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void runLastChance()
{
    // Taken out first: whatever it writes may warn, and that must not start it again.
    if (armed && onUserInterfaceThread())
        std::exchange(armed, nullptr)();
}

// Qt warns once it finds the connection broken and calls exit() right after.
void watchMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (previousHandler)
        previousHandler(type, context, message);
    if (armed && onUserInterfaceThread() && DisplayLoss::connectionBroken())
        runLastChance();
}

} // namespace

void DisplayLoss::arm(std::function<void()> lastChance)
{
    armed = std::move(lastChance);
    if (installed)
        return;
    installed = true;
    previousHandler = qInstallMessageHandler(watchMessages);
    // Where the warning does not come through (logging rules that silence it), the exit does.
    std::atexit(runLastChance);
}

void DisplayLoss::disarm()
{
    armed = nullptr;
}

bool DisplayLoss::connectionBroken()
{
    return X11Connection::broken();
}
