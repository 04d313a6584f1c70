/*
 * True only when Qt's X connection exists and xcb reports an error on it.
 */
#include "platform/x11/x11connection.h"

#include "platform/x11/xcbsupport.h"

namespace X11Connection {

bool broken()
{
    xcb_connection_t *connection = Xcb::connection();
    return connection && xcb_connection_has_error(connection) != 0;
}

} // namespace X11Connection
