#pragma once

#include <QByteArray>

class QWindow;

// What a window tells the window manager beyond Qt's window flags: the name window lists and
// tools find it by, and a frame with a caption but without buttons. Nothing happens off X11.
class WindowHints final
{
public:
    // Sets the instance part of the window's WM_CLASS and keeps its class, so that the windows
    // of one kind can be told apart while the program's desktop entry still matches them. Window
    // managers read it when the window is mapped: call it before showing (from showEvent).
    static void setInstanceName(QWindow *window, const QByteArray &instance);
    // A frame with border and caption but without any buttons or window menu; the window can be
    // moved, not resized, minimised, maximised or closed by the window manager. Qt rewrites these
    // hints when its window flags change: call it before every showing (from showEvent).
    static void setNoBorderIcons(QWindow *window);
};
