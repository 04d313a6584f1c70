/*
 * Writes two window manager properties straight onto a native X window through Qt's connection:
 * WM_CLASS with a chosen instance name, and _MOTIF_WM_HINTS that allow only moving and show only
 * border and title. Each replaces the property and flushes at once; without a connection or window
 * id nothing is sent.
 */
#include "platform/x11/x11windowhints.h"

#include "platform/x11/xcbsupport.h"

#include <QCoreApplication>

namespace {

// The layout and bits of _MOTIF_WM_HINTS as window managers read them.
struct MotifWmHints
{
    quint32 flags = 0;
    quint32 functions = 0;
    quint32 decorations = 0;
    qint32 inputMode = 0;
    quint32 status = 0;
};
constexpr quint32 MwmHintsFunctions = 1u << 0;
constexpr quint32 MwmHintsDecorations = 1u << 1;
constexpr quint32 MwmFuncMove = 1u << 2;
constexpr quint32 MwmDecorBorder = 1u << 1;
constexpr quint32 MwmDecorTitle = 1u << 3;

} // namespace

void X11WindowHints::setInstanceName(quintptr window, const QByteArray &instance)
{
    xcb_connection_t *c = Xcb::connection();
    if (!c || !window)
        return;
    // Qt's class is the application name; the desktop entry is matched against it.
    const QByteArray value = instance + '\0' + QCoreApplication::applicationName().toLocal8Bit() + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
        quint32(value.size()), value.constData());
    xcb_flush(c);
}

void X11WindowHints::setNoBorderIcons(quintptr window)
{
    xcb_connection_t *c = Xcb::connection();
    if (!c || !window)
        return;
    const xcb_atom_t motifHints = Xcb::atom(c, "_MOTIF_WM_HINTS");
    if (motifHints == XCB_ATOM_NONE)
        return;
    MotifWmHints hints;
    hints.flags = MwmHintsFunctions | MwmHintsDecorations;
    hints.functions = MwmFuncMove;
    hints.decorations = MwmDecorBorder | MwmDecorTitle;
    xcb_change_property(
        c, XCB_PROP_MODE_REPLACE, xcb_window_t(window), motifHints, motifHints, 32, 5, &hints);
    xcb_flush(c);
}
