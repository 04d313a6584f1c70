/*
 * Turns the USB stick mode on and off by creating or deleting an empty marker file in the program
 * folder, and reports it as on while that file exists. Both switches judge success by whether the
 * file is there afterwards, not by what the file call returned.
 */
#include "settings/portablemode.h"

#include "store/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace PortableMode {

QString markerPath(const QString &programFolder)
{
    // The folder is joined without a separator, so it must already end in one: "D:/Tool/" gives
    // "D:/Tool/usb.dat".
    return programFolder + QStringLiteral("usb.dat");
}

bool isOn(const QString &programFolder)
{
    return QFileInfo::exists(markerPath(programFolder));
}

QString switchOn(const QString &programFolder)
{
    const QString marker = markerPath(programFolder);
    // A marker that is there already does the job even when it cannot be replaced.
    if (writeFileAtomically(marker, QByteArray()) || QFileInfo::exists(marker))
        return {};
    return QStringLiteral("Der USB-Modus konnte nicht aktiviert werden. Die Datei %1 kann vom Programm "
                          "nicht erstellt werden.")
        .arg(QDir::toNativeSeparators(marker));
}

QString switchOff(const QString &programFolder)
{
    const QString marker = markerPath(programFolder);
    // The result of remove is not used: a marker that was never there counts as switched off too.
    QFile::remove(marker);
    if (!QFileInfo::exists(marker))
        return {};
    return QStringLiteral("Der USB-Modus konnte nicht deaktiviert werden. Die Datei %1 kann vom Programm "
                          "nicht gelöscht werden.")
        .arg(QDir::toNativeSeparators(marker));
}

} // namespace PortableMode
