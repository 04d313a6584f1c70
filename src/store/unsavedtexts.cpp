/*
 * Stores bytes that an exit could not save in their usual place. The first place that accepts them
 * wins. That is the "Backup/" folder beside the backups while the data folder exists, otherwise a
 * dated folder in the home folder. keep() builds a file name that no existing entry uses, writes
 * the file through writeFileAtomically and records the path. report() then turns the recorded
 * paths into one German sentence, grouped by folder.
 */
#include "store/unsavedtexts.h"

#include "store/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Uses lstat, so a symbolic link counts as a taken name even when its target is missing, and
// keepIn() moves on to the next number.
bool entryExists(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// A private folder of this user, made when missing; false when there is none.
bool privateFolder(const QString &path)
{
    ::mkdir(QFile::encodeName(path).constData(), 0700);
    // The result of mkdir is ignored, so an existing folder is accepted as it stands; only whether
    // a directory is there now decides.
    return QFileInfo(path).isDir();
}

} // namespace

UnsavedTexts::UnsavedTexts(const QString &dataFolder, const QString &homeFolder, const QDate &today)
    : m_dataFolder(dataFolder)
    , m_homeFolder(homeFolder.isEmpty() ? QDir::homePath() : homeFolder)
    , m_today(today)
{ }

QString UnsavedTexts::keep(const QString &fileName, const QByteArray &bytes)
{
    QString path;
    // Beside the backups while the data folder is there; it is never made again here, for a
    // folder that was renamed away must not come back empty under its old name.
    if (!m_dataFolder.isEmpty() && QFileInfo(m_dataFolder).isDir()) {
        const QString backup = m_dataFolder + QStringLiteral("Backup/");
        if (privateFolder(backup))
            path = keepIn(backup, fileName, bytes);
    }
    // Reached both when the data folder is gone and when writing into its "Backup/" failed,
    // because keepIn() then returns an empty path.
    if (path.isEmpty()) {
        const QString home = m_homeFolder + QStringLiteral("/Merkflitzer-ungesichert-")
            + m_today.toString(Qt::ISODate) + QLatin1Char('/');
        if (privateFolder(home))
            path = keepIn(home, fileName, bytes);
    }
    if (!path.isEmpty())
        m_kept.append(path);
    return path;
}

QString UnsavedTexts::keepIn(const QString &folder, const QString &fileName, const QByteArray &bytes) const
{
    const QFileInfo name(fileName);
    // For "Notiz3.rtf" this gives "Notiz3_ungesichert_<ISO date>.rtf", then "_2", "_3" and so on
    // before the suffix. A name with no suffix gets no dot.
    const QString base
        = folder + name.completeBaseName() + QStringLiteral("_ungesichert_") + m_today.toString(Qt::ISODate);
    const QString suffix = name.suffix().isEmpty() ? QString() : QLatin1Char('.') + name.suffix();
    QString path = base + suffix;
    for (int n = 2; entryExists(path); ++n)
        path = base + QStringLiteral("_%1").arg(n) + suffix;
    // A failed atomic write gives an empty path, which tells keep() to try the next place.
    return writeFileAtomically(path, bytes) ? path : QString();
}

QString UnsavedTexts::report() const
{
    if (m_kept.isEmpty())
        return {};
    // Folder by folder, in the order they were first used.
    QStringList folders;
    QList<QStringList> names;
    for (const QString &path : m_kept) {
        const QFileInfo file(path);
        const QString folder = QDir::toNativeSeparators(file.absolutePath());
        if (!folders.contains(folder)) {
            folders.append(folder);
            names.append(QStringList());
        }
        // For two files in folder A and one in folder B, the text reads "im Ordner A (x, y) und im
        // Ordner B (z)".
        names[folders.indexOf(folder)].append(file.fileName());
    }
    QStringList places;
    for (int i = 0; i < folders.size(); ++i)
        places.append(
            QStringLiteral("im Ordner %1 (%2)").arg(folders.at(i), names.at(i).join(QStringLiteral(", "))));
    return QStringLiteral("Merkflitzer konnte beim Beenden nicht alles im Datenordner speichern. Damit "
                          "nichts verloren geht, liegt es jetzt %1. Die Notizen im Datenordner zeigen "
                          "weiter den zuletzt gespeicherten Stand.")
        .arg(places.join(QStringLiteral(" und ")));
}
