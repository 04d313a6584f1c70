#include "core/benchmarkhooks.h"
#include "core/terminationsignals.h"
#include "core/tstart.h"
#include "platform/sessionplatform.h"
#include "platform/singleinstance.h"

#include <QApplication>
#include <QProcess>

int main(int argc, char *argv[])
{
    SessionPlatform::preferXcb(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("merkos"));
    QApplication::setApplicationDisplayName(QStringLiteral("Merkflitzer NG"));
    QApplication::setApplicationVersion(TStart::programVersion());
    QApplication::setQuitOnLastWindowClosed(false);

    bool restart = false;
    int exitCode = 0;
    {
        // A second start hands its command line to the running program and ends before it
        // touches any file.
        SingleInstance instance;
        if (instance.start(QApplication::arguments()) == SingleInstance::Role::Second)
            return 0;

        TStart mainForm;
        QObject::connect(
            &instance, &SingleInstance::secondInstanceStarted, &mainForm, &TStart::ZweiteInstanzEntdeckt);
        TerminationSignals signals;
        QObject::connect(&signals, &TerminationSignals::terminationRequested, &mainForm, &TStart::endSession);
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &mainForm, &TStart::endSession);
        installBenchmarkHooks(mainForm);
        mainForm.startUp();
        // Ended already while starting (a logout, a signal, the exit command of a note): the
        // message loop would never be told to stop.
        if (!mainForm.exiting())
            exitCode = app.exec();
        restart = mainForm.restartWanted();
    }
    // The main form and the single-instance lock are gone: the new process finds the program
    // not running and takes its place.
    if (restart)
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
    return exitCode;
}
