#pragma once

#include <QString>

class QWidget;

// Hands a file or folder of the program to the desktop's program for it (browser, PDF viewer,
// file manager). Where the desktop has none, the user is told so, with the path, so that the
// file can still be opened by hand: a click that does nothing looks like a broken program.
class DesktopOpen final
{
public:
    enum class What { HelpPage, Guide, Folder };

    // False when the desktop could not open it; the message has been shown then (modal, over
    // parent).
    static bool open(What what, const QString &path, QWidget *parent);
    // The message for a path that could not be opened.
    static QString failureText(What what, const QString &path);
};
