#pragma once

#include <QString>
#include <QVector>

class IniImage;

// The recipient address book in merki.ini: the count under "Netzwerkempfaenger" in
// Grundeinstellungen (read in any spelling of its case), and entry i as key i of
// NetzwerkEmpfaengerNamen and of NetzwerkEmpfaengerAdressen. Names need not be unique and
// nothing is validated; an address is kept as typed. Writes go to the image only; the caller
// flushes.
struct Recipient
{
    QString name;
    QString address;
    bool operator==(const Recipient &other) const { return name == other.name && address == other.address; }
};

// A count beyond this is taken as damage, not as an address book.
inline constexpr int MaxRecipients = 10'000;

// The book as the send command reads it: entries 0 … count − 1, empty ones included.
QVector<Recipient> readRecipients(const IniImage &image);
// The book as the address-book dialog shows it: entries 0 … count (one index more than the
// count), those without a name left out; a negative count gives an empty table.
QVector<Recipient> readRecipientTable(const IniImage &image);

// Erases both sections and writes the entries as they are, then the count.
void writeRecipients(IniImage &image, const QVector<Recipient> &entries);
// What the address-book dialog saves: its rows as they are, and a table without entries as
// the one empty row it shows (entry 0 with empty name and address, count 1).
void writeRecipientTable(IniImage &image, const QVector<Recipient> &rows);

// What the send command makes of the text the user entered: the address of the first entry of
// that name (ignoring case), else the text itself, and whether to offer to save it (neither a
// name nor an address of the book, ignoring case, and not empty).
struct RecipientChoice
{
    QString address;
    bool offerToSave = false;
};
RecipientChoice chooseRecipient(const QVector<Recipient> &book, const QString &entered);
