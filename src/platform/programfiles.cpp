#include "platform/programfiles.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString withSlash(QString folder)
{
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

QString installedDataFolder()
{
    return withSlash(QStringLiteral(MERKOS_INSTALLED_DATA_DIR));
}

QString locate(const QString &name, const QString &programFolder, const QString &installedDataFolder)
{
    if (name.isEmpty() || QFileInfo(name).isAbsolute() || name.contains(QLatin1String("..")))
        return {};
    for (const QString &folder : { programFolder, installedDataFolder }) {
        if (folder.isEmpty())
            continue;
        const QString path = withSlash(folder) + name;
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString locate(const QString &name)
{
    return locate(name, programFolder(), installedDataFolder());
}

} // namespace ProgramFiles
