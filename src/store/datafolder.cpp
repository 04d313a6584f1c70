#include "store/datafolder.h"

#include "store/registrykey.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString FolderValue = QStringLiteral("Verzeichnis");
const QString IniName = QStringLiteral("merki.ini");

QString withSlash(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

// The default data folder: "MerkflitzerNG/" in the per-user data location. Without one the
// user's home takes its place (a folder at the file system's root would not be writable).
QString defaultDataFolder(const DataFolderEnvironment &env)
{
    QString base = env.appDataLocation;
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    return withSlash(base) + QStringLiteral("MerkflitzerNG/");
}

// Earlier versions kept the folder under another maker's key: move the value over, then drop
// that key, but only once the value is safely in the current key.
void moveEarlierKey(const DataFolderEnvironment &env)
{
    if (!env.earlier || !env.earlier->exists())
        return;
    const QString folder = env.earlier->value(FolderValue);
    if (folder.isEmpty() || !env.current || !env.current->create())
        return;
    if (env.current->setValue(FolderValue, folder))
        env.earlier->removeTree();
}

bool isSameOrInside(const QString &inner, const QString &outer)
{
    return inner == outer || inner.startsWith(outer + QLatin1Char('/'));
}

// After a move of the data the default folder is a stale leftover, and it is removed. It is
// removed only when the registered folder really holds the data: a registered folder on an
// unplugged drive, or one that is empty, must not cost the user the notes of the default one.
void removeStaleDefaultFolder(const QString &registered, const QString &defaultFolder)
{
    if (!QFileInfo(defaultFolder + IniName).isFile() || !QFileInfo(registered + IniName).isFile())
        return;
    const QString a = QFileInfo(registered).canonicalFilePath();
    const QString b = QFileInfo(defaultFolder).canonicalFilePath();
    if (a.isEmpty() || b.isEmpty() || isSameOrInside(a, b))
        return;
    QDir(defaultFolder).removeRecursively();
}

} // namespace

DataFolder ResolveDataFolder(const DataFolderEnvironment &env)
{
    DataFolder result;
    result.programFolder = withSlash(env.programFolder);
    const QString defaultFolder = defaultDataFolder(env);
    moveEarlierKey(env);

    result.dataFolder = defaultFolder;
    if (env.current && env.current->create() && env.current->hasValue(FolderValue)) {
        const QString registered = withSlash(QDir::fromNativeSeparators(env.current->value(FolderValue)));
        if (!registered.isEmpty()) {
            result.dataFolder = registered;
            removeStaleDefaultFolder(registered, defaultFolder);
        }
    }

    if (QFileInfo::exists(result.programFolder + QStringLiteral("usb.dat"))) {
        result.dataFolder = result.programFolder + QStringLiteral("Daten/");
        result.usbMode = true;
    }
    QDir().mkpath(result.dataFolder + QStringLiteral("Papierkorb/"));
    return result;
}
