#include "store/datafolder.h"

#include "store/registrykey.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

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

// Whether a folder still holds anything of the user's that a move of the data would carry:
// note files, quick reminders, trashed notes or backups.
bool holdsUserData(const QString &folder)
{
    const QDir::Filters files = QDir::Files | QDir::Hidden | QDir::System;
    if (!QDir(folder).entryList({ QStringLiteral("notiz*"), QStringLiteral("QuickAlarms.dat") }, files).isEmpty())
        return true;
    for (const QString &sub : { QStringLiteral("Papierkorb"), QStringLiteral("Backup") }) {
        QDirIterator it(folder + sub, files, QDirIterator::Subdirectories);
        if (it.hasNext())
            return true;
    }
    return false;
}

// After a completed move of the data the default folder keeps only leftovers: the spare copy
// of merki.ini, the update downloads and empty folders. Those are removed, and the folder
// when nothing else is left in it. It is cleaned only when the registered folder really holds
// the data (a folder on an unplugged drive, or an empty one, must not cost the user anything),
// and never while it still holds notes, a trash or backups: "use the existing data" of another
// folder leaves the default folder's notes where they are.
void removeStaleDefaultFolder(const QString &registered, const QString &defaultFolder)
{
    if (!QFileInfo(defaultFolder + IniName).isFile() || !QFileInfo(registered + IniName).isFile())
        return;
    const QString a = QFileInfo(registered).canonicalFilePath();
    const QString b = QFileInfo(defaultFolder).canonicalFilePath();
    if (a.isEmpty() || b.isEmpty() || isSameOrInside(a, b) || holdsUserData(defaultFolder))
        return;
    QFile::remove(defaultFolder + IniName);
    QDir(defaultFolder + QStringLiteral("LiveUpdate")).removeRecursively();
    QDir folder(defaultFolder);
    folder.rmdir(QStringLiteral("Papierkorb"));
    folder.rmdir(QStringLiteral("Backup"));
    QDir().rmdir(defaultFolder);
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

namespace {

// Takes the permissions of group and others from a file or folder of this user; true when its
// owner may write it (or it does not exist).
bool closeToOthers(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    if (::lstat(name.constData(), &info) != 0)
        return true;
    if (S_ISLNK(info.st_mode) && ::stat(name.constData(), &info) != 0)
        return true;
    if ((info.st_mode & 077) != 0 && info.st_uid == ::getuid())
        ::chmod(name.constData(), info.st_mode & 07700);
    return (info.st_mode & S_IWUSR) != 0;
}

QString readOnlyNotice(const QString &what)
{
    return what
        + QStringLiteral(" Merkflitzer zeigt die Notizen, speichert aber nichts, bis der Schreibschutz "
                         "aufgehoben und Merkflitzer neu gestartet ist.");
}

} // namespace

QString protectDataFolder(const QString &dataFolder)
{
    const bool folderWritable = closeToOthers(dataFolder);
    for (const QString &sub : { QStringLiteral("Backup"), QStringLiteral("Papierkorb") }) {
        const QString path = dataFolder + sub;
        if (folderWritable)
            ::mkdir(QFile::encodeName(path).constData(), 0700);
        closeToOthers(path);
    }
    const bool iniWritable = closeToOthers(dataFolder + IniName);
    if (!folderWritable) {
        return readOnlyNotice(QStringLiteral("Der Datenordner %1 ist schreibgeschützt.")
                                  .arg(QDir::toNativeSeparators(QDir::cleanPath(dataFolder))));
    }
    if (!iniWritable) {
        return readOnlyNotice(QStringLiteral("Die Datei %1 ist schreibgeschützt.")
                                  .arg(QDir::toNativeSeparators(dataFolder + IniName)));
    }
    return {};
}
