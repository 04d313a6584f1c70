#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The texts that a language file "language.ini" may replace. [Strings] holds the message texts
// below; [Start] holds one key per label, tool button and menu item of the main form, named
// like the component. A text the file does not give keeps its built-in German value.
//
// The file is untrusted input: it is read only up to Limits::maxFileBytes (a larger file is
// ignored as a whole), section and key names compare without regard to case, the first of
// duplicate keys counts, one pair of enclosing double quotes is removed from a value and at
// most Limits::maxValueChars characters of a value are kept. The text is UTF-8 when its bytes
// are valid UTF-8, else Windows-1252. Every byte sequence parses.
struct LanguageTexts
{
    QString TitelEingabeAufforderung = QStringLiteral("Geben Sie der neuen Notiz einen aussagekräftigen Titel!");
    QString NotizTitelErstEingabe = QStringLiteral("Notiz-Titel");
    QString NeustartFrageTitel = QStringLiteral("Merkflitzer NG neu starten?");
    QString NeustartFrage = QStringLiteral("Soll Merkflitzer bei der nächsten Anmeldung automatisch starten?");
    QString LadeNotizText = QStringLiteral("Lade Notiz ");
    // No built-in text: the migration's error box then says something of its own.
    QString Migrationsfehler;
    QString UpdateFehler = QStringLiteral(
        "Fehler beim Update. Bitte stellen Sie sicher, dass eine Verbindung zum Internet besteht und dass "
        "Merkflitzer nicht von einer Firewall geblockt wird.");
};

class LanguageFile final
{
public:
    struct Limits
    {
        qint64 maxFileBytes = 1024 * 1024;
        int maxValueChars = 2047;
    };

    // Where the language file is: beside the program (portable use) when one lies there, else
    // in the installed data folder; empty when neither has one.
    static QString locate(const QString &programFolder, const QString &dataFolder = installedDataFolder());
    // The program's data folder of the installation ("/usr/share/merkos/" for a package).
    static QString installedDataFolder();

    // A missing, unreadable or too large file gives an empty file: every text keeps its value.
    bool load(const QString &path);
    void parse(const QByteArray &bytes);
    bool isEmpty() const { return m_sections.isEmpty(); }

    QString value(const QString &section, const QString &key, const QString &fallback = {}) const;

    // The [Strings] texts over the given ones. In Migrationsfehler "\n" (either case) becomes a
    // line break.
    LanguageTexts strings(const LanguageTexts &current = {}) const;
    // The [Start] text of the main form's component of this name, or current.
    QString startText(const QString &componentName, const QString &current) const;

    explicit LanguageFile(const Limits &limits);
    LanguageFile();

private:
    Limits m_limits;
    QHash<QString, QHash<QString, QString>> m_sections; // lower-cased names
};
