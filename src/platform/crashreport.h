#pragma once

#include <QString>

// The report of an unhandled crash (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, an uncaught
// exception): a text file in "Absturzberichte/" of the data folder with the cause, the fields
// below in this order, a backtrace and a copy of merki.ini; then the process ends as the
// signal demands. The report is written with async-signal-safe calls only, from texts the
// program prepared while it ran; nothing is sent anywhere. At the next start
// unreportedCrash() names the report until the user was told.
namespace CrashReport {

struct Fields
{
    int notes = 0; // "Anzahl Notizen"
    QString dataFolder;
    bool usbMode = false;
    bool autoUpdate = true;
    int timers = 0; // "Anzahl Timer"
};

// Installs the handlers for this data folder (ending in "/"). Call once the data folder is known.
void install(const QString &dataFolder);
// Keeps the fields of a report current; call from the user-interface thread whenever they change.
void setFields(const Fields &fields);
// The report a crash of an earlier run left and nobody has been told of; empty when none. It is
// named again at every start until markCrashReported(), so call that once the user was told.
QString unreportedCrash(const QString &dataFolder);
void markCrashReported(const QString &dataFolder);
// Removes all but the newest keep reports (each holds a full copy of merki.ini).
void removeOldReports(const QString &dataFolder, int keep = 10);
// The folder of the reports for a data folder.
QString reportFolder(const QString &dataFolder);

} // namespace CrashReport
