#pragma once

#include "platform/globalhotkey.h"

#include <QAbstractNativeEventFilter>

#include <memory>

// The global hotkey on X11: a key grab on the root window, seen through Qt's xcb events.
class X11GlobalHotkey final : public GlobalHotkey, public QAbstractNativeEventFilter
{
public:
    // Null when the application has no X11 display.
    static std::unique_ptr<X11GlobalHotkey> create(QObject *parent);
    ~X11GlobalHotkey() override;

    bool setShortcut(const QKeySequence &shortcut) override;
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    X11GlobalHotkey(void *display, QObject *parent);
    bool grab(unsigned keycode, unsigned modifiers);
    void ungrab();

    void *m_display; // Display*, kept opaque so that X11 headers stay in the .cpp
    unsigned m_keycode = 0; // 0: nothing grabbed
    unsigned m_modifiers = 0;
};
