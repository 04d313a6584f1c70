#pragma once

#include <QString>

// Files that come with the program (help pages, the quick guide, the alarm sound, a language
// file). A file beside the executable wins, so a portable copy or a build tree runs with its
// own files; else the installation's data folder ("/usr/share/merkos/" for a package).
namespace ProgramFiles {

// The folder of the running executable, ending in "/".
QString programFolder();
// The installation's data folder, ending in "/".
QString installedDataFolder();
// The path of the named file in the first of those folders that holds it as a regular file;
// empty when neither does. The name must be a plain file name or a relative path below them.
QString locate(const QString &name);
QString locate(const QString &name, const QString &programFolder, const QString &installedDataFolder);

} // namespace ProgramFiles
