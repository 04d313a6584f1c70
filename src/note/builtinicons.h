#pragma once

#include <QIcon>
#include <QString>

// Small drawings for the icons of the note window, for desktops whose icon theme lacks a name:
// a tool-bar button without an icon would show its clipped hint instead. Every name gets a
// drawing; a name without one of its own gets a plain square, never a null icon.
QIcon builtInIcon(const QString &name);
