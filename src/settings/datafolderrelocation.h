#pragma once

#include <QString>
#include <QStringList>

class RegistryKey;

// Taking the user's data to another folder, or taking a folder that already holds data into
// use. Both only prepare the next start: the folder in use does not change while the program
// runs, and the caller ends the program afterwards.
//
// A move never loses data: every carried file is first copied next to its place in the new
// folder and checked; only when all copies are complete are they renamed into place, the new
// folder registered, and then the carried originals deleted. Any failure before the
// registration stops the move with a report and deletes nothing of the old folder.
//
// Carried: merki.ini (copied; the old one stays as a spare), every file of the old folder
// whose name starts with "notiz" (any case), QuickAlarms.dat, and the files of "Papierkorb/"
// and "Backup/" (their sub-folders are not walked and stay where they are). "LiveUpdate/" is
// not carried. An old folder is removed only when it is empty afterwards.
namespace DataFolderRelocation {

enum class TargetProblem {
    None,
    SameFolder, // the current data folder itself (also through a link or another spelling)
    InsideCarriedFolder, // inside "Papierkorb/", "Backup/" or "LiveUpdate/" of the current folder
    ProgramFolder, // the program folder or a folder inside it
    NotAFolder, // missing or not a folder
};

// Compares canonical paths, so links, "..", and a missing or extra "/" make no difference.
TargetProblem checkTarget(const QString &dataFolder, const QString &target, const QString &programFolder);

// Whether a folder already holds a merki.ini.
bool holdsData(const QString &folder);

struct Result
{
    bool ok = false;
    QString error; // a German message for the user when !ok
};

// Registers target as the data folder of the next start; nothing is copied.
Result useExisting(RegistryKey &key, const QString &target);

// The move described above. The caller has saved every note and flushed merki.ini first.
// NotizN.rtf files of the target that no carried file replaces would otherwise be picked up by
// new notes of the same numbers: they are moved aside into the target's "Backup/".
Result move(const QString &dataFolder, const QString &target, RegistryKey &key);

// The registry value written: the folder with a trailing "/".
QString registeredText(const QString &folder);

} // namespace DataFolderRelocation
