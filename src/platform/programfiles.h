#pragma once

#include <QString>

// Files that come with the program (help pages, the quick guide, the alarm sound, a language
// file). A file beside the executable wins, so a portable copy or a build tree runs with its
// own files; else the installation's data folder ("/usr/share/merkos/" for a package).
// Lookups are logged in the category "merkos.files" (debug, off by default).
namespace ProgramFiles {

// The folder of the running executable, ending in "/".
QString programFolder();
// The installation's data folder, ending in "/": "share/merkos/" beside the executable's
// folder when that exists (an installation unpacked or installed under another prefix keeps
// its layout), else the data folder of the configured prefix.
QString installedDataFolder();
QString installedDataFolder(const QString &programFolder);
// The path of the named file in the first of those folders that holds it as a regular file;
// empty when neither does. The name must be a plain file name or a relative path below them.
QString locate(const QString &name);
QString locate(const QString &name, const QString &programFolder, const QString &installedDataFolder);
// Logs both folders (category "merkos.files"), to see which installation a program uses.
void logFolders();

} // namespace ProgramFiles
