#include "core/benchmarkhooks.h"
#include "core/terminationsignals.h"
#include "core/tstart.h"
#include "lang/qttranslation.h"
#include "platform/instancecommand.h"
#include "platform/programfiles.h"
#include "platform/sessionplatform.h"
#include "platform/singleinstance.h"

#include <QApplication>
#include <QProcess>

#include <cstdio>

namespace {

// Help, version and a wrong command line are answered without a display and without
// touching anything; true when the program ends here with exitCode.
bool answeredAtOnce(const CommandLine &commandLine, int &exitCode)
{
    switch (commandLine.action) {
    case CommandLine::Action::Run:
        return false;
    case CommandLine::Action::Help:
        std::fputs(CommandLine::helpText().toLocal8Bit().constData(), stdout);
        exitCode = 0;
        return true;
    case CommandLine::Action::Version:
        std::printf("merkos %s\n", qPrintable(TStart::programVersion()));
        exitCode = 0;
        return true;
    case CommandLine::Action::Usage:
        std::fputs(CommandLine::usageText(commandLine.error).toLocal8Bit().constData(), stderr);
        exitCode = 2;
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    int exitCode = 0;
    {
        QStringList arguments;
        for (int i = 1; i < argc; ++i)
            arguments.append(QString::fromLocal8Bit(argv[i]));
        if (answeredAtOnce(CommandLine::parse(arguments, true), exitCode))
            return exitCode;
    }
    SessionPlatform::preferXcb(argc, argv);

    QApplication app(argc, argv);
    // What Qt did not take as its own is no option of this program either.
    const CommandLine commandLine = CommandLine::parse(QApplication::arguments().mid(1));
    if (answeredAtOnce(commandLine, exitCode))
        return exitCode;
    QApplication::setApplicationName(QStringLiteral("merkos"));
    // No display name: Qt would append it to every window caption, and each window has its own.
    QApplication::setApplicationVersion(TStart::programVersion());
    QApplication::setQuitOnLastWindowClosed(false);
    ProgramFiles::logFolders();
    installQtGermanTranslation(app);
    useGermanFormats();

    bool restart = false;
    {
        // A second start hands its command to the running program and ends before it touches
        // any file.
        SingleInstance instance;
        if (instance.start(commandLine.command) == SingleInstance::Role::Second) {
            // A plain second start ends with 0 as it always did; a command that the running
            // program did not take (it was ending, or it is an older version) ends with 1.
            return commandLine.command == InstanceCommand::Start || instance.handedOver() ? 0 : 1;
        }

        TStart mainForm;
        QObject::connect(&instance, &SingleInstance::commandReceived, &mainForm, &TStart::runCommand);
        TerminationSignals signals;
        QObject::connect(&signals, &TerminationSignals::terminationRequested, &mainForm, &TStart::endSession);
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &mainForm, &TStart::endSession);
        installBenchmarkHooks(mainForm);
        mainForm.startUp();
        // Started by a command while no instance ran: it runs once the notes are there.
        if (commandLine.command != InstanceCommand::Start)
            mainForm.runCommand(commandLine.command);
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
