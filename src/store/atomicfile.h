#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Replaces the file at path with data so that a reader sees either the old or the new content,
// never a mix or a truncated file: a temporary file in the same folder is written completely,
// flushed to disk (syncToDisk), renamed over the target, and the folder entry is flushed too.
// A new file is readable and writable by its owner only (0600): notes are private. An existing
// file keeps its owner's permissions and loses those of group and others; one that its owner
// made read-only is not replaced (the write fails). A symbolic link is followed: its target is
// replaced, and errors name the target's folder. On any failure the temporary file is removed,
// the old file is left untouched, false is returned and error (when given) says why in German,
// in words a user understands ("Der Datenträger ist voll", "Keine Schreibrechte für …").
bool writeFileAtomically(
    const QString &path, const QByteArray &data, bool syncToDisk = true, QString *error = nullptr);

// The reason for a failed write of path, in German, from the system's error number.
QString writeFailureReason(int errorNumber, const QString &path);

// Reads a whole regular file of at most maxBytes. Anything else (a folder, a FIFO, a device, a
// link to one, a file that is or grows larger than maxBytes) is refused without blocking and
// without reading more than maxBytes + 1 bytes, whatever size the file system reports.
struct BoundedRead
{
    enum class Status { Read, Missing, Refused };
    Status status = Status::Missing;
    QByteArray bytes;
};
BoundedRead readRegularFile(const QString &path, qint64 maxBytes);

// Opens a regular file for reading in file, for reads in pieces. The open never blocks (a FIFO
// would wait for a writer for ever) and the kind of file is checked on the open handle, so a
// file swapped for something else in between is refused too. error says why in German.
bool openRegularFile(QFile &file, const QString &path, QString *error = nullptr);
