#pragma once

#include "net/networknote.h"
#include "store/networkorigin.h"

#include <QRect>
#include <QString>

#include <optional>

class NoteStore;
struct ScreenInfo;
struct Settings;

// A received note becomes an ordinary note of this user: its record, keys and body file are
// written under a number of our own before any window shows it. The number never comes from
// the peer.
namespace ReceivedNote {

// Writes the note as note number into the store: the record with the received look, title,
// alarm and placement (in view mode, the tool bars as the settings say), the keys Color,
// Sichtbar and Erstelldatum, the alarm item and the body file. The image is not flushed.
// Returns false, and leaves no section and no body file of that number behind, when the body
// could not be written.
// With an origin (a sender not accepted yet) the note keeps its alarm item but switched off,
// and the origin goes into its record for the banner.
bool write(NoteStore &store, int number, const NetworkNote &note, const Settings &settings,
    const QRect &geometry, const ScreenInfo &screen, const std::optional<NetworkOrigin> &origin = {});

// What a note from an address not accepted yet is marked with: the address, the sender name,
// and why its alarm does not ring.
NetworkOrigin originOf(const NetworkNote &note, const QString &address);

// The sender as announcements name it: the name the peer gave and the address it came from.
QString senderWithAddress(const QString &sender, const QString &address);

// The announcement texts: the tray message and the question of the message box.
QString trayTitle();
QString trayText(const QString &sender, const QString &title);
QString boxCaption();
QString boxText(const QString &sender, const QString &title);
// The tray message when all note numbers are taken and the note was dropped.
QString droppedText(const QString &sender, const QString &title);

} // namespace ReceivedNote
