/*
 * Asks the window manager to activate a window by sending an EWMH _NET_ACTIVE_WINDOW client
 * message to the root window over Qt's xcb connection; without a connection or the atom it sends
 * nothing.
 */
#include "platform/x11/x11activation.h"

#include "platform/x11/xcbsupport.h"

#include <cstring>

namespace {

constexpr quint32 SourcePager = 2;

} // namespace

void X11Activation::requestActivation(quintptr window)
{
    xcb_connection_t *connection = Xcb::connection();
    if (!connection)
        return;
    const xcb_atom_t activeWindow = Xcb::atom(connection, "_NET_ACTIVE_WINDOW");
    if (activeWindow == XCB_ATOM_NONE)
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;

    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window);
    event.type = activeWindow;
    // The request claims to come from a pager and carries no timestamp.
    event.data.data32[0] = SourcePager;
    event.data.data32[1] = XCB_CURRENT_TIME;
    // The substructure masks let the window manager, which selects them on the root, receive the
    // message.
    xcb_send_event(connection, 0, root,
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}
