/*
 * Forces Qt onto xcb only when no platform was chosen by environment or command line, the session
 * is Wayland, and DISPLAY names an X server.
 */
#include "platform/sessionplatform.h"

#include <QByteArray>
#include <QtGlobal>

namespace {

bool platformChosenOnCommandLine(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        // Matches "-platform x" and "--platform=x" alike; the loop starts at 1 to skip the program
        // name.
        if (argument == "-platform" || argument == "--platform" || argument.startsWith("-platform=")
            || argument.startsWith("--platform="))
            return true;
    }
    return false;
}

bool waylandSession()
{
    // Either sign suffices: a non-empty WAYLAND_DISPLAY, or XDG_SESSION_TYPE exactly "wayland".
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
}

} // namespace

bool SessionPlatform::preferXcb(int argc, char **argv)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || platformChosenOnCommandLine(argc, argv))
        return false;
    if (!waylandSession() || qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}
