/*
 * Forwards window hints to the X11 code by native window id, doing nothing for a null window or
 * when Qt runs on any platform other than xcb.
 */
#include "platform/windowhints.h"

#include "platform/x11/x11windowhints.h"

#include <QGuiApplication>
#include <QWindow>

namespace {

bool onX11(const QWindow *window)
{
    return window && QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

void WindowHints::setInstanceName(QWindow *window, const QByteArray &instance)
{
    if (onX11(window))
        X11WindowHints::setInstanceName(window->winId(), instance);
}

void WindowHints::setNoBorderIcons(QWindow *window)
{
    if (onX11(window))
        X11WindowHints::setNoBorderIcons(window->winId());
}
