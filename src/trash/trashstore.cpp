/*
 * Keeps the trash of deleted notes beside the note store. A move writes the note's record and body
 * as two files named by a fresh identifier, lists that identifier with title and deletion time in
 * the index, and only then erases the note from the shared note image. A restore reads the files
 * back into the image under the lowest free number and drops the entry once the image is flushed.
 * Each call loads the index anew from disk; the only state kept between calls is the queue of
 * erased notes whose body files wait for merki.ini to be flushed without them.
 */
#include "trash/trashstore.h"

#include "store/atomicfile.h"
#include "store/inimage.h"
#include "store/notestore.h"
#include "store/valueforms.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

const QString IndexName = QStringLiteral("Papierkorb.ini");
const QString NoteBlock = QStringLiteral("Notiz");

QString noteGone()
{
    return QStringLiteral("Die Notiz wurde nicht gefunden. Sie wurde vielleicht schon gelöscht.");
}
QString trashUnreadable()
{
    return QStringLiteral("Der Papierkorb kann nicht gelesen werden (Datei \"Papierkorb.ini\").");
}
QString moveFailed(const QString &why)
{
    return QStringLiteral("Die Notiz konnte nicht in den Papierkorb verschoben werden: %1\n\n"
                          "Die Notiz bleibt unverändert erhalten.")
        .arg(why);
}
QString entryUnreadable()
{
    return QStringLiteral("Die Notiz kann nicht wiederhergestellt werden: Ihre Dateien im "
                          "Papierkorb fehlen oder können nicht gelesen werden.\n\n"
                          "Der Eintrag bleibt im Papierkorb.");
}
QString noFreeNumber()
{
    // %1 becomes MaxNoteNumber, so the message names the real number of slots.
    return QStringLiteral("Die Notiz kann nicht wiederhergestellt werden: alle %1 Notizplätze sind "
                          "belegt. Auch versteckte Notizen belegen einen Platz.\n\n"
                          "Löschen Sie eine Notiz, die Sie nicht mehr brauchen, und versuchen Sie "
                          "es dann noch einmal. Der Eintrag bleibt im Papierkorb.")
        .arg(MaxNoteNumber);
}
QString restoreFailed()
{
    return QStringLiteral("Beim Wiederherstellen ist ein Fehler aufgetreten. Bitte Starten Sie Ihren "
                          "PC neu und versuchen Sie erneut die Wiederherstellung.");
}

// The sections of one note with their keys and values, to put back after a failed restore.
struct SectionCopy
{
    QString name;
    QList<QPair<QString, QString>> values;
};

// Sections the image does not hold are skipped, so a number with no leftover record yields an
// empty list and putBack then adds nothing.
QVector<SectionCopy> copySections(const IniImage &image, const QStringList &sections)
{
    QVector<SectionCopy> copies;
    for (const QString &section : sections) {
        if (!image.hasSection(section))
            continue;
        SectionCopy copy { section, {} };
        for (const QString &key : image.keys(section))
            copy.values.append({ key, image.value(section, key) });
        copies.append(copy);
    }
    return copies;
}

void removeSections(IniImage &image, const QStringList &sections)
{
    for (const QString &section : sections)
        image.removeSection(section);
}

// Writes each copied key back through setValue; it restores values only, so the sections are
// expected to have been removed first, as restore does.
void putBack(IniImage &image, const QVector<SectionCopy> &copies)
{
    for (const SectionCopy &copy : copies) {
        for (const auto &[key, value] : copy.values)
            image.setValue(copy.name, key, value);
    }
}

// Date and time joined by one space, in the formats of shortDateText and longTimeText; stored as
// text under Loeschdatum.
QString deletionTimeText(const QDateTime &now)
{
    return shortDateText(now.date()) + QLatin1Char(' ') + longTimeText(now.time());
}

} // namespace

// A missing trailing slash is added so filePath can simply concatenate: folder "data/Papierkorb"
// and id "ABC123" give "data/Papierkorb/ABC123.ini". Identifiers come from randomIdentifier until
// setIdentifierSource replaces the source.
TrashStore::TrashStore(NoteStore &notes, const QString &trashFolder)
    : m_notes(notes)
    , m_folder(trashFolder.endsWith(QLatin1Char('/')) ? trashFolder : trashFolder + QLatin1Char('/'))
    , m_identifiers(&TrashStore::randomIdentifier)
{ }

QString TrashStore::indexPath() const
{
    return m_folder + IndexName;
}

QString TrashStore::filePath(const QString &id, const char *extension) const
{
    return m_folder + id + QLatin1String(extension);
}

// Accepts 1 to 64 ASCII letters and digits: "A1b" passes, while "" and "../x" fail, and so does
// any non-ASCII letter, since only the ranges A-Z, a-z and 0-9 are tested. An id read from a file
// can therefore add no separator or dot to the paths filePath builds.
bool TrashStore::isIdentifier(const QString &id)
{
    if (id.isEmpty() || id.size() > 64)
        return false;
    for (const QChar c : id) {
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !digit)
            return false;
    }
    return true;
}

QString TrashStore::randomIdentifier()
{
    // "0" stands twice in the alphabet, as it always has.
    static const char Alphabet[] = "ABCDEF01234567890";
    QString id;
    // sizeof counts the terminating zero, so bounded draws an index from 0 to 16 over the 17
    // characters, ten times per id.
    for (int i = 0; i < 10; ++i)
        id.append(QLatin1Char(Alphabet[QRandomGenerator::global()->bounded(int(sizeof(Alphabet) - 1))]));
    return id;
}

// Only an Unreadable load result fails; any other result is accepted, with the image bound to the
// index path so a later flush writes it there.
bool TrashStore::loadIndex(IniImage &index) const
{
    index.setPath(indexPath());
    return index.load() != IniImage::LoadResult::Unreadable;
}

QVector<TrashEntry> TrashStore::entries() const
{
    QVector<TrashEntry> list;
    IniImage index;
    // An unreadable index gives an empty list, the same as an empty trash.
    if (!loadIndex(index))
        return list;
    for (const QString &id : index.sections()) {
        // Sections whose name fails isIdentifier are left out, so every listed id passes the same
        // check in restore, preview and deleteForGood.
        if (isIdentifier(id))
            list.append({ id, index.value(id, QStringLiteral("Titel")), index.value(id, QStringLiteral("Loeschdatum")) });
    }
    return list;
}

// Draws at most 1000 times. A draw is rejected when it is no identifier (a replaced source may
// return anything), already a section of the index, or the name of a leftover .ini or .rtf file.
// After 1000 rejections it returns an empty string, which moveToTrashWith reports as no free name.
QString TrashStore::newIdentifier(const IniImage &index) const
{
    // A taken identifier (in the index, or by a file left behind) is drawn again.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString id = m_identifiers();
        if (isIdentifier(id) && !index.hasSection(id) && !QFileInfo::exists(filePath(id, ".ini"))
            && !QFileInfo::exists(filePath(id, ".rtf")))
            return id;
    }
    return {};
}

TrashResult TrashStore::moveToTrash(int number)
{
    if (!m_notes.hasNote(number))
        return TrashResult::failure(noteGone());
    const NoteStore::Body body = m_notes.readBody(number);
    // Only an Unreadable body stops the move; any other status passes body.rtf on as it is.
    if (body.status == NoteStore::BodyStatus::Unreadable)
        return TrashResult::failure(moveFailed(QStringLiteral("Der Text der Notiz kann nicht gelesen werden.")));
    return moveToTrashWith(number, m_notes.title(number), body.rtf);
}

TrashResult TrashStore::moveToTrash(int number, const QString &title, const QByteArray &body)
{
    if (!m_notes.hasNote(number))
        return TrashResult::failure(noteGone());
    return moveToTrashWith(number, title, body);
}

TrashResult TrashStore::moveToTrashWith(int number, const QString &title, const QByteArray &body)
{
    // Bodies queued by earlier moves are settled before this move adds to the queue.
    removeSettledBodies();
    IniImage index;
    // mkpath creates the folder on the first move; a folder that cannot be made fails the same way
    // as an unreadable index.
    if (!QDir().mkpath(m_folder) || !loadIndex(index))
        return TrashResult::failure(moveFailed(trashUnreadable()));
    const QString id = newIdentifier(index);
    if (id.isEmpty())
        return TrashResult::failure(moveFailed(QStringLiteral("Es wurde kein freier Name im Papierkorb gefunden.")));

    const QString recordPath = filePath(id, ".ini");
    const QString bodyPath = filePath(id, ".rtf");
    // Removes both entry files. It runs on every failure after the id is chosen, since either
    // write may already have left a file.
    const auto discard = [&] {
        QFile::remove(recordPath);
        QFile::remove(bodyPath);
    };
    QString error;
    // The record text comes from the note image while the note is still in it. Both files are on
    // disk before the index names the entry.
    if (!writeFileAtomically(recordPath, trashRecordText(m_notes.image(), number), true, &error)
        || !writeFileAtomically(bodyPath, body, true, &error)) {
        discard();
        return TrashResult::failure(moveFailed(error));
    }
    index.setValue(id, QStringLiteral("Titel"), title);
    index.setValue(id, QStringLiteral("Loeschdatum"), deletionTimeText(QDateTime::currentDateTime()));
    // Until this flush succeeds the note is untouched; on failure the entry files are discarded
    // and the trash is as it was.
    if (!index.flush()) {
        discard();
        return TrashResult::failure(moveFailed(QStringLiteral("Die Datei \"Papierkorb.ini\" kann nicht geschrieben werden.")));
    }
    // The result of eraseNote's own flush is not reported: the move counts as done once the trash
    // holds the note.
    eraseNote(number);
    TrashResult result { true, {}, number, id };
    return result;
}

void TrashStore::eraseNote(int number)
{
    IniImage &image = m_notes.image();
    removeSections(image, m_notes.sectionsOf(number));
    m_notes.markNumberUsed(number, false);
    // The body goes only once the record is gone from disk: while merki.ini still lists the
    // note, its body must stay with it. A failed flush is written by a later one, and the body
    // goes after that (its file keeps the number from being taken in the meantime).
    m_bodiesToRemove.append(number);
    // A successful flush means merki.ini no longer lists the note, so the queue can be settled at
    // once.
    if (m_notes.flush())
        removeSettledBodies();
}

void TrashStore::removeSettledBodies()
{
    // While the image holds unflushed changes, merki.ini on disk may still list a queued note, so
    // no body is removed.
    if (m_notes.image().isDirty())
        return;
    // The predicate returns true for every number, so the whole queue is emptied. A number that
    // has a note again, taken by a restore in the meantime, keeps its body file.
    m_bodiesToRemove.removeIf([this](int number) {
        if (!m_notes.hasNote(number))
            QFile::remove(m_notes.bodyPath(number));
        return true;
    });
}

bool TrashStore::readEntry(const QString &id, IniImage &record, QByteArray &body) const
{
    // Both files are read with size bounds before anything is parsed; any status other than Read
    // makes the entry unreadable.
    const BoundedRead recordFile = readRegularFile(filePath(id, ".ini"), MaxRecordBytes);
    if (recordFile.status != BoundedRead::Status::Read)
        return false;
    BoundedRead bodyFile = readRegularFile(filePath(id, ".rtf"), MaxBodyBytes);
    if (bodyFile.status != BoundedRead::Status::Read)
        return false;
    body = std::move(bodyFile.bytes);
    // body is already filled before this check, so callers must ignore it on false. A record
    // counts only when it holds the Notiz section.
    record.parse(recordFile.bytes);
    return record.hasSection(NoteBlock);
}

TrashResult TrashStore::restore(const QString &id, const RestoreDefaults &defaults)
{
    // The id is checked before any file is read, since it becomes part of file paths.
    if (!isIdentifier(id))
        return TrashResult::failure(entryUnreadable());
    IniImage index;
    if (!loadIndex(index))
        return TrashResult::failure(trashUnreadable());
    IniImage record;
    QByteArray body;
    // An entry must be listed in the index and have readable files; files without an index section
    // are not restored.
    if (!index.hasSection(id) || !readEntry(id, record, body))
        return TrashResult::failure(entryUnreadable());
    // Queued bodies are settled before the lowest free number is chosen.
    removeSettledBodies();
    const int number = m_notes.NextFreeNoteNumber();
    // A number outside 1..MaxNoteNumber means that no slot is free.
    if (number < 1 || number > MaxNoteNumber)
        return TrashResult::failure(noFreeNumber());

    // The body first: until the record is in merki.ini on disk, nothing else has changed.
    if (!m_notes.writeBody(number, body))
        return TrashResult::failure(restoreFailed());
    // Sections left behind by an earlier note of this number (a free number has no record)
    // give way, and come back if the restore fails.
    IniImage &image = m_notes.image();
    // The copy is taken before removal and is empty when the number had no sections.
    const QVector<SectionCopy> leftovers = copySections(image, m_notes.sectionsOf(number));
    removeSections(image, m_notes.sectionsOf(number));
    writeRestoredRecord(image, number, readTrashRecord(record, id, defaults));
    m_notes.markNumberUsed(number, true);
    // A failed flush undoes every in-memory change and deletes the new body file, leaving the
    // image and the trash as before; the trash files have not been touched yet.
    if (!m_notes.flush()) {
        removeSections(image, m_notes.sectionsOf(number));
        putBack(image, leftovers);
        m_notes.markNumberUsed(number, false);
        QFile::remove(m_notes.bodyPath(number));
        return TrashResult::failure(restoreFailed());
    }

    // The note is complete on disk: its trash entry goes. A file that cannot be removed stays
    // behind unlisted; an index that cannot be written keeps the entry, whose restore is then
    // refused because its files are gone.
    QFile::remove(filePath(id, ".ini"));
    QFile::remove(filePath(id, ".rtf"));
    index.removeSection(id);
    // The flush result is ignored: the note is already restored, and the restore is reported as
    // done with its new number.
    index.flush();
    return { true, {}, number, id };
}

TrashResult TrashStore::deleteForGood(const QString &id)
{
    if (!isIdentifier(id))
        return TrashResult::failure(QStringLiteral("Dieser Eintrag kann nicht gelöscht werden."));
    IniImage index;
    if (!loadIndex(index))
        return TrashResult::failure(trashUnreadable());
    // An id missing from the index still has its files removed, so stray files under a valid name
    // go too.
    if (index.hasSection(id)) {
        index.removeSection(id);
        // When the index cannot be written, the files are kept, so the entry that is still listed
        // stays restorable.
        if (!index.flush())
            return TrashResult::failure(QStringLiteral("Der Eintrag konnte nicht aus dem Papierkorb "
                                                       "gelöscht werden: Die Datei \"Papierkorb.ini\" "
                                                       "kann nicht geschrieben werden."));
    }
    QFile::remove(filePath(id, ".ini"));
    QFile::remove(filePath(id, ".rtf"));
    // number stays 0, because deleting gives no note a number.
    return { true, {}, 0, id };
}

bool TrashStore::preview(const QString &id, TrashPreview &out) const
{
    IniImage record;
    // Unlike restore, preview does not consult the index: an id with readable files previews even
    // when it is not listed.
    if (!isIdentifier(id) || !readEntry(id, record, out.body))
        return false;
    out.title = unquoteStoredText(record.value(NoteBlock, QStringLiteral("lbNotizTitel_Caption")));
    // A colour text that colorFromText cannot read falls back to the same default as
    // TrashPreview.background.
    out.background = colorFromText(record.value(NoteBlock, QStringLiteral("Color"))).value_or(16777215);
    return true;
}

void FindePapierkorbDateien(const QString &folder, const QString &mask, QStringList &list)
{
    QStringList found;
    // Hidden and system files count too, and every subfolder is searched.
    QDirIterator it(folder, { mask }, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Only the file name is compared, ignoring case, so an index file in any subfolder is left
        // out as well.
        if (it.fileName().compare(IndexName, Qt::CaseInsensitive) != 0)
            found.append(path);
    }
    // Found paths are sorted among themselves and then appended, so paths already in list keep
    // their place ahead of them.
    found.sort();
    list.append(found);
}
