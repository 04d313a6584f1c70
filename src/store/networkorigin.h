#pragma once

#include <QString>

#include <optional>

class IniImage;

// Where a note received from an address the user has not accepted yet came from. It lives in
// the note's own section ("NotizN"), so it survives a restart and goes to the trash and back
// with the note; the note window shows it as a banner and asks whether to accept the address.
struct NetworkOrigin
{
    QString address; // the peer's IP address as the listener saw it
    QString sender; // the sender name the peer gave (untrusted text)
    QString alarmNotice; // why the received alarm was switched off; empty without one
    // Links open only after a question (http, https and mailto only) until the user accepts
    // the sender or edits the note.
    bool checkLinks = true;
};

namespace NetworkOriginKeys {

// The origin of note number, or nothing for an ordinary note.
std::optional<NetworkOrigin> read(const IniImage &image, int number);
void write(IniImage &image, int number, const NetworkOrigin &origin);
// The question has been answered: the banner goes, and with it the link check.
void clear(IniImage &image, int number);
// Whether links of the note open only after a question, and the end of that once edited.
bool checksLinks(const IniImage &image, int number);
void stopCheckingLinks(IniImage &image, int number);

} // namespace NetworkOriginKeys
