#pragma once

#include <functional>

// The last chance for what only the windows hold when the connection to the display breaks (the
// X server ended, a session was killed, XWayland went away). Qt then ends the program with
// exit(1) right after a warning, and no event or timer runs any more. The armed callback runs
// once, on the user-interface thread: at that warning when the connection has failed, or else
// when the process ends through exit() while it is armed. It must not touch the display.
class DisplayLoss final
{
public:
    // One callback at a time; disarm() before anything it uses goes.
    static void arm(std::function<void()> lastChance);
    static void disarm();
    // Qt's connection to the display has failed; always false off X11.
    static bool connectionBroken();
};
