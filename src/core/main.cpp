#include "core/terminationsignals.h"
#include "core/tstart.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Global hotkeys, window positions and always-on-top need X11; under a Wayland session the
    // program runs through XWayland unless the user chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
        && qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("merkos"));
    QApplication::setApplicationDisplayName(QStringLiteral("Merkflitzer NG"));
    QApplication::setApplicationVersion(TStart::programVersion());
    QApplication::setQuitOnLastWindowClosed(false);

    TStart mainForm;
    TerminationSignals signals;
    QObject::connect(&signals, &TerminationSignals::terminationRequested, &mainForm, &TStart::EndSession);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &mainForm, &TStart::EndSession);
    mainForm.StartUp();
    return app.exec();
}
