#pragma once

// Chooses Qt's windowing platform before the application object is created. Under Wayland
// the program runs through XWayland, where the global hotkey, window positions and
// always-on-top work as they do on X11.
class SessionPlatform final
{
public:
    // Sets QT_QPA_PLATFORM to "xcb" in a Wayland session that offers an X display, unless
    // the user chose a platform (QT_QPA_PLATFORM or "-platform"). True when it did.
    static bool preferXcb(int argc, char **argv);
};
