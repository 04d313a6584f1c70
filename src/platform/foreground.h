#pragma once

class QWindow;

// Brings a window of the program to the front with the keyboard focus, also while another
// program has it: the window manager is asked as a pager would ask, which its focus-stealing
// prevention lets through.
class Foreground final
{
public:
    // window: a shown window (QWidget::windowHandle()); null is ignored.
    static void bringToFront(QWindow *window);
};
