#pragma once

#include <QtGlobal>

// The window manager's activation request of the EWMH on X11.
class X11Activation final
{
public:
    // Sends _NET_ACTIVE_WINDOW for the window as a pager does; nothing without an X display.
    static void requestActivation(quintptr window);
};
