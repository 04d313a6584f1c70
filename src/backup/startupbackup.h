#pragma once

#include <QDateTime>
#include <QString>

// The copy of merki.ini that every start keeps in "Backup/" of the data folder, and the index
// "Backup/backups.ini" that lists the copies for the restore tool:
//
//   [common]  Nr=<newest number, 1 to 999>
//   [NNN]     Sicherungszeitpunkt=<time of the copy>   Dateiname=<full path of the copy>
//
// A copy is named "merki_sicherung_nr_NNN_YYYY-MM-DD.ini". The 22 newest numbers are kept,
// counted cyclically (after 999 comes 1). The index is untrusted: only files of that name form
// inside "Backup/" are ever deleted, whatever folder an entry names. A copy is written
// atomically and recorded only once it is complete; without a merki.ini nothing happens.

enum class BackupOutcome {
    Created,
    NoMerkiIni, // nothing to copy: the index stays as it was
    CopyFailed, // merki.ini unreadable or the copy could not be written: nothing recorded
    IndexFailed, // the copy exists but the index could not be written
};

struct BackupResult
{
    BackupOutcome outcome = BackupOutcome::NoMerkiIni;
    int number = 0; // the number used, 1 to 999 (0 when nothing was copied)
    QString file; // full path of the copy
};

// One start's backup of dataFolder + "merki.ini" (dataFolder ends with "/"). Reports nothing to
// the user: the start goes on whatever happens.
BackupResult CreateStartupBackup(const QString &dataFolder, const QDateTime &now = QDateTime::currentDateTime());

// The file name of backup number n made on date: "merki_sicherung_nr_007_2026-12-09.ini".
QString backupFileName(int number, const QDate &date);
// Whether name (without folder) has exactly the form of a backup file name.
bool isBackupFileName(const QString &name);
