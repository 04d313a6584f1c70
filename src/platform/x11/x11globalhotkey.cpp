/*
 * Implements a system-wide hotkey on X11 by grabbing one key and its modifiers on the root window
 * and watching Qt's native xcb events for the matching press. setShortcut maps the sequence's
 * first combination to a keysym and keycode. grab then places one passive grab per Caps Lock and
 * Num Lock state, under a guard that turns BadAccess or BadValue into failure. m_keycode and
 * m_modifiers record the live grab; zero means none, and then ungrab and the filter do nothing. A
 * matching press emits activated later through the event queue.
 */
#include "platform/x11/x11globalhotkey.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace {

// Grabs are made for every state of these locks, so the hotkey works whatever they are.
constexpr unsigned NumLockMask = Mod2Mask;
// Four grabs per shortcut: with no lock held, with Caps Lock, with Num Lock, or with both, since X
// compares the full modifier state.
constexpr unsigned LockVariants[] = { 0, LockMask, NumLockMask, LockMask | NumLockMask };
// Only these bits are compared on a press, so lock and other modifier bits in the state never
// block a match.
constexpr unsigned RelevantModifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

// Set by recordError; a static because an Xlib error handler receives no user data.
bool s_errorSeen = false;

int recordError(Display *, XErrorEvent *event)
{
    // BadAccess: another client holds the same grab.
    if (event->error_code == BadAccess || event->error_code == BadValue)
        s_errorSeen = true;
    return 0;
}

// Routes X errors of the requests made while it lives to a flag instead of Qt's handler.
class XErrorGuard final
{
public:
    explicit XErrorGuard(Display *display)
        : m_display(display)
    {
        // Syncing first delivers errors of earlier requests, so they are not charged to this
        // guard.
        XSync(m_display, False);
        s_errorSeen = false;
        m_previous = XSetErrorHandler(&recordError);
    }
    ~XErrorGuard()
    {
        // Syncing before restoring the handler makes late errors of guarded requests land here,
        // not in the previous handler.
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    XErrorGuard(const XErrorGuard &) = delete;
    XErrorGuard &operator=(const XErrorGuard &) = delete;

    bool failed()
    {
        // XGrabKey is asynchronous; its errors have arrived only after a sync.
        XSync(m_display, False);
        return s_errorSeen;
    }

private:
    Display *m_display;
    XErrorHandler m_previous;
};

KeySym keysymFor(int qtKey)
{
    // F1 to F35 run consecutively in both Qt and X: Qt::Key_F5 gives XK_F1 + 4, which is XK_F5.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35)
        return XK_F1 + (qtKey - Qt::Key_F1);
    // Qt's codes of the Latin-1 keys are their keysyms.
    if (qtKey >= 0x20 && qtKey <= 0xff)
        return KeySym(qtKey);
    switch (qtKey) {
    case Qt::Key_Escape:
        return XK_Escape;
    case Qt::Key_Tab:
        return XK_Tab;
    case Qt::Key_Backspace:
        return XK_BackSpace;
    case Qt::Key_Return:
        return XK_Return;
    case Qt::Key_Enter:
        return XK_KP_Enter;
    case Qt::Key_Insert:
        return XK_Insert;
    case Qt::Key_Delete:
        return XK_Delete;
    case Qt::Key_Pause:
        return XK_Pause;
    case Qt::Key_Print:
        return XK_Print;
    case Qt::Key_Home:
        return XK_Home;
    case Qt::Key_End:
        return XK_End;
    case Qt::Key_Left:
        return XK_Left;
    case Qt::Key_Up:
        return XK_Up;
    case Qt::Key_Right:
        return XK_Right;
    case Qt::Key_Down:
        return XK_Down;
    case Qt::Key_PageUp:
        return XK_Page_Up;
    case Qt::Key_PageDown:
        return XK_Page_Down;
    default:
        return NoSymbol;
    }
}

unsigned x11Modifiers(Qt::KeyboardModifiers modifiers)
{
    unsigned mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= ShiftMask;
    if (modifiers & Qt::ControlModifier)
        mask |= ControlMask;
    if (modifiers & Qt::AltModifier)
        mask |= Mod1Mask;
    if (modifiers & Qt::MetaModifier)
        mask |= Mod4Mask;
    return mask;
}

} // namespace

std::unique_ptr<X11GlobalHotkey> X11GlobalHotkey::create(QObject *parent)
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    if (!display)
        return nullptr;
    return std::unique_ptr<X11GlobalHotkey>(new X11GlobalHotkey(display, parent));
}

X11GlobalHotkey::X11GlobalHotkey(void *display, QObject *parent)
    : GlobalHotkey(parent)
    , m_display(display)
{
    qApp->installNativeEventFilter(this);
}

X11GlobalHotkey::~X11GlobalHotkey()
{
    qApp->removeNativeEventFilter(this);
    ungrab();
}

bool X11GlobalHotkey::setShortcut(const QKeySequence &shortcut)
{
    // The old grab goes first, so a failed change leaves no hotkey at all rather than the previous
    // one.
    ungrab();
    m_shortcut = {};
    if (shortcut.isEmpty())
        return true;
    // Only the first combination of a multi-key sequence is grabbed, though m_shortcut keeps the
    // whole sequence.
    const QKeyCombination combination = shortcut[0];
    const KeySym keysym = keysymFor(combination.key());
    if (keysym == NoSymbol)
        return false;
    // Zero means no key of the current keyboard map produces this symbol.
    const unsigned keycode = XKeysymToKeycode(static_cast<Display *>(m_display), keysym);
    if (keycode == 0 || !grab(keycode, x11Modifiers(combination.keyboardModifiers())))
        return false;
    m_shortcut = shortcut;
    return true;
}

bool X11GlobalHotkey::grab(unsigned keycode, unsigned modifiers)
{
    auto *display = static_cast<Display *>(m_display);
    const Window root = DefaultRootWindow(display);
    XErrorGuard guard(display);
    for (const unsigned locks : LockVariants)
        XGrabKey(display, int(keycode), modifiers | locks, root, True, GrabModeAsync, GrabModeAsync);
    // Recorded before the error check so that ungrab below releases every variant, whichever ones
    // succeeded.
    m_keycode = keycode;
    m_modifiers = modifiers;
    if (!guard.failed())
        return true;
    ungrab();
    return false;
}

void X11GlobalHotkey::ungrab()
{
    if (m_keycode == 0)
        return;
    auto *display = static_cast<Display *>(m_display);
    const Window root = DefaultRootWindow(display);
    XErrorGuard guard(display);
    // Releasing a grab that failed is harmless; ungrabbing never touches other clients' grabs.
    for (const unsigned locks : LockVariants)
        XUngrabKey(display, int(m_keycode), m_modifiers | locks, root);
    m_keycode = 0;
    m_modifiers = 0;
}

bool X11GlobalHotkey::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    // Qt on xcb passes each X event under this type name; anything else is left to Qt.
    if (m_keycode == 0 || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events sent by another client; masking it accepts such key presses too.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    const auto *press = static_cast<const xcb_key_press_event_t *>(message);
    if (press->detail != m_keycode || (press->state & RelevantModifiers) != m_modifiers)
        return false;
    // Queued: a receiver may open a modal window, which must not run inside this filter.
    QMetaObject::invokeMethod(this, &GlobalHotkey::activated, Qt::QueuedConnection);
    return true;
}
