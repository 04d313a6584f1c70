#pragma once

#include "store/noterecord.h"

#include <QKeySequence>
#include <QString>
#include <QStringList>
#include <QVector>

class IniImage;

// The largest font size in points that the text engine draws; the size of a new note's body
// and the entries of the font size list stay within 1 … this.
constexpr int MaxFontSize = 1638;

// The settings in memory: section "Grundeinstellungen" of merki.ini and the small global
// sections beside it, read once at start-up.
struct Settings
{
    QString hotkeyText = QStringLiteral("K");
    QKeySequence hotkey; // Ctrl+Alt+<hotkeyText>; empty when it names no key
    bool transparenz = false;
    quint16 animation = 400;
    int onlineInfo = 0;
    bool titelAusdrucken = true;
    quint16 standardNotizBreite = 400;
    quint16 standardNotizHoehe = 400;
    bool mouseSensitive = true;
    ColorRef notizfarbe = 65535;
    ColorRef titelfarbe = 33023;
    ColorRef titelfarbe2 = 65535;
    ColorRef titelschrift = 0;
    QString stSchriftname = QStringLiteral("Arial");
    int stSchriftgroesse = 10;
    ColorRef stSchriftfarbe = 0;
    QString stdTitelSchriftart = QStringLiteral("Arial");
    QString titelFuerNeueNotiz = QStringLiteral("Neue Notiz");
    bool standardbuttons = true;
    bool bearbeitenbuttons = true;
    bool editDoppelklick = true;
    int farbverlauf = 3;
    QString netzwerkport = QStringLiteral("5000");
    bool titelLeistenButtonsAnzeigen = true;
    QString netzwerkbenutzername;
    bool netzwerkNotizTray = true;
    // Which network notes are received: 0 "an", 1 "nur von bekannten Absendern", 2 "aus".
    int netzwerknotizenEmpfangen = 0;
    // The addresses whose notes the user accepted, and those whose notes go unread, each as
    // addresses separated by blanks (see addressList()).
    QString netzwerkAngenommen;
    QString netzwerkAbgelehnt;
    int druckLinks = 20, druckRechts = 20, druckOben = 20, druckUnten = 20;
    quint8 klickAufNotiz = 0;
    quint8 doppelKlickAufNotiz = 0;
    bool autoUpdate = true;
    bool autostart = true;
    QString alarmsound; // empty when the file does not exist
    bool showHints = true;
    bool titelabfrage = true;
    int notizen = 20;
    bool fixGhosting = false;
    // Not read at start-up: the exit command and the delete command read them from the image.
    bool confirmExit = true;
    bool confirmDelete = true;

    // Title gradient of new notes, from Farbverlauf.
    bool gradientOn = true;
    GradientStyle gradientStyle = GradientStyle::CornerBottomRight;
};

struct SettingsEnvironment
{
    QString programFolder; // ending with "/"
    QString userName; // the logon name, default of Netzwerkbenutzername
    // The installation's data folder ("/usr/share/merkos/"), ending with "/": its alarm.wav is
    // the default sound when the program folder has none (a package keeps it there).
    QString installedDataFolder;
};

// Reads every start-up key of Grundeinstellungen (and Druckbereich) in order, with defaults.
// A missing key, a value that is no number, and a number outside the range of its setting
// (0 … 65535 for Animation and the default note size, 0 … 255 for the tray click actions,
// 1 … 1638 for the body font size) give the default.
// file: the direct view of merki.ini on disk (profile rules: enclosing quotes dropped);
// image: the in-memory image, for the keys read from it.
Settings ReadSettings(const IniImage &file, const IniImage &image, const SettingsEnvironment &env);

// Reads again from the image the keys that commands write straight into it (the exit
// question's "nicht mehr fragen" writes ConfirmExit), so that a dialog shows what they wrote.
void refreshFromImage(const IniImage &image, Settings &settings);

// Writes the keys that the settings dialog owns into the image, in the order and spelling in
// which it writes them: flags "1"/"0", numbers and colours as signed decimals, the two font
// names in double quotes. The print area and the keys that other commands write stay as they are.
void WriteSettings(IniImage &image, const Settings &settings);
// Writes the two address lists of network senders (accepted, refused): they change when the
// user answers a received note, not only in the settings dialog.
void WriteNetworkSenders(IniImage &image, const Settings &settings);
// An address list setting as its addresses, and back.
QStringList addressList(const QString &setting);
QString addressListSetting(const QStringList &addresses);

// Writes the four margins of section "Druckbereich" and TitelAusdrucken.
void WritePrintSettings(IniImage &image, const Settings &settings);

// The title gradient of new notes as the settings dialog offers it (0 "keiner", 1 "Vertikal",
// 2 "Horizontal", 3 "mittig"): the item for the gradient in memory, -1 for a style the list
// does not offer; and the choice of an item, which also sets Farbverlauf. Item 0 switches the
// gradient off and keeps the style.
int gradientChoice(const Settings &settings);
void setGradientChoice(Settings &settings, int item);

// "Strg+Alt+" + text as a key combination; empty when the text names no single key.
QKeySequence hotkeyFromText(const QString &text);

// The font size list "schriftgroesse.lst": loaded from the program folder, or the built-in
// list, which is then written there (a failure to write is ignored).
QVector<int> loadFontSizeList(const QString &programFolder);
