/*
 * Brings a visible window forward by unminimizing, raising and activating it through Qt. On xcb it
 * also asks the window manager directly.
 */
#include "platform/foreground.h"

#include "platform/x11/x11activation.h"

#include <QGuiApplication>
#include <QWindow>

void Foreground::bringToFront(QWindow *window)
{
    if (!window || !window->isVisible())
        return;
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->raise();
    window->requestActivate();
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        X11Activation::requestActivation(window->winId());
}
