/*
 * Drives a TrashStore over a NoteStore in a fresh temporary data folder with five notes. It checks
 * moves into the Papierkorb folder, restores, deletion for good, previews and the recursive search
 * for trash files. Each move leaves an identifier that names an .ini record and an .rtf body in
 * the trash folder, plus an entry in Papierkorb.ini; restore, deleteForGood and preview take that
 * identifier. The failure tests put a file, a folder or a pipe in the way of a write, then check
 * that merki.ini, the note numbers, the bodies and the trash entries are as they were.
 */
#include "store/inimage.h"
#include "store/notestore.h"
#include "store/noterecord.h"
#include "testsupport.h"
#include "trash/trashstore.h"

#include <QBitArray>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using TestSupport::crlf;
using TestSupport::readFile;
using TestSupport::writeFile;

namespace {

// A distinct RTF body per note, so a test can tell which note a body file came from.
QByteArray body(int n)
{
    return "{\\rtf1\\ansi Text " + QByteArray::number(n) + "\\par}";
}

// A data folder with notes 1 … count, each with a title, a colour, an alarm section and a
// body, flushed to disk.
void addNotes(NoteStore &notes, int count)
{
    // Numbers start at 1 and each note is marked used; the flush puts the image on disk before any
    // trash call.
    for (int n = 1; n <= count; ++n) {
        const QString s = noteSection(n);
        notes.image().setValue(s, QStringLiteral("lbNotizTitel_Caption"), QStringLiteral("Notiz Nummer %1").arg(n));
        notes.image().setValue(s, QStringLiteral("Color"), QStringLiteral("8454143"));
        notes.image().setValue(noteAlarmSection(s), QStringLiteral("Montag"), QStringLiteral("1"));
        notes.writeBody(n, body(n));
        notes.markNumberUsed(n);
    }
    QVERIFY(notes.flush());
}

bool isNoteGone(const NoteStore &notes, int number)
{
    // A note counts as gone only when all three hold: no sections left, its number free and no
    // body file.
    return notes.sectionsOf(number).isEmpty() && !notes.isNumberUsed(number)
        && !QFileInfo::exists(notes.bodyPath(number));
}

// merki.ini cannot be replaced while a folder stands in its place.
void blockMerki(const NoteStore &notes, bool blocked)
{
    const QString path = notes.image().path();
    // Moving merki.ini aside and making a folder under its name makes later writes of merki.ini
    // fail, while its contents stay in the .saved file.
    if (blocked) {
        QFile::rename(path, path + QStringLiteral(".saved"));
        QDir().mkpath(path);
    } else {
        // rmdir removes only an empty folder, which the blocking folder is, before the saved file
        // returns to its place.
        QDir().rmdir(path);
        QFile::rename(path + QStringLiteral(".saved"), path);
    }
}

} // namespace

// Tests moving notes to the trash, restoring them and deleting them for good.
class TrashStoreTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void moveAndRestoreRoundTrip();
    void moveWithoutWindowCopiesTitleAndBody();
    void restoreTakesTheLowestFreeNumber();
    void failedTrashWriteKeepsTheNote_data();
    void failedTrashWriteKeepsTheNote();
    void refusedRestoreLeavesEverything_data();
    void refusedRestoreLeavesEverything();
    void failedFlushRollsTheRestoreBack();
    void failedFlushKeepsTheBodyOfAnErasedNote();
    void takenIdentifiersAreDrawnAgain();
    void identifiersOtherThanLettersAndDigitsAreNotActedOn();
    void deleteForGoodRemovesEntryAndFiles();
    void previewShowsTitleColourAndBody();
    void findsTrashFilesRecursively();

private:
    // Ends in a slash, so file names can be appended directly.
    QString trashFolder() const { return m_dir->path() + QStringLiteral("/Papierkorb/"); }
    QString merkiPath() const { return m_dir->path() + QStringLiteral("/merki.ini"); }
    // Reads Papierkorb.ini from disk afresh, apart from whatever the trash store holds in memory.
    IniImage index() const
    {
        IniImage image(trashFolder() + QStringLiteral("Papierkorb.ini"));
        image.load();
        return image;
    }

    // Built in init and reset in cleanup, so each test starts from five fresh notes.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<NoteStore> m_notes;
    std::unique_ptr<TrashStore> m_trash;
};

void TrashStoreTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_notes = std::make_unique<NoteStore>(m_dir->path() + QLatin1Char('/'));
    m_notes->load();
    addNotes(*m_notes, 5);
    // The trash store is built on the loaded note store, after the notes are on disk.
    m_trash = std::make_unique<TrashStore>(*m_notes, trashFolder());
}

void TrashStoreTest::cleanup()
{
    // Reset in the reverse order of creation: the trash store before the note store it was built
    // on, the folder last.
    m_trash.reset();
    m_notes.reset();
    m_dir.reset();
}

void TrashStoreTest::moveAndRestoreRoundTrip()
{
    const QByteArray windowText = "{\\rtf1\\ansi Neuer Text\\par}";
    const TrashResult moved = m_trash->moveToTrash(3, QStringLiteral("Einkauf"), windowText);
    QVERIFY2(moved.ok, qPrintable(moved.message));
    // Identifiers are ten characters long and pass isIdentifier.
    QVERIFY(TrashStore::isIdentifier(moved.id));
    QCOMPARE(moved.id.size(), 10);
    QVERIFY(isNoteGone(*m_notes, 3));
    // The erased note reached merki.ini on disk.
    QVERIFY(!readFile(merkiPath()).contains("[Notiz3]"));

    // The body comes from the window text passed in, not from the note's body file.
    QCOMPARE(readFile(trashFolder() + moved.id + QStringLiteral(".rtf")), windowText);
    // The record keeps the note's keys as they were, plus the alarm block taken from
    // Notiz3.JvAlarms1_Alarms.
    QCOMPARE(readFile(trashFolder() + moved.id + QStringLiteral(".ini")),
        crlf("[Notiz]\nlbNotizTitel_Caption=Notiz Nummer 3\nColor=8454143\n\n[Alarm]\nMontag=1\n\n"));
    const QVector<TrashEntry> entries = m_trash->entries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].id, moved.id);
    QCOMPARE(entries[0].title, QStringLiteral("Einkauf"));
    // Short date, a blank, long time: "14.03.2011 08:30:00" with a German locale.
    QVERIFY2(entries[0].deleted.contains(QLatin1Char(' ')), qPrintable(entries[0].deleted));
    QVERIFY(!entries[0].deleted.contains(QLatin1Char('\n')));

    // With its number free again the note returns as 3. Sichtbar=1 is added on the way back, and
    // both trash files and the entry go.
    const TrashResult back = m_trash->restore(moved.id, {});
    QVERIFY2(back.ok, qPrintable(back.message));
    QCOMPARE(back.number, 3);
    QVERIFY(m_notes->isNumberUsed(3));
    QCOMPARE(readFile(m_notes->bodyPath(3)), windowText);
    const QByteArray onDisk = readFile(merkiPath());
    QVERIFY(onDisk.contains("[Notiz3]\r\n"));
    QVERIFY(onDisk.contains("lbNotizTitel_Caption=Notiz Nummer 3\r\n"));
    QVERIFY(onDisk.contains("Color=8454143\r\n"));
    QVERIFY(onDisk.contains("Sichtbar=1\r\n"));
    QVERIFY(m_trash->entries().isEmpty());
    QVERIFY(!QFileInfo::exists(trashFolder() + moved.id + QStringLiteral(".ini")));
    QVERIFY(!QFileInfo::exists(trashFolder() + moved.id + QStringLiteral(".rtf")));
}

void TrashStoreTest::moveWithoutWindowCopiesTitleAndBody()
{
    m_notes->image().setValue(QStringLiteral("Notiz2"), QStringLiteral("lbNotizTitel_Caption"), QStringLiteral("\" Zitat \""));
    // Without a title or window text, the title and the body come from the note itself.
    const TrashResult moved = m_trash->moveToTrash(2);
    QVERIFY2(moved.ok, qPrintable(moved.message));
    // The record's quotes go; the blanks go too, as around every value of an INI file.
    QCOMPARE(m_trash->entries().value(0).title, QStringLiteral("Zitat"));
    QCOMPARE(readFile(trashFolder() + moved.id + QStringLiteral(".rtf")), body(2));
    QVERIFY(isNoteGone(*m_notes, 2));

    // A note that was never saved has no body file: it goes with an empty one.
    QFile::remove(m_notes->bodyPath(4));
    const TrashResult empty = m_trash->moveToTrash(4);
    QVERIFY2(empty.ok, qPrintable(empty.message));
    QCOMPARE(readFile(trashFolder() + empty.id + QStringLiteral(".rtf")), QByteArray());

    // Moving a note that is already gone fails, and so does a number above the 400 note places.
    QVERIFY(!m_trash->moveToTrash(4).ok); // already gone
    QVERIFY(!m_trash->moveToTrash(401).ok);
}

void TrashStoreTest::restoreTakesTheLowestFreeNumber()
{
    // Three entries restored the way the trash window does it, the last row first.
    QStringList ids;
    for (int n : { 2, 4, 5 })
        ids.append(m_trash->moveToTrash(n).id);
    // Numbers 2, 4 and 5 are free after the moves, so the lowest is 2.
    QCOMPARE(m_notes->NextFreeNoteNumber(), 2);
    m_notes->markNumberUsed(2); // a new note took number 2 meanwhile
    // With 1, 2 and 3 taken, the entries get 4, 5 and 6 in the order restored: old note 5 becomes
    // 4, note 4 becomes 5 and note 2 becomes 6.
    QCOMPARE(m_trash->restore(ids[2], {}).number, 4);
    QCOMPARE(m_trash->restore(ids[1], {}).number, 5);
    QCOMPARE(m_trash->restore(ids[0], {}).number, 6);
    // The body follows its entry: old note 5's text now sits at number 4.
    QCOMPARE(readFile(m_notes->bodyPath(4)), body(5));
    QCOMPARE(m_notes->image().value(QStringLiteral("Notiz6"), QStringLiteral("lbNotizTitel_Caption")),
        QStringLiteral("Notiz Nummer 2"));
}

void TrashStoreTest::failedTrashWriteKeepsTheNote_data()
{
    QTest::addColumn<QString>("blocker"); // a folder or file put where the trash writes
    // A plain file named Papierkorb stands where the trash folder should be.
    QTest::newRow("no trash folder") << QStringLiteral("Papierkorb");
    // Writing a file below Papierkorb.ini puts a folder where the index file goes.
    QTest::newRow("index unreadable") << QStringLiteral("Papierkorb/Papierkorb.ini/x");
}

void TrashStoreTest::failedTrashWriteKeepsTheNote()
{
    QFETCH(QString, blocker);
    QVERIFY(writeFile(m_dir->path() + QLatin1Char('/') + blocker, "in the way"));
    // merki.ini on disk is captured before the move and must match it byte for byte afterwards.
    const QByteArray before = readFile(merkiPath());

    const TrashResult moved = m_trash->moveToTrash(3, QStringLiteral("Einkauf"), "{\\rtf1 x}");
    QVERIFY(!moved.ok);
    QVERIFY2(moved.message.startsWith(QStringLiteral("Die Notiz konnte nicht in den Papierkorb verschoben werden")),
        qPrintable(moved.message));
    // The note keeps its number, its alarm subsection and its body.
    QVERIFY(m_notes->isNumberUsed(3));
    QVERIFY(m_notes->image().hasSection(QStringLiteral("Notiz3.JvAlarms1_Alarms")));
    QCOMPARE(readFile(m_notes->bodyPath(3)), body(3));
    QCOMPARE(readFile(merkiPath()), before);
    // Nothing half-written stays in the trash folder.
    if (QFileInfo(trashFolder()).isDir())
        QCOMPARE(QDir(trashFolder()).entryList(QDir::Files), QStringList());
}

void TrashStoreTest::refusedRestoreLeavesEverything_data()
{
    QTest::addColumn<QString>("missing"); // extension of the entry file that is taken away
    QTest::addColumn<bool>("pipe"); // a pipe takes its place, which reading would wait on for ever
    QTest::addColumn<bool>("allNumbersUsed");
    QTest::addColumn<QString>("message");
    QTest::newRow("record missing") << ".ini" << false << false << "Ihre Dateien im Papierkorb fehlen";
    QTest::newRow("body missing") << ".rtf" << false << false << "Ihre Dateien im Papierkorb fehlen";
    QTest::newRow("body is a pipe") << ".rtf" << true << false << "Ihre Dateien im Papierkorb fehlen";
    QTest::newRow("all 400 numbers in use") << "" << false << true << "alle 400 Notizplätze sind belegt";
}

void TrashStoreTest::refusedRestoreLeavesEverything()
{
    QFETCH(QString, missing);
    QFETCH(bool, pipe);
    QFETCH(bool, allNumbersUsed);
    QFETCH(QString, message);
    const QString id = m_trash->moveToTrash(3).id;
    // Removing one file of the entry makes the restore find the entry's files missing.
    if (!missing.isEmpty())
        QVERIFY(QFile::remove(trashFolder() + id + missing));
    // The pipe goes where the .rtf was. The test only finishes if restore refuses it instead of
    // waiting to read from it.
    if (pipe)
        QCOMPARE(::mkfifo(QFile::encodeName(trashFolder() + id + missing).constData(), 0600), 0);
    // Marking every number up to MaxNoteNumber leaves none for the restore.
    if (allNumbersUsed) {
        for (int n = 1; n <= MaxNoteNumber; ++n)
            m_notes->markNumberUsed(n);
    }
    // The in-memory image is captured, so any partial restore would show as a difference.
    const QByteArray merki = m_notes->image().serialize();

    const TrashResult result = m_trash->restore(id, {});
    QVERIFY(!result.ok);
    QVERIFY2(result.message.contains(message), qPrintable(result.message));
    QVERIFY(result.message.contains(QStringLiteral("Der Eintrag bleibt im Papierkorb.")));
    QCOMPARE(m_notes->image().serialize(), merki);
    // Number 3 stays free unless the test itself marked every number.
    QCOMPARE(m_notes->isNumberUsed(3), allNumbersUsed);
    QVERIFY(!QFileInfo::exists(m_notes->bodyPath(3)));
    QCOMPARE(m_trash->entries().value(0).id, id);
}

void TrashStoreTest::failedFlushRollsTheRestoreBack()
{
    const QString id = m_trash->moveToTrash(3).id;
    // Leftovers of an earlier note 3 without its main section: put back as they were.
    m_notes->image().setValue(QStringLiteral("Notiz3.JvAlarms1_Alarms"), QStringLiteral("Item1_Time"), QStringLiteral("5"));
    // The leftover is flushed before merki.ini is blocked, so the snapshot below includes it.
    m_notes->flush();
    const QByteArray merki = m_notes->image().serialize();
    blockMerki(*m_notes, true);

    // The restore cannot write merki.ini, so it has to undo everything: the image, number 3, the
    // body file and the trash entry are all checked below.
    const TrashResult result = m_trash->restore(id, {});
    QVERIFY(!result.ok);
    QVERIFY(result.message.startsWith(QStringLiteral("Beim Wiederherstellen ist ein Fehler aufgetreten.")));
    QCOMPARE(m_notes->image().serialize(), merki);
    QVERIFY(!m_notes->isNumberUsed(3));
    QVERIFY(!QFileInfo::exists(m_notes->bodyPath(3)));
    QVERIFY(QFileInfo::exists(trashFolder() + id + QStringLiteral(".ini")));
    QVERIFY(QFileInfo::exists(trashFolder() + id + QStringLiteral(".rtf")));
    QCOMPARE(m_trash->entries().size(), 1);

    blockMerki(*m_notes, false);
    // Once merki.ini can be written again the same entry restores, and the leftover alarm key no
    // longer appears in note 3's alarm section.
    QVERIFY(m_trash->restore(id, {}).ok);
    QVERIFY(!m_notes->image().hasKey(QStringLiteral("Notiz3.JvAlarms1_Alarms"), QStringLiteral("Item1_Time")));
}

void TrashStoreTest::failedFlushKeepsTheBodyOfAnErasedNote()
{
    blockMerki(*m_notes, true);
    // The move itself succeeds although merki.ini cannot be written.
    QVERIFY(m_trash->moveToTrash(3).ok);
    // merki.ini on disk still lists note 3: its body stays with it.
    QVERIFY(readFile(merkiPath() + QStringLiteral(".saved")).contains("[Notiz3]"));
    QCOMPARE(readFile(m_notes->bodyPath(3)), body(3));
    // Number 3 is not handed out again while the file on disk still lists note 3.
    QVERIFY(m_notes->NextFreeNoteNumber() != 3);

    // Once a later write takes the record off the disk, the body goes too.
    blockMerki(*m_notes, false);
    // This move writes merki.ini without note 3, and with that note 3's body goes along with note
    // 4.
    QVERIFY(m_trash->moveToTrash(4).ok);
    QVERIFY(!readFile(merkiPath()).contains("[Notiz3]"));
    QVERIFY(isNoteGone(*m_notes, 3));
    QVERIFY(isNoteGone(*m_notes, 4));
}

void TrashStoreTest::takenIdentifiersAreDrawnAgain()
{
    // Draws in order: AAAA for the first move. For the second move come AAAA again (taken by the
    // first entry), ../x (not letters and digits), BBBB twice (its .rtf exists) and at last CCCC.
    QStringList draws { QStringLiteral("AAAA000000"), QStringLiteral("AAAA000000"), QStringLiteral("../x"),
        QStringLiteral("BBBB000000"), QStringLiteral("BBBB000000"), QStringLiteral("CCCC000000") };
    // This source replaces the random identifiers; each call takes the next draw.
    m_trash->setIdentifierSource([&draws] { return draws.takeFirst(); });
    // A file left behind takes its name too.
    QVERIFY(writeFile(trashFolder() + QStringLiteral("BBBB000000.rtf"), "left over"));

    QCOMPARE(m_trash->moveToTrash(1).id, QStringLiteral("AAAA000000"));
    QCOMPARE(m_trash->moveToTrash(2).id, QStringLiteral("CCCC000000"));
    QCOMPARE(m_trash->entries().size(), 2);
    QCOMPARE(readFile(trashFolder() + QStringLiteral("AAAA000000.rtf")), body(1));
    QCOMPARE(readFile(trashFolder() + QStringLiteral("CCCC000000.rtf")), body(2));
    QCOMPARE(readFile(trashFolder() + QStringLiteral("BBBB000000.rtf")), QByteArray("left over"));
}

void TrashStoreTest::identifiersOtherThanLettersAndDigitsAreNotActedOn()
{
    // Five index sections, of which only ok1 is letters and digits; the others hold path parts, a
    // blank or an empty name.
    QVERIFY(writeFile(trashFolder() + QStringLiteral("Papierkorb.ini"),
        crlf("[../merki]\nTitel=böse\n[..\\merki]\nTitel=auch\n[ok1]\nTitel=gut\n[]\nTitel=leer\n[a b]\nTitel=x\n")));
    // This path lies in the data folder next to merki.ini, where the identifier ../merki would
    // point.
    QVERIFY(writeFile(trashFolder() + QStringLiteral("../merki.rtf"), "not to be touched"));
    const QByteArray merki = readFile(merkiPath());

    const QVector<TrashEntry> entries = m_trash->entries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].id, QStringLiteral("ok1"));
    for (const QString &id : { QStringLiteral("../merki"), QStringLiteral("..\\merki"), QStringLiteral("a b"), QString() }) {
        QVERIFY(!m_trash->deleteForGood(id).ok);
        QVERIFY(!m_trash->restore(id, {}).ok);
        TrashPreview preview;
        QVERIFY(!m_trash->preview(id, preview));
    }
    QCOMPARE(readFile(merkiPath()), merki);
    QCOMPARE(readFile(m_dir->path() + QStringLiteral("/merki.rtf")), QByteArray("not to be touched"));
    // The rejected calls leave the index file as written, with all five sections.
    QCOMPARE(index().sections().size(), 5);
}

void TrashStoreTest::deleteForGoodRemovesEntryAndFiles()
{
    const QString first = m_trash->moveToTrash(1).id;
    const QString second = m_trash->moveToTrash(2).id;
    QVERIFY(m_trash->deleteForGood(first).ok);
    QCOMPARE(m_trash->entries().size(), 1);
    QCOMPARE(m_trash->entries()[0].id, second);
    QVERIFY(!QFileInfo::exists(trashFolder() + first + QStringLiteral(".ini")));
    QVERIFY(!QFileInfo::exists(trashFolder() + first + QStringLiteral(".rtf")));
    QVERIFY(QFileInfo::exists(trashFolder() + second + QStringLiteral(".rtf")));
    // An entry whose files are already gone still leaves the list.
    QFile::remove(trashFolder() + second + QStringLiteral(".rtf"));
    // Deleting still succeeds, and removes the entry, when its .rtf is already gone.
    QVERIFY(m_trash->deleteForGood(second).ok);
    QVERIFY(m_trash->entries().isEmpty());
}

void TrashStoreTest::previewShowsTitleColourAndBody()
{
    const QString id = m_trash->moveToTrash(1).id;
    TrashPreview preview;
    QVERIFY(m_trash->preview(id, preview));
    QCOMPARE(preview.title, QStringLiteral("Notiz Nummer 1"));
    QCOMPARE(preview.background, ColorRef(8454143));
    QCOMPARE(preview.body, body(1));

    // Without a Color key the preview background is 16777215.
    m_notes->image().removeKey(QStringLiteral("Notiz2"), QStringLiteral("Color"));
    const QString white = m_trash->moveToTrash(2).id;
    QVERIFY(m_trash->preview(white, preview));
    QCOMPARE(preview.background, ColorRef(16777215));
}

void TrashStoreTest::findsTrashFilesRecursively()
{
    const QString root = trashFolder();
    // Files at three depths, two with upper-case extensions, plus index files named Papierkorb.ini
    // in two spellings and an .rtf.
    for (const char *name : { "A1.ini", "A1.rtf", "Papierkorb.ini", "alt/B2.INI", "alt/papierkorb.INI", "alt/tief/C3.ini" })
        QVERIFY(writeFile(root + QLatin1String(name), "x"));
    QStringList list { QStringLiteral("schon da") };
    // Found paths are appended after the existing item. Extension matching ignores case,
    // Papierkorb.ini in any case is left out, and the root's files come before those in
    // subfolders.
    FindePapierkorbDateien(root, QStringLiteral("*.ini"), list);
    QCOMPARE(list,
        QStringList({ QStringLiteral("schon da"), root + QStringLiteral("A1.ini"), root + QStringLiteral("alt/B2.INI"),
            root + QStringLiteral("alt/tief/C3.ini") }));
}

QTEST_GUILESS_MAIN(TrashStoreTest)
#include "trashstoretest.moc"
