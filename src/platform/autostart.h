#pragma once

#include <QString>

// The per-user XDG autostart entry that starts the program at the next login.
class Autostart final
{
public:
    // programPath: the full path written into Exec (default: the running executable);
    // configHome: the XDG config folder (default: $XDG_CONFIG_HOME or ~/.config).
    explicit Autostart(QString programPath = {}, QString configHome = {});

    QString fileName() const;
    bool exists() const;
    // Replaces the entry atomically; false when it could not be written.
    bool write() const;
    // True when no entry is left afterwards (also when there was none).
    bool remove() const;

    // The content of the entry for the given program path.
    static QByteArray desktopEntry(const QString &programPath);
    // One argument of an Exec line, quoted and escaped so a launcher runs exactly that path.
    static QString quotedExecArgument(const QString &argument);

private:
    QString m_programPath;
    QString m_configHome;
};
