#pragma once

#include <QString>
#include <QStringList>

// The checks of the settings dialog's free-text fields, made before anything is saved, and the
// fixed lists whose items stand for stored values.
namespace SettingsChecks {

struct Number
{
    int value = 0;
    QString error; // the German message when the text is not accepted

    bool ok() const { return error.isEmpty(); }
};

// The body font size of new notes: a whole number of points, 1 … 1638.
Number fontSize(const QString &text);
// The port of the network listener and sender: 1 … 65535.
Number networkPort(const QString &text);

// The font sizes offered in the list; other sizes are typed.
QStringList fontSizeItems();

// The hotkey list: "A" … "Z", then "1" … "9", then "0".
QStringList hotkeyItems();
// The item of a stored hotkey, -1 when it is none of them (a hand-written "F5" or "Umsch+A").
int hotkeyItem(const QString &hotkeyText);

} // namespace SettingsChecks
