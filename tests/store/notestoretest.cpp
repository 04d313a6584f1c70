/*
 * Runs NoteStore against a fresh temporary folder for each test: init makes the folder and a store
 * on it, and cleanup deletes both. Data goes in through image().parse, through files written into
 * the folder, or through load(). The tests then check the numbers handed out, the typed keys of
 * note sections, the NotizN.rtf body files, and the cases where merki.ini or a body cannot be read
 * or written. Failures are seen through QSignalSpy on flushFailed and writeFailed, and through the
 * folder listing and file permissions.
 */
#include "store/notestore.h"
#include "store/valueforms.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using TestSupport::crlf;

// The note store without any window: note numbers, the sections of a note, the keys written
// one by one, the body files and the list of every note.
class NoteStoreTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void numbers();
    void sectionsOfANote();
    void typedKeysRead_data();
    void typedKeysRead();
    void typedKeysWrite();
    void alarmItems();
    void bodyFile();
    void unreadableBodyIsNotEmpty();
    void failedWritesAreReported();
    void failedWriteIsToldOnceWithReason();
    void numberOfABodyWithoutRecordIsNeverGiven();
    void numberOfARecordNotYetLoadedIsNeverGiven();
    void unreadableImageWritesNothing_data();
    void unreadableImageWritesNothing();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void writtenFilesAreTheOwnersOnly();
    void missingCreationDate();
    void everyNoteWithOrWithoutWindow();

private:
    // Remade for every test by init and deleted by cleanup.
    NoteStore *m_store = nullptr;
    QTemporaryDir *m_dir = nullptr;
    QString m_folder;
};

void NoteStoreTest::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // The store gets the folder with a trailing slash, and its paths are that string followed by
    // the file name, as bodyFile checks.
    m_folder = m_dir->path() + QLatin1Char('/');
    m_store = new NoteStore(m_folder);
}

void NoteStoreTest::cleanup()
{
    // The store goes before the folder it works in.
    delete m_store;
    delete m_dir;
}

void NoteStoreTest::numbers()
{
    // NextFreeNoteNumber only looks, while reserveNumber also marks the number used.
    QCOMPARE(m_store->NextFreeNoteNumber(), 1);
    QCOMPARE(m_store->reserveNumber(), 1);
    QCOMPARE(m_store->reserveNumber(), 2);
    QCOMPARE(m_store->reserveNumber(), 3);
    // A deleted note's number is free again at once.
    m_store->markNumberUsed(2, false);
    QCOMPARE(m_store->NextFreeNoteNumber(), 2);
    // The used numbers are now 1 and 3.
    QCOMPARE(m_store->usedNumberCount(), 2);
    // Numbers outside 1 … 400 are never taken.
    m_store->markNumberUsed(0);
    m_store->markNumberUsed(401);
    QVERIFY(!m_store->isNumberUsed(0) && !m_store->isNumberUsed(401));
    QCOMPARE(m_store->usedNumberCount(), 2);
    for (int n = 1; n <= MaxNoteNumber; ++n)
        m_store->markNumberUsed(n);
    // With all 400 used, both calls give 0, which is never a note number.
    QCOMPARE(m_store->NextFreeNoteNumber(), 0);
    QCOMPARE(m_store->reserveNumber(), 0);
    QCOMPARE(m_store->usedNumberCount(), MaxNoteNumber);
    m_store->clearUsedNumbers();
    QCOMPARE(m_store->usedNumberCount(), 0);
}

void NoteStoreTest::sectionsOfANote()
{
    m_store->image().parse(crlf("[Notiz1]\nColor=1\n"
                                "[Notiz10]\nColor=2\n"
                                "[notiz1\\lbNotizTitel_Font]\nSize=8\n"
                                "[Notiz1\\lbNotizTitel_Font\\Style]\nfsBold=1\n"
                                "[Notiz1x]\nColor=3\n"
                                "[Notiz1.JvAlarms1_Alarms]\nItem0_Time=0\n"
                                "[Notiz10.JvAlarms1_Alarms]\nItem0_Time=0\n"
                                "[Notiz1\\Other]\nx=1\n"
                                "[Grundeinstellungen]\nNotizen=2\n"));
    // A note owns its main section, its font section and the font's Style section after a
    // backslash, and its alarm section after a dot, in file order and first spelling. Notiz10 and
    // Notiz1x only share a prefix, and Notiz1\Other is no subsection of the note.
    QCOMPARE(m_store->sectionsOf(1),
        QStringList({ QStringLiteral("Notiz1"), QStringLiteral("notiz1\\lbNotizTitel_Font"),
            QStringLiteral("Notiz1\\lbNotizTitel_Font\\Style"), QStringLiteral("Notiz1.JvAlarms1_Alarms") }));
    QCOMPARE(m_store->sectionsOf(10),
        QStringList({ QStringLiteral("Notiz10"), QStringLiteral("Notiz10.JvAlarms1_Alarms") }));
    QVERIFY(m_store->sectionsOf(2).isEmpty());
    QVERIFY(m_store->sectionsOf(0).isEmpty());
    // Only main sections with a valid number count; Grundeinstellungen and Notiz1x do not.
    QCOMPARE(m_store->numbers(), QList<int>({ 1, 10 }));
    QVERIFY(m_store->hasNote(10) && !m_store->hasNote(2));
}

void NoteStoreTest::typedKeysRead_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("color");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<int>("normalSize");
    QTest::addColumn<bool>("onTop");

    // Missing keys give colour -1, visible, not minimised, size 100, not always on top.
    QTest::newRow("missing keys: defaults") << QByteArray() << -1 << true << false << 100 << false;
    QTest::newRow("explicit forms") << QByteArray("Color=65535\nSichtbar=0\nMinimiert=1\nNormalsize=250\n"
                                                  "ImmerSichtbar=1\n")
                                    << 65535 << false << true << 250 << true;
    // Key names match in any case, and one pair of enclosing quotes is dropped before the value is
    // read.
    QTest::newRow("enclosing quotes") << QByteArray("color=\"255\"\nsichtbar='0'\nminimiert=\"1\"\n"
                                                    "normalsize=\"80\"\nimmersichtbar='1'\n")
                                      << 255 << false << true << 80 << true;
    // Flags are read only as 0 or 1, so TRUE is rejected, and any unreadable value gives the
    // default.
    QTest::newRow("wrong form: defaults") << QByteArray("Color=gelb\nSichtbar=nein\nMinimiert=ja\n"
                                                        "Normalsize=hoch\nImmerSichtbar=TRUE\n")
                                          << -1 << true << false << 100 << false;
}

void NoteStoreTest::typedKeysRead()
{
    QFETCH(QByteArray, record);
    m_store->image().parse(crlf("[Notiz3]\n" + record));
    QTEST(int(m_store->color(3)), "color");
    QTEST(m_store->isVisible(3), "visible");
    QTEST(m_store->isMinimised(3), "minimised");
    QTEST(m_store->normalSize(3), "normalSize");
    QTEST(m_store->isAlwaysOnTop(3), "onTop");
}

void NoteStoreTest::typedKeysWrite()
{
    m_store->setColor(4, 0x00FFFF);
    m_store->setVisible(4, false);
    m_store->setMinimised(4, true);
    m_store->setNormalSize(4, 222);
    m_store->setAlwaysOnTop(4, true);
    // The second setVisible rewrites Sichtbar in its own line, so it stays the second key, now 1.
    m_store->setVisible(4, true);
    // Flags are written as 1 and 0, and the colour 0x00FFFF as 65535.
    QCOMPARE(m_store->image().serialize(),
        crlf("[Notiz4]\nColor=65535\nSichtbar=1\nMinimiert=1\nNormalsize=222\nImmerSichtbar=1\n\n"));
    const QDateTime when(QDate(2011, 3, 14), QTime(8, 30));
    m_store->setCreated(4, when);
    QVERIFY(m_store->hasCreated(4));
    QCOMPARE(m_store->created(4), when);
    // A note without Erstelldatum gives an invalid QDateTime.
    QVERIFY(!m_store->created(5).isValid());
}

void NoteStoreTest::alarmItems()
{
    // Decimals keep "." whatever the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Lower-case true counts for this key, unlike TRUE for ImmerSichtbar above.
    m_store->image().parse(crlf("[Notiz2]\nJvAlarms1_Active=true\n"));
    QVERIFY(m_store->isAlarmActive(2));
    QVERIFY(!m_store->isAlarmActive(3));
    QVERIFY(!m_store->hasAlarmItem(2, 0));
    // Reading an absent item gives these defaults.
    const NoteStore::AlarmItem defaults = m_store->alarmItem(2, 0);
    QCOMPARE(defaults.kind, QStringLiteral("tkOneShot"));
    QCOMPARE(defaults.time, 0.0);
    QCOMPARE(defaults.customRepeat, 1.0);
    QCOMPARE(defaults.customUnit, QStringLiteral("Minuten"));
    QCOMPARE(defaults.customValue, 1);

    NoteStore::AlarmItem item;
    item.kind = QStringLiteral("tkDaily");
    item.time = 40000.5;
    item.customRepeat = 0.25;
    item.customUnit = QStringLiteral("Stunden");
    item.customValue = 6;
    m_store->setAlarmItem(2, 0, item);
    m_store->setAlarmItem(2, 1, item);
    const QString section = QStringLiteral("Notiz2.JvAlarms1_Alarms");
    // Keys are named Item<index>_<field> in the dot-named alarms section.
    QCOMPARE(m_store->image().value(section, QStringLiteral("Item0_Time")), QStringLiteral("40000.5"));
    QCOMPARE(m_store->image().value(section, QStringLiteral("Item0_CustomRepeat")), QStringLiteral("0.25"));
    const NoteStore::AlarmItem back = m_store->alarmItem(2, 0);
    QCOMPARE(back.kind, item.kind);
    QCOMPARE(back.time, item.time);
    QCOMPARE(back.customRepeat, item.customRepeat);
    QCOMPARE(back.customUnit, item.customUnit);
    QCOMPARE(back.customValue, item.customValue);

    // The snooze item goes as a whole; item 0 stays.
    m_store->removeAlarmItem(2, 1);
    QVERIFY(!m_store->hasAlarmItem(2, 1) && m_store->hasAlarmItem(2, 0));
    // Five keys, one for each field of an AlarmItem, remain for item 0.
    QCOMPARE(m_store->image().keys(section).size(), 5);
    // Puts the C locale back so later tests in this run do not read with German settings.
    QLocale::setDefault(QLocale::c());
}

void NoteStoreTest::bodyFile()
{
    QCOMPARE(m_store->bodyPath(7), m_folder + QStringLiteral("Notiz7.rtf"));
    // With no file, the status is Missing.
    QCOMPARE(m_store->readBody(7).status, NoteStore::BodyStatus::Missing);
    QVERIFY(!m_store->hasBody(7));
    const QByteArray rtf("{\\rtf1\\ansi Einkauf\\par Milch\\par}");
    QVERIFY(m_store->writeBody(7, rtf));
    QVERIFY(m_store->hasBody(7));
    const NoteStore::Body body = m_store->readBody(7);
    QCOMPARE(body.status, NoteStore::BodyStatus::Read);
    QCOMPARE(body.rtf, rtf);
    // plainText drops the RTF control words and turns each \par into a line end.
    QCOMPARE(m_store->plainText(7), QStringLiteral("Einkauf\nMilch\n"));
    // Written again, the file is replaced as a whole, with no temporary file left behind.
    QVERIFY(m_store->writeBody(7, "{\\rtf1 Brot\\par}"));
    QCOMPARE(TestSupport::readFile(m_store->bodyPath(7)), QByteArray("{\\rtf1 Brot\\par}"));
    QCOMPARE(QDir(m_folder).entryList(QDir::Files), QStringList { QStringLiteral("Notiz7.rtf") });
    // 0 is no note number, so nothing is written.
    QVERIFY(!m_store->writeBody(0, rtf));
}

void NoteStoreTest::unreadableBodyIsNotEmpty()
{
    // Something is there under the body's name but cannot be read as a file: it may be the
    // text, so it is not "missing" (which would let an empty body replace it).
    QVERIFY(QDir(m_folder).mkdir(QStringLiteral("Notiz8.rtf")));
    QCOMPARE(m_store->readBody(8).status, NoteStore::BodyStatus::Unreadable);
    // An unreadable body gives no plain text.
    QVERIFY(m_store->plainText(8).isEmpty());
}

void NoteStoreTest::failedWritesAreReported()
{
    // This store's folder does not exist, so neither merki.ini nor a body can be written in it.
    NoteStore store(m_folder + QStringLiteral("missing/folder/"));
    QSignalSpy failed(&store, &NoteStore::flushFailed);
    store.setColor(1, 5);
    QVERIFY(!store.flush());
    // One failed flush emits flushFailed once, with the full path of merki.ini.
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().first().toString(), m_folder + QStringLiteral("missing/folder/merki.ini"));
    // The change waits in the image for the next flush.
    QCOMPARE(store.color(1), 5);
    QVERIFY(store.image().isDirty());
    // Body writes into the missing folder fail as well.
    QVERIFY(!store.writeBody(1, "{\\rtf1 x}"));

    QSignalSpy fine(m_store, &NoteStore::flushFailed);
    m_store->setColor(1, 5);
    QVERIFY(m_store->flush());
    // A successful flush emits nothing and writes the value to disk.
    QCOMPARE(fine.size(), 0);
    QVERIFY(TestSupport::readFile(m_folder + QStringLiteral("merki.ini")).contains("Color=5"));
}

void NoteStoreTest::failedWriteIsToldOnceWithReason()
{
    QSignalSpy told(m_store, &NoteStore::writeFailed);
    // A folder in the body's place: the rename fails (the tests run as root, so permissions
    // would not stop a write).
    QVERIFY(QDir(m_folder).mkdir(QStringLiteral("Notiz3.rtf")));
    QVERIFY(!m_store->writeBody(3, "{\\rtf1 a}"));
    QVERIFY(!m_store->writeBody(3, "{\\rtf1 b}"));
    // Two failures on the same file emit writeFailed once, with the path and a reason.
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().at(0).toString(), m_store->bodyPath(3));
    const QString reason = told.first().at(1).toString();
    // The reason names the folder in the way ("Ordner").
    QVERIFY2(reason.contains(QStringLiteral("Ordner")), qPrintable(reason));
    QCOMPARE(m_store->lastWriteError(), reason);

    // Written at last: the next failure is news again.
    QVERIFY(QDir(m_folder).rmdir(QStringLiteral("Notiz3.rtf")));
    QVERIFY(m_store->writeBody(3, "{\\rtf1 c}"));
    // A success empties lastWriteError.
    QVERIFY(m_store->lastWriteError().isEmpty());
    QVERIFY(QFile::remove(m_store->bodyPath(3)));
    QVERIFY(QDir(m_folder).mkdir(QStringLiteral("Notiz3.rtf")));
    QVERIFY(!m_store->writeBody(3, "{\\rtf1 d}"));
    QCOMPARE(told.size(), 2);

    // merki.ini behind a dangling link.
    QVERIFY(QFile::link(m_folder + QStringLiteral("gone/merki.ini"), m_folder + QStringLiteral("merki.ini")));
    m_store->setColor(1, 5);
    QVERIFY(!m_store->flush());
    QVERIFY(!m_store->flush());
    // The two failed flushes add one signal, as the failed body writes did.
    QCOMPARE(told.size(), 3);
    QCOMPARE(told.last().at(0).toString(), m_folder + QStringLiteral("merki.ini"));
    QVERIFY(!told.last().at(1).toString().isEmpty());
}

void NoteStoreTest::numberOfABodyWithoutRecordIsNeverGiven()
{
    // Bodies whose records are gone (an unreadable or damaged merki.ini, a failed write): their
    // numbers are somebody's notes.
    QVERIFY(TestSupport::writeFile(m_store->bodyPath(1), "{\\rtf1 kept}"));
    QVERIFY(QFile::link(m_folder + QStringLiteral("elsewhere.rtf"), m_store->bodyPath(2)));
    QVERIFY(QDir(m_folder).mkdir(QStringLiteral("Notiz3.rtf")));
    // The regular file, the dangling link and the folder each hold their number, so 4 is the first
    // free one.
    QCOMPARE(m_store->NextFreeNoteNumber(), 4);
    QCOMPARE(m_store->reserveNumber(), 4);
    QCOMPARE(m_store->reserveNumber(), 5);
    // Handing out numbers leaves the existing body as it was.
    QCOMPARE(TestSupport::readFile(m_store->bodyPath(1)), QByteArray("{\\rtf1 kept}"));
}

void NoteStoreTest::numberOfARecordNotYetLoadedIsNeverGiven()
{
    // While the loader runs, a note without a body file has only its record to show for it.
    m_store->image().parse(crlf("[Notiz1]\nColor=1\n\n[Notiz2]\nColor=2\n"));
    // With the used set emptied, the sections Notiz1 and Notiz2 still keep 1 and 2 from being
    // handed out.
    m_store->clearUsedNumbers();
    QCOMPARE(m_store->NextFreeNoteNumber(), 3);
    QCOMPARE(m_store->reserveNumber(), 3);
    // Reserving 3 leaves note 2's record as it was.
    QCOMPARE(m_store->color(2), 2);
}

void NoteStoreTest::unreadableImageWritesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << QStringLiteral("folder");
    QTest::newRow("over the size limit") << QStringLiteral("large");
    QTest::newRow("FIFO") << QStringLiteral("fifo");
}

void NoteStoreTest::unreadableImageWritesNothing()
{
    QFETCH(QString, kind);
    const QString ini = m_folder + QStringLiteral("merki.ini");
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(m_folder).mkdir(QStringLiteral("merki.ini")));
    } else if (kind == QLatin1String("large")) {
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(IniImage::MaxFileSize + 1)); // sparse: costs no disk
    } else {
        // A FIFO with owner-only rights; mkfifo returns 0 when it was made.
        QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
    }
    // Hidden entries are listed too, so a leftover temporary file would show.
    const QStringList before
        = QDir(m_folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    QCOMPARE(m_store->load(), IniImage::LoadResult::Unreadable);
    // A store whose merki.ini could not be read is read-only, and the reason names the file.
    QVERIFY(!m_store->isWritable());
    QVERIFY(m_store->readOnlyReason().contains(QStringLiteral("merki.ini")));
    QSignalSpy told(m_store, &NoteStore::writeFailed);
    m_store->setColor(1, 5);
    QVERIFY(!m_store->flush());
    QVERIFY(!m_store->writeBody(1, "{\\rtf1 x}"));
    // The flush and the body write are both refused, each with a writeFailed signal; the first
    // carries the read-only reason.
    QCOMPARE(told.size(), 2);
    QCOMPARE(told.first().at(1).toString(), m_store->readOnlyReason());
    // The folder is unchanged: no ini, no body and no temporary file were written.
    QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);

    // A missing merki.ini is a first start: everything may be written.
    NoteStore fresh(m_folder + QStringLiteral("new/"));
    QVERIFY(QDir(m_folder).mkdir(QStringLiteral("new")));
    QCOMPARE(fresh.load(), IniImage::LoadResult::Missing);
    QVERIFY(fresh.isWritable());
}

void NoteStoreTest::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << QStringLiteral("fifo");
    QTest::newRow("link to /dev/zero") << QStringLiteral("zero");
    QTest::newRow("over the size limit") << QStringLiteral("large");
}

void NoteStoreTest::onlyRegularFilesAreRead()
{
    QFETCH(QString, kind);
    const QString path = m_store->bodyPath(1);
    if (kind == QLatin1String("fifo")) {
        // Opening a FIFO for reading would wait for a writer.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("zero")) {
        // /dev/zero yields bytes without end.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A sparse file one byte over the body limit.
        QVERIFY(file.resize(NoteStore::MaxBodyFileBytes + 1));
    }
    // Neither blocks nor reads without end; the entry may be a note, so it is not "missing".
    QCOMPARE(m_store->readBody(1).status, NoteStore::BodyStatus::Unreadable);
    QVERIFY(m_store->plainText(1).isEmpty());
}

void NoteStoreTest::writtenFilesAreTheOwnersOnly()
{
    const QString ini = m_folder + QStringLiteral("merki.ini");
    QVERIFY(TestSupport::writeFile(ini, "[Notiz1]\r\n"));
    QVERIFY(TestSupport::writeFile(m_store->bodyPath(1), "{\\rtf1 old}"));
    for (const QString &path : { ini, m_store->bodyPath(1) })
        QVERIFY(QFile::setPermissions(
            path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    QCOMPARE(m_store->load(), IniImage::LoadResult::Loaded);
    m_store->setColor(1, 7);
    QVERIFY(m_store->flush());
    QVERIFY(m_store->writeBody(1, "{\\rtf1 new}"));
    QVERIFY(m_store->writeBody(2, "{\\rtf1 fresh}"));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    for (const QString &path : { ini, m_store->bodyPath(1), m_store->bodyPath(2) })
        QCOMPARE(QFileInfo(path).permissions() & others, QFile::Permissions());
}

void NoteStoreTest::missingCreationDate()
{
    // Two seconds back, so the check holds even if the stored time loses its fraction of a second.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    // With no date and no body, the current time is filled in.
    m_store->fillMissingCreated(1);
    QVERIFY(m_store->created(1) >= before);

    // With a body file, its time; an existing date is never replaced.
    QVERIFY(m_store->writeBody(2, "{\\rtf1 x}"));
    QFile body(m_store->bodyPath(2));
    QVERIFY(body.open(QIODevice::ReadWrite));
    const QDateTime old(QDate(2010, 5, 1), QTime(12, 0));
    QVERIFY(body.setFileTime(old, QFileDevice::FileModificationTime));
    body.close();
    m_store->fillMissingCreated(2);
    QVERIFY(m_store->created(2).isValid());
    // Only a valid date that is not in the future is required here.
    QVERIFY(m_store->created(2) <= QDateTime::currentDateTime());
    // Kept to show that a later fill leaves this text alone.
    const QString stored = m_store->image().value(QStringLiteral("Notiz2"), QStringLiteral("Erstelldatum"));
    m_store->setCreated(3, old);
    m_store->fillMissingCreated(3);
    QCOMPARE(m_store->created(3), old);
    m_store->fillMissingCreated(2);
    // Filling again leaves the stored text unchanged.
    QCOMPARE(m_store->image().value(QStringLiteral("Notiz2"), QStringLiteral("Erstelldatum")), stored);
}

void NoteStoreTest::everyNoteWithOrWithoutWindow()
{
    QVERIFY(TestSupport::writeFile(m_folder + QStringLiteral("merki.ini"),
        crlf("[Notiz5]\nlbNotizTitel_Caption=\" Einkauf\"\nSichtbar=0\nColor=255\nJvAlarms1_Active=TRUE\n"
             "[Notiz5.JvAlarms1_Alarms]\nItem0_Time=40000.5\n"
             "[Notiz2]\nlbNotizTitel_Caption=Ideen\n"
             "[Grundeinstellungen]\nNotizen=2\n")));
    // Read through load() from the file.
    QCOMPARE(m_store->load(), IniImage::LoadResult::Loaded);
    QVERIFY(m_store->writeBody(5, "{\\rtf1\\ansi Milch\\par}"));

    const QList<NoteStore::NoteInfo> notes = m_store->notes();
    // Grundeinstellungen is no note, and the two notes come sorted by number, 2 before 5, though
    // the file lists 5 first.
    QCOMPARE(notes.size(), 2);
    QCOMPARE(notes[0].number, 2);
    QCOMPARE(notes[0].title, QStringLiteral("Ideen"));
    QVERIFY(notes[0].visible);
    // Note 2 has no Sichtbar, Color or alarm keys, so it shows the defaults: visible, -1,
    // inactive.
    QCOMPARE(notes[0].color, -1);
    QVERIFY(!notes[0].alarmActive);
    QCOMPARE(notes[1].number, 5);
    // One pair of quotes is dropped and the leading blank kept.
    QCOMPARE(notes[1].title, QStringLiteral(" Einkauf"));
    QVERIFY(!notes[1].visible);
    QCOMPARE(notes[1].color, 255);
    QVERIFY(notes[1].alarmActive);
    // alarmTime comes from Item0_Time in the note's alarms section.
    QCOMPARE(notes[1].alarmTime, 40000.5);
    QCOMPARE(m_store->plainText(5), QStringLiteral("Milch\n"));
    // Note 2 has no body file, so it has no text.
    QVERIFY(m_store->plainText(2).isEmpty());
}

QTEST_GUILESS_MAIN(NoteStoreTest)
#include "notestoretest.moc"
