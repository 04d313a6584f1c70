/*
 * Drives CreateStartupBackup against a fresh temporary data folder for each test function and data
 * row. writeIndex seeds Backup/backups.ini and the old copies; each test then checks the returned
 * outcome and number, the rewritten index and the set of copies on disk. The rotation rows trace
 * how the new number follows the index's Nr, wraps after 999 and drops numbers outside the kept
 * window. The other tests cover byte-exact copying and the recorded time, a missing merki.ini, a
 * failed copy, and an index that names files the backup does not own. IniImage reads the index
 * back, and backupFiles lists the copies by name.
 */
#include "backup/startupbackup.h"
#include "store/inimage.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using TestSupport::readFile;
using TestSupport::writeFile;

namespace {

// Pre-existing copies are named with this date, so their file names differ from the new copy's,
// which uses Now's date, and the rotation test can tell them apart.
const QDate OldDate(2026, 1, 1);
// A time other than midnight, so the recorded backup time carries its time part; the second backup
// in copiesByteForByteAndRecordsTheCopy uses midnight for contrast.
const QDateTime Now(QDate(2026, 12, 9), QTime(23, 45, 12));
const QByteArray MerkiIni = "[Grundeinstellungen]\r\nNotizen=2\r\n";

// Inclusive at both ends, and from greater than to gives an empty list; range(979, 999) holds 21
// numbers.
QList<int> range(int from, int to)
{
    QList<int> list;
    for (int n = from; n <= to; ++n)
        list.append(n);
    return list;
}

// Pads to at least three digits: 7 gives "007", 23 gives "023", and 4711 stays "4711".
QString sectionName(int n)
{
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

} // namespace

// Tests the backup of merki.ini at each start: its index, rotation and the untrusted index.
class StartupBackupTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void rotation_data();
    void rotation();
    void copiesByteForByteAndRecordsTheCopy();
    void withoutMerkiIniNothingHappens();
    void failedCopyIsNotRecordedAndCostsNoBackup();
    void foreignIndexDeletesNothingOutsideItsOwnBackups();

private:
    QString backupFolder() const { return m_dir->filePath(QStringLiteral("Backup/")); }
    QString indexPath() const { return backupFolder() + QStringLiteral("backups.ini"); }
    // An index with Nr = newest and one entry per number, each with its copy made on OldDate,
    // recorded with a Windows path of another computer (only the name counts).
    void writeIndex(int newest, const QList<int> &numbers);
    QStringList backupFiles() const;

    // Recreated in init for every test function and data row, so no backups carry over between
    // them.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_data;
};

void StartupBackupTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Keeps the trailing slash so file names can be appended directly.
    m_data = m_dir->path() + u'/';
    QVERIFY(writeFile(m_data + QStringLiteral("merki.ini"), MerkiIni));
}

void StartupBackupTest::writeIndex(int newest, const QList<int> &numbers)
{
    if (newest == 0 && numbers.isEmpty())
        return; // a fresh data folder: no Backup/ yet
    QVERIFY(QDir().mkpath(backupFolder()));
    IniImage index(indexPath());
    index.setInt(QStringLiteral("common"), QStringLiteral("Nr"), newest);
    for (int n : numbers) {
        const QString name = backupFileName(n, OldDate);
        // Each old copy holds "old", so it can never be mistaken for a copy of merki.ini.
        QVERIFY(writeFile(backupFolder() + name, "old"));
        index.setValue(sectionName(n), QStringLiteral("Sicherungszeitpunkt"), QStringLiteral("01.01.2026 08:00:00"));
        index.setValue(sectionName(n), QStringLiteral("Dateiname"),
            QStringLiteral("C:\\Users\\anna\\AppData\\Roaming\\MerkflitzerNG\\Backup\\") + name);
    }
    QVERIFY(index.flush());
}

QStringList StartupBackupTest::backupFiles() const
{
    // The name filter leaves out backups.ini and folders, and sorting makes the comparison
    // independent of directory order.
    QStringList files = QDir(backupFolder()).entryList({ QStringLiteral("merki_sicherung_*") }, QDir::Files);
    files.sort();
    return files;
}

void StartupBackupTest::rotation_data()
{
    QTest::addColumn<int>("oldNr");
    QTest::addColumn<QList<int>>("existing");
    QTest::addColumn<int>("newNr");
    QTest::addColumn<QList<int>>("kept"); // numbers listed afterwards, old and new

    QTest::newRow("first backup") << 0 << QList<int>() << 1 << QList<int> { 1 };
    // The rows imply a window of 22 copies: at Nr 21 all 22 stay, while at Nr 22 the next number,
    // 23, keeps 2 to 23 and drops 001.
    QTest::newRow("22nd start keeps all") << 21 << range(1, 21) << 22 << range(1, 22);
    QTest::newRow("23rd start drops 001") << 22 << range(1, 22) << 23 << range(2, 23);
    QTest::newRow("24th start drops 002") << 23 << range(2, 23) << 24 << range(3, 24);
    // After 999 the number wraps to 1; the 22 kept are 979 to 999 plus 001, so 978 goes.
    QTest::newRow("wrap from 999 to 1") << 999 << range(978, 999) << 1 << range(979, 999) + QList<int> { 1 };
    // With Nr 5 and copies 983 to 999 plus 1 to 5 (22 in all), number 6 drops 983 and keeps 984 to
    // 999 plus 1 to 6.
    QTest::newRow("after the wrap 979 to 999 rotate too")
        << 5 << range(983, 999) + range(1, 5) << 6 << range(984, 999) + range(1, 6);
    // Number 1 is reused: its old copy, named with OldDate, is replaced by a new one named with
    // Now's date, and 980 to 999 all stay.
    QTest::newRow("reused number replaces its old copy")
        << 999 << QList<int> { 1 } + range(980, 999) << 1 << range(980, 999) + QList<int> { 1 };
    // Sections 100 and 700 lie outside the 22 numbers ending at 6, so they are removed with their
    // copies.
    QTest::newRow("stray sections out of the rotation")
        << 5 << range(1, 5) + QList<int> { 100, 700 } << 6 << range(1, 6);
    // An Nr above 999 restarts at 1; 002 then falls outside the window ending at the new 001 and
    // goes.
    QTest::newRow("garbled Nr starts again at 1") << 4711 << QList<int> { 1, 2 } << 1 << QList<int> { 1 };
}

void StartupBackupTest::rotation()
{
    QFETCH(int, oldNr);
    QFETCH(QList<int>, existing);
    QFETCH(int, newNr);
    QFETCH(QList<int>, kept);
    writeIndex(oldNr, existing);

    const BackupResult result = CreateStartupBackup(m_data, Now);
    QCOMPARE(result.outcome, BackupOutcome::Created);
    QCOMPARE(result.number, newNr);

    IniImage index(indexPath());
    QCOMPARE(index.load(), IniImage::LoadResult::Loaded);
    QCOMPARE(index.value(QStringLiteral("common"), QStringLiteral("Nr")), QString::number(newNr));
    // The index must list common first, then the kept numbers in the order of kept, so after a
    // wrap the new number comes last.
    QStringList expectedSections { QStringLiteral("common") };
    QStringList expectedFiles;
    for (int n : kept) {
        expectedSections.append(sectionName(n));
        // Only the new number's copy carries Now's date; a reused number's old copy must be gone.
        expectedFiles.append(backupFileName(n, n == newNr ? Now.date() : OldDate));
    }
    QCOMPARE(index.sections(), expectedSections);
    expectedFiles.sort();
    QCOMPARE(backupFiles(), expectedFiles);
    QCOMPARE(readFile(result.file), MerkiIni);
}

void StartupBackupTest::copiesByteForByteAndRecordsTheCopy()
{
    // The bytes are not valid UTF-8 and include a NUL and 0xff, so any text conversion during the
    // copy would show. The "" split keeps the \xdf escape from absorbing the e, and the _qba
    // literal keeps the NUL.
    const QByteArray bytes = "[Notiz1]\r\nLbNotizTitel_Caption=Gr\xfc\xdf""e\r\n\x00\xff"_qba;
    QVERIFY(writeFile(m_data + QStringLiteral("merki.ini"), bytes));
    const BackupResult result = CreateStartupBackup(m_data, Now);
    QCOMPARE(result.outcome, BackupOutcome::Created);
    QCOMPARE(result.file, backupFolder() + QStringLiteral("merki_sicherung_nr_001_2026-12-09.ini"));
    QCOMPARE(readFile(result.file), bytes);

    IniImage index(indexPath());
    index.load();
    QCOMPARE(index.value(QStringLiteral("001"), QStringLiteral("Sicherungszeitpunkt")),
        QStringLiteral("09.12.2026 23:45:12"));
    // Unlike the foreign paths written by writeIndex, a fresh entry records the full path of the
    // copy that was made.
    QCOMPARE(index.value(QStringLiteral("001"), QStringLiteral("Dateiname")), result.file);

    // A second start on the same day gets the next number; at midnight the time is left out.
    const BackupResult second = CreateStartupBackup(m_data, QDateTime(Now.date(), QTime(0, 0)));
    // The number comes from the index's Nr, not from the date, so a second copy on the same day
    // does not overwrite the first.
    QCOMPARE(second.number, 2);
    // Reloads to see what the second backup wrote.
    index.load();
    QCOMPARE(index.value(QStringLiteral("002"), QStringLiteral("Sicherungszeitpunkt")), QStringLiteral("09.12.2026"));
    QCOMPARE(backupFiles().size(), 2);
}

void StartupBackupTest::withoutMerkiIniNothingHappens()
{
    QVERIFY(QFile::remove(m_data + QStringLiteral("merki.ini")));
    writeIndex(3, range(1, 3));
    // Captures the bytes so the later check proves the index was not even rewritten.
    const QByteArray before = readFile(indexPath());
    QCOMPARE(CreateStartupBackup(m_data, Now).outcome, BackupOutcome::NoMerkiIni);
    QCOMPARE(readFile(indexPath()), before);
    QCOMPARE(backupFiles().size(), 3);
}

void StartupBackupTest::failedCopyIsNotRecordedAndCostsNoBackup()
{
    // With 22 copies, a successful backup would drop 001, so its survival below shows that
    // rotation only follows a copy that worked.
    writeIndex(22, range(1, 22));
    const QByteArray before = readFile(indexPath());
    // A folder where the copy should go makes the copy fail.
    QVERIFY(QDir().mkpath(backupFolder() + backupFileName(23, Now.date())));
    QCOMPARE(CreateStartupBackup(m_data, Now).outcome, BackupOutcome::CopyFailed);
    QCOMPARE(readFile(indexPath()), before);
    // QDir::Files skips the blocking folder, so a count of 22 means no copy was made and none was
    // deleted.
    QCOMPARE(backupFiles().size(), 22);
    QVERIFY(QFileInfo::exists(backupFolder() + backupFileName(1, OldDate)));
}

void StartupBackupTest::foreignIndexDeletesNothingOutsideItsOwnBackups()
{
    // Files an edited or foreign index names: none of them may go.
    const QString victim = m_data + QStringLiteral("Notiz1.rtf");
    const QString outside = m_dir->filePath(QStringLiteral("elsewhere/merki_sicherung_nr_001_2026-01-01.ini"));
    const QString unlikeBackup = backupFolder() + QStringLiteral("meine_notizen.ini");
    const QString keptCopy = backupFolder() + backupFileName(20, OldDate);
    for (const QString &path : { victim, outside, unlikeBackup, keptCopy })
        QVERIFY(writeFile(path, "keep"));
    // The copy of 001 really lies in Backup/ and goes, whatever folder its entry names.
    const QString ownCopy = backupFolder() + backupFileName(1, OldDate);
    QVERIFY(writeFile(ownCopy, "old"));

    // With Nr 30 the new number is 031 and the window runs from 010 to 031, so the sections 001 to
    // 006 all fall outside it; Notizen is not a number and stays. Their Dateiname values point at
    // another folder, the data file, a relative path, a file not named like a backup, the copy of
    // number 020 and the data folder itself.
    QByteArray index = "[common]\r\nNr=30\r\n"
                       "[001]\r\nDateiname=" + outside.toUtf8() + "\r\n"
                       "[002]\r\nDateiname=" + victim.toUtf8() + "\r\n"
                       "[003]\r\nDateiname=..\\Notiz1.rtf\r\n"
                       "[004]\r\nDateiname=" + unlikeBackup.toUtf8() + "\r\n"
                       "[005]\r\nDateiname=C:\\Backup\\" + backupFileName(20, OldDate).toUtf8() + "\r\n"
                       "[006]\r\nDateiname=" + m_data.toUtf8() + "\r\n"
                       "[Notizen]\r\nDateiname=" + victim.toUtf8() + "\r\n";
    QVERIFY(writeFile(indexPath(), index));

    QCOMPARE(CreateStartupBackup(m_data, Now).outcome, BackupOutcome::Created);
    // keptCopy survives although section 005 names its file, because that copy belongs to number
    // 020, which is still in the window.
    for (const QString &path : { victim, outside, unlikeBackup, keptCopy })
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    QVERIFY(QFileInfo(m_data).isDir());
    // The copy of 001 in Backup/ is deleted even though its entry names a file of the same name in
    // another folder.
    QVERIFY(!QFileInfo::exists(ownCopy));

    IniImage after(indexPath());
    after.load();
    // The non-numeric section keeps its place, the out-of-window sections are gone, and 031 is
    // appended last.
    QCOMPARE(after.sections(),
        (QStringList { QStringLiteral("common"), QStringLiteral("Notizen"), QStringLiteral("031") }));
}

QTEST_GUILESS_MAIN(StartupBackupTest)
#include "startupbackuptest.moc"
