#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The files of merkos that the restore tool reads and writes. The tool shares no code with
// merkos, so this is a small reading of the same formats of its own: the per-user settings
// value that names the data folder, the portable-mode marker, the backup index and the notes
// count of a backup.

// Reads an INI file of the profile-function kind: section and key names without regard to case,
// the first of duplicate keys wins, one pair of enclosing quotes is removed from a value. Text
// with a byte order mark is UTF-16 (either order) or UTF-8 as the mark says; else UTF-8 when
// the bytes are valid UTF-8, else Windows-1252. Files above maxBytes, and anything but a regular
// file, read as empty.
class RestoreIni final
{
public:
    static constexpr qint64 DefaultMaxBytes = 64 * 1024 * 1024;

    bool load(const QString &path, qint64 maxBytes = DefaultMaxBytes);
    void parse(const QByteArray &bytes);
    QStringList sections() const { return m_order; }
    QString value(const QString &section, const QString &key, const QString &fallback = {}) const;

private:
    QStringList m_order;
    QHash<QString, QHash<QString, QString>> m_values; // lower-cased section -> lower-cased key
};

// Where merkos keeps its data, by the same rules as merkos: "usb.dat" beside the tool puts the
// data into "Daten/" beside it; else the registered folder; else "MerkflitzerNG/" in the
// per-user data location. Reads only; creates nothing. The result ends with "/".
struct RestoreEnvironment
{
    QString programFolder; // the tool's own folder, ending with "/"
    QString appDataLocation; // per-user data location; empty: the platform's
    QString settingsOrganisation = QStringLiteral("Rerudizove");
    QString settingsApplication = QStringLiteral("MerkflitzerNG");
};
QString resolveRestoreDataFolder(const RestoreEnvironment &env);

struct BackupEntry
{
    QString number; // the index section's name
    QString time; // as stored
    int notes = 0;
    QString path; // in the current Backup/ folder
};

struct BackupListing
{
    QList<BackupEntry> entries; // in the order of the index
    QStringList missing; // paths of entries whose file does not exist
};

// The backups the index of dataFolder lists. Only the plain file name of an entry is taken, and
// looked for in dataFolder + "Backup/", so moved data folders still list their backups and no
// entry can point outside. After them come the copies of merki.ini that earlier restores kept
// (time "vor der Wiederherstellung vom <date>", no number).
BackupListing listBackups(const QString &dataFolder);

// The lock file that a running merkos holds for its whole run (its single-instance guard).
QString merkosLockPath();

enum class RestoreOutcome {
    Restored,
    MerkosRunning, // nothing changed: merkos would write its own data over the restored file
    BackupUnreadable, // nothing changed
    SafetyCopyFailed, // the current merki.ini could not be kept: nothing changed
    WriteFailed, // merki.ini could not be replaced: it is unchanged
};

struct RestoreResult
{
    RestoreOutcome outcome = RestoreOutcome::WriteFailed;
    QString safetyCopy; // where the previous merki.ini was kept, if there was one
    QString error; // why it failed, for the message
};

// Replaces dataFolder + "merki.ini" with the backup file, atomically, after keeping the current
// file as "Backup/merki_vor_wiederherstellung_<date>.ini". Refuses while merkos runs; merkos
// cannot start meanwhile, as the tool holds merkos's lock while it works.
RestoreResult restoreBackup(const QString &dataFolder, const QString &backupPath, const QString &lockPath = merkosLockPath(),
    const QDate &today = QDate::currentDate());
