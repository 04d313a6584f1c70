/*
 * Checks a typed font size or network port as a whole decimal number within fixed bounds, giving a
 * German error text instead of a value when the check fails. It also supplies the fixed items of
 * the font size and hotkey lists, and maps a stored hotkey back to its position in the hotkey
 * list.
 */
#include "settings/settingschecks.h"

#include "store/settings.h"

namespace SettingsChecks {

namespace {

const QString HotkeyCharacters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890");

// A whole decimal number in min … max, blanks around it allowed.
bool wholeNumberIn(const QString &text, int min, int max, int &value)
{
    bool ok = false;
    // Read as a 64-bit number, so a text beyond the range of int fails the bounds instead of
    // wrapping; "12,5" or an empty text sets ok to false.
    const qlonglong number = text.trimmed().toLongLong(&ok, 10);
    if (!ok || number < min || number > max)
        return false;
    value = int(number);
    return true;
}

} // namespace

Number fontSize(const QString &text)
{
    Number n;
    // Only the first 40 characters of the input are quoted, so a long paste cannot swell the
    // message.
    if (!wholeNumberIn(text, 1, MaxFontSize, n.value))
        n.error = QStringLiteral("„%1“ ist keine gültige Schriftgröße. Bitte geben Sie eine ganze Zahl "
                                 "von 1 bis %2 ein.")
                      .arg(text.left(40))
                      .arg(MaxFontSize);
    return n;
}

Number networkPort(const QString &text)
{
    Number n;
    if (!wholeNumberIn(text, 1, 65535, n.value))
        n.error = QStringLiteral("„%1“ ist kein gültiger Netzwerk-Port. Bitte geben Sie eine Zahl von 1 bis "
                                 "65535 ein.")
                      .arg(text.left(40));
    return n;
}

QStringList fontSizeItems()
{
    return { QStringLiteral("6"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"),
        QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"),
        QStringLiteral("18"), QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24"),
        QStringLiteral("26"), QStringLiteral("28"), QStringLiteral("36"), QStringLiteral("48"),
        QStringLiteral("72") };
}

QStringList hotkeyItems()
{
    QStringList items;
    for (const QChar c : HotkeyCharacters)
        items.append(QString(c));
    return items;
}

int hotkeyItem(const QString &hotkeyText)
{
    // Stored in lower case the key is the same one.
    if (hotkeyText.size() != 1)
        return -1;
    // Digits pass toUpper unchanged: "a" gives 0, "Z" 25, "1" 26 and "0" 35.
    return int(HotkeyCharacters.indexOf(hotkeyText.toUpper()));
}

} // namespace SettingsChecks
