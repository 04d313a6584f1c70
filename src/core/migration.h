#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Data of earlier versions: their note records named the window's components Label1, Label2,
// Label3, ButtonsSichtbar1/2 and Erinnerung1/2, and the record keys and section names are made
// of these names. The migration renames them to the current names.
//
// Only names are renamed, and only a name part that is exactly an old component name (the part
// before "_" of a key, each part of a section name between "." and "\" separators), so values
// such as titles and sound paths stay as they are and a current name is never renamed again. An
// old file is recognised only by a key "Label1_Caption" in a section "NotizN". Each file is
// replaced atomically; every byte but the renamed names stays as it was. The trash goes first
// and merki.ini last, so that a migration cut short is done again at the next start.

// Whether the file text holds a key "Label1_Caption" in a section "NotizN".
bool isOldDataFile(const QByteArray &iniText);
// The text with the old component names of keys and section names renamed.
QByteArray renameOldNames(const QByteArray &iniText);

// Renames the old names in one file. True when the file holds no old name afterwards (it was
// rewritten, or it had none); false when it is missing or could not be read or replaced.
bool MigrateData(const QString &path, QString *error = nullptr);

// The files of the trash folder that match mask (as "*.ini"), other than "Papierkorb.ini", with
// those of a folder before those of its subfolders. Symbolic links to folders are not followed.
QStringList FindePapierkorbDateien(const QString &folder, const QString &mask = QStringLiteral("*.ini"));

struct MigrationResult
{
    enum class Outcome { NothingToDo, Migrated, Failed };
    Outcome outcome = Outcome::NothingToDo;
    QString failedFile; // the file that could not be migrated
    QString error;
};

// The whole migration of dataFolder (ending with "/"): nothing unless merki.ini is an old file;
// then the trash files, then merki.ini. Stops at the first file that fails.
MigrationResult AlteDatenImportieren(const QString &dataFolder);

// The text of the error box when the language file gives none.
QString defaultMigrationErrorText();
