#pragma once

#include <xcb/xcb.h>

// The program's own X connection and atoms, for the X11 pieces of the platform layer.
namespace Xcb {

// Qt's connection to the X server; null off X11.
xcb_connection_t *connection();
// The atom of that name, interned; XCB_ATOM_NONE when the server gives none.
xcb_atom_t atom(xcb_connection_t *connection, const char *name);

} // namespace Xcb
