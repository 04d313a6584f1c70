/*
 * Opens a program file or folder through QDesktopServices as a local-file URL. When that fails, it
 * shows a warning naming the kind of target and its path in native separators.
 */
#include "core/desktopopen.h"

#include "note/plainmessage.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

bool DesktopOpen::open(What what, const QString &path, QWidget *parent)
{
    // openUrl returns false when the desktop could not open it; only then is the user told.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return true;
    plainMessage(parent, QMessageBox::Warning, QStringLiteral("Merkflitzer NG"), failureText(what, path));
    return false;
}

QString DesktopOpen::failureText(What what, const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    switch (what) {
    case What::HelpPage:
        return QStringLiteral("Die Hilfe kann nicht angezeigt werden: Es ist kein Browser eingerichtet, der "
                              "HTML-Seiten öffnet.\n\nDie Hilfeseite liegt hier:\n%1")
            .arg(shown);
    case What::Guide:
        return QStringLiteral("Die Kurzanleitung kann nicht angezeigt werden: Es ist kein Programm "
                              "eingerichtet, das PDF-Dateien öffnet.\n\nDie Kurzanleitung liegt hier:\n%1")
            .arg(shown);
    case What::Folder:
        return QStringLiteral("Der Ordner kann nicht geöffnet werden: Es ist kein Dateimanager eingerichtet."
                              "\n\nDer Ordner liegt hier:\n%1")
            .arg(shown);
    }
    // Reached only for a What value outside the three cases; the message is then the bare path.
    return shown;
}
