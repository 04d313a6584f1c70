#pragma once

#include "trash/trashrecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class IniImage;
class NoteStore;

// One line of the trash index.
struct TrashEntry
{
    QString id;
    QString title; // as stored; empty when the note had none
    QString deleted; // the deletion time as text, in the user's date and time format
};

// The outcome of a trash operation. A failure carries a German message for the user and
// leaves the note and the trash as they were.
struct TrashResult
{
    bool ok = false;
    QString message;
    int number = 0; // the note number that a restore gave the note
    QString id; // the identifier that a move to the trash gave the entry

    static TrashResult failure(const QString &message) { return { false, message, 0, {} }; }
};

// What the preview of an entry shows.
struct TrashPreview
{
    QString title;
    ColorRef background = 16777215; // white
    QByteArray body;
};

// The trash folder "Papierkorb/" of the data folder: the index "Papierkorb.ini" with one
// section per entry (keys Titel and Loeschdatum), and per entry the record (ID.ini) and the
// body (ID.rtf).
//
// Every file is replaced atomically. A note leaves merki.ini only after both of its trash
// files and its index entry are on disk; a restored note is complete in merki.ini and its
// body file before its trash entry goes. Identifiers come from section names of a file and
// become file names: only letters and digits are acted on.
class TrashStore final
{
public:
    TrashStore(NoteStore &notes, const QString &trashFolder);

    QString folder() const { return m_folder; }
    QString indexPath() const;

    // The entries of the index in file order (sections whose name is no identifier are left
    // out).
    QVector<TrashEntry> entries() const;

    // Moves note `number` to the trash with the given title and body (a note window passes its
    // current text). The note's sections leave the image, its body file goes and its number
    // is free; the image is flushed (a failed flush is only retried later).
    TrashResult moveToTrash(int number, const QString &title, const QByteArray &body);
    // The same for a note without a window: the title from its record, the body from its
    // file (a note that has no body file yet goes with an empty body).
    TrashResult moveToTrash(int number);

    // Restores an entry under the lowest free number; refused with every number in use, with
    // a missing or unreadable file, or when writing fails, and then nothing changes.
    TrashResult restore(const QString &id, const RestoreDefaults &defaults);

    // Removes an entry from the index and deletes its two files (a file that cannot be
    // deleted is left behind; the entry is gone from the list all the same).
    TrashResult deleteForGood(const QString &id);

    // The title, colour and body of an entry for its preview; ok false when it cannot be read.
    bool preview(const QString &id, TrashPreview &out) const;

    // Letters and digits only, at most 64 of them.
    static bool isIdentifier(const QString &id);
    // Ten characters drawn from "ABCDEF01234567890".
    static QString randomIdentifier();
    // Tests make collisions happen with their own source of identifiers.
    void setIdentifierSource(std::function<QString()> source) { m_identifiers = std::move(source); }

    // Bounds on the files of an entry that a restore or a preview reads.
    static constexpr qint64 MaxRecordBytes = 4 << 20;
    static constexpr qint64 MaxBodyBytes = 256 << 20;

private:
    QString filePath(const QString &id, const char *extension) const;
    QString newIdentifier(const IniImage &index) const;
    bool loadIndex(IniImage &index) const;
    bool readEntry(const QString &id, IniImage &record, QByteArray &body) const;
    TrashResult moveToTrashWith(int number, const QString &title, const QByteArray &body);
    void eraseNote(int number);
    void removeSettledBodies();

    NoteStore &m_notes;
    QString m_folder; // ending with "/"
    std::function<QString()> m_identifiers;
    // Erased notes whose body waits until merki.ini on disk no longer holds their record.
    QList<int> m_bodiesToRemove;
};

// Appends to list the full path of every file in folder and its subfolders that matches the
// wildcard mask (letter case ignored), except files named "Papierkorb.ini".
void FindePapierkorbDateien(const QString &folder, const QString &mask, QStringList &list);
