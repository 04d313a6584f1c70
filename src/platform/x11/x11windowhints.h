#pragma once

#include <QByteArray>
#include <QtGlobal>

// The ICCCM WM_CLASS and the Motif window manager hints of a window of the program.
class X11WindowHints final
{
public:
    // Replaces the instance name of WM_CLASS; the class stays the application name, as Qt sets it.
    static void setInstanceName(quintptr window, const QByteArray &instance);
    // _MOTIF_WM_HINTS: functions "move" only, decorations border and title.
    static void setNoBorderIcons(quintptr window);
};
