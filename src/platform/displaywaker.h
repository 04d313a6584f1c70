#pragma once

// Wakes the display from the screen saver or power saving, as far as the desktop allows.
class DisplayWaker final
{
public:
    // Asks the session's screen saver service to treat this as user activity. Best effort:
    // without a session bus or such a service nothing happens.
    static void wake();
};
