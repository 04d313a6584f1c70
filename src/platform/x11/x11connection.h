#pragma once

// The state of Qt's own connection to the X server.
namespace X11Connection {

// The connection has failed (the server went away); false without an X connection.
bool broken();

} // namespace X11Connection
