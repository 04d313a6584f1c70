/*
 * Finds files that ship with the program. locate() tries the executable's folder, then the
 * installed data folder, and returns the first regular file. installedDataFolder() prefers
 * share/merkos beside the executable's folder over the configured MERKOS_INSTALLED_DATA_DIR. Every
 * folder path it returns ends in "/".
 */
#include "platform/programfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcFiles, "merkos.files", QtWarningMsg)

QString withSlash(QString folder)
{
    // An empty folder stays empty, so callers can still tell that none was given.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

namespace ProgramFiles {

QString programFolder()
{
    return withSlash(QCoreApplication::applicationDirPath());
}

QString installedDataFolder(const QString &programFolder)
{
    if (!programFolder.isEmpty()) {
        // Example: /opt/m/bin/ gives /opt/m/share/merkos, which is returned as
        // "/opt/m/share/merkos/" when it is a folder.
        const QString beside = QDir::cleanPath(withSlash(programFolder) + QStringLiteral("../share/merkos"));
        if (QFileInfo(beside).isDir())
            return withSlash(beside);
    }
    return withSlash(QStringLiteral(MERKOS_INSTALLED_DATA_DIR));
}

QString installedDataFolder()
{
    return installedDataFolder(programFolder());
}

QString locate(const QString &name, const QString &programFolder, const QString &installedDataFolder)
{
    // Absolute names and any name containing "..", even inside a file name such as "a..b", are
    // refused, so a lookup stays below the two folders.
    if (name.isEmpty() || QFileInfo(name).isAbsolute() || name.contains(QLatin1String("..")))
        return {};
    for (const QString &folder : { programFolder, installedDataFolder }) {
        // Skipped, because an empty folder would leave the bare name, resolved from the working
        // directory.
        if (folder.isEmpty())
            continue;
        const QString path = withSlash(folder) + name;
        if (QFileInfo(path).isFile()) {
            qCDebug(lcFiles, "%s: %s", qPrintable(name), qPrintable(path));
            return path;
        }
    }
    qCDebug(lcFiles, "%s: not found", qPrintable(name));
    return {};
}

void logFolders()
{
    qCDebug(lcFiles, "program folder: %s", qPrintable(programFolder()));
    qCDebug(lcFiles, "data folder: %s", qPrintable(installedDataFolder()));
}

QString locate(const QString &name)
{
    return locate(name, programFolder(), installedDataFolder());
}

} // namespace ProgramFiles
