/*
 * Exercises writeFileAtomically and writeFailureReason with data-driven QTest slots, each case
 * working in its own QTemporaryDir so that no state is shared between cases. Files are prepared
 * with TestSupport helpers and then checked by reading the content back, listing the folder
 * including hidden entries, and reading the mode bits. The cases expect the content to be replaced
 * whole, no stray temporary file to remain, the old content and an error text to survive a
 * failure, links to be written through to their target, and the owner's own bits to be kept while
 * group and others lose theirs.
 */
#include "store/atomicfile.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

// Tests the atomic replacement of data files.
class AtomicFileTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replacesContentAndLeavesNoTemporaryFile_data();
    void replacesContentAndLeavesNoTemporaryFile();
    void failureLeavesOldFileAndNoTemporaryFile();
    void writesForTheOwnerOnly();
    void reasonsInGerman_data();
    void reasonsInGerman();
    void replacesTheTargetOfASymbolicLink();
    void linkErrorsNameTheFolderThatRefused_data();
    void linkErrorsNameTheFolderThatRefused();
    void keepsTheOwnersChoice_data();
    void keepsTheOwnersChoice();
};

void AtomicFileTest::replacesContentAndLeavesNoTemporaryFile_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("sync");
    // The sync flag is passed as the third argument; a new file is only tried synced.
    QTest::newRow("new file, synced") << false << true;
    QTest::newRow("existing file, synced") << true << true;
    QTest::newRow("existing file, no sync") << true << false;
}

void AtomicFileTest::replacesContentAndLeavesNoTemporaryFile()
{
    QFETCH(bool, existing);
    QFETCH(bool, sync);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("merki.ini"));
    if (existing)
        QVERIFY(TestSupport::writeFile(path, "old content that is longer than the new"));

    QString error;
    // The explicit length 7 keeps the embedded NUL and the trailing 'x'; built from a C string,
    // the data would end after "new\r\n". The CR LF shows that no line-ending translation happens.
    QVERIFY2(writeFileAtomically(path, QByteArray("new\r\n\0x", 7), sync, &error), qPrintable(error));
    QCOMPARE(TestSupport::readFile(path), QByteArray("new\r\n\0x", 7));
    // QDir::Hidden also lists dot-named entries, so a leftover temporary file with a hidden name
    // would lengthen this list.
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("merki.ini") });
}

void AtomicFileTest::failureLeavesOldFileAndNoTemporaryFile()
{
    QTemporaryDir dir;
    // The tests run as root, so a read-only folder would not stop the write; a target whose
    // parent is a regular file does.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    QVERIFY(TestSupport::writeFile(blocker, "x"));
    QString error;
    // The target's parent is a regular file, so no file can be created next to the target and the
    // call must fail and fill the error.
    QVERIFY(!writeFileAtomically(blocker + QStringLiteral("/merki.ini"), "data", true, &error));
    QVERIFY(!error.isEmpty());

    // A target that is a folder: the rename fails after the temporary file was written.
    const QString folderTarget = dir.filePath(QStringLiteral("target"));
    // The subfolder makes the target a non-empty folder, which a rename of a file onto it cannot
    // replace.
    QVERIFY(QDir().mkpath(folderTarget + QStringLiteral("/inside")));
    QVERIFY(!writeFileAtomically(folderTarget, "data"));
    QVERIFY(QFileInfo(folderTarget + QStringLiteral("/inside")).isDir());

    QCOMPARE(TestSupport::readFile(blocker), QByteArray("x"));
    // QDir::Files leaves out the target folder, so only "blocker" may remain: neither failure may
    // leave a temporary file behind.
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("blocker") });
}

void AtomicFileTest::writesForTheOwnerOnly()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.rtf"));
    QVERIFY(TestSupport::writeFile(path, "old"));
    // A file that others could read before becomes private with its next write.
    QVERIFY(QFile::setPermissions(
        path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(writeFileAtomically(path, "new"));
    // ExeOwner is part of the mask, so an execute bit added by the write would also fail; from
    // 0644 only 0600 passes.
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFile::Permissions others
        = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    QCOMPARE(QFileInfo(path).permissions() & (owner | others), QFile::ReadOwner | QFile::WriteOwner);
}

void AtomicFileTest::reasonsInGerman_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("disk full") << ENOSPC << QStringLiteral("Der Datenträger ist voll.");
    QTest::newRow("quota") << EDQUOT << QStringLiteral("Der Datenträger ist voll.");
    QTest::newRow("no permission") << EACCES << QStringLiteral("Keine Schreibrechte für /data/Merk.");
    QTest::newRow("read-only") << EROFS
                               << QStringLiteral("Der Datenträger mit /data/Merk ist schreibgeschützt.");
}

void AtomicFileTest::reasonsInGerman()
{
    QFETCH(int, code);
    QFETCH(QString, expected);
    // The expected texts name the folder /data/Merk, not the file Notiz1.rtf.
    QCOMPARE(writeFailureReason(code, QStringLiteral("/data/Merk/Notiz1.rtf")), expected);
}

void AtomicFileTest::replacesTheTargetOfASymbolicLink()
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("sync/merki.ini"));
    const QString link = dir.filePath(QStringLiteral("merki.ini"));
    QVERIFY(TestSupport::writeFile(real, "old"));
    // QFile::link takes the target first: this makes "merki.ini" a link to "sync/merki.ini".
    QVERIFY(QFile::link(real, link));
    QVERIFY(writeFileAtomically(link, "new"));
    // The link must still be a link, so the new content went to its target instead of replacing
    // the link with a regular file.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(TestSupport::readFile(real), QByteArray("new"));
}

void AtomicFileTest::linkErrorsNameTheFolderThatRefused_data()
{
    QTest::addColumn<bool>("writeProtected"); // else the target's folder is missing
    QTest::newRow("target folder missing") << false;
    QTest::newRow("target folder write-protected") << true;
}

void AtomicFileTest::linkErrorsNameTheFolderThatRefused()
{
    QFETCH(bool, writeProtected);
    // Root ignores missing write bits, so the protected folder would not refuse it.
    if (writeProtected && ::geteuid() == 0)
        QSKIP("root writes into a write-protected folder");
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("Daten"));
    const QString elsewhere = dir.filePath(QStringLiteral("woanders/Sync"));
    QVERIFY(QDir().mkpath(data));
    if (writeProtected) {
        QVERIFY(TestSupport::writeFile(elsewhere + QStringLiteral("/Notiz1.rtf"), "old"));
        // The owner keeps only read and search (0500) on the folder, so no new entry can be made
        // inside it. In the other row the folder is never created and the link dangles.
        QVERIFY(QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::ExeOwner));
    }
    const QString link = data + QStringLiteral("/Notiz1.rtf");
    QVERIFY(QFile::link(elsewhere + QStringLiteral("/Notiz1.rtf"), link));
    QString error;
    QVERIFY(!writeFileAtomically(link, "new", true, &error));
    // Write permission comes back before the checks, so that QTemporaryDir can remove the folder
    // even when the next check fails.
    QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The error must name the folder of the link's target in native separators, not the folder
    // that holds the link.
    QVERIFY2(error.contains(QDir::toNativeSeparators(elsewhere)), qPrintable(error));
}

void AtomicFileTest::keepsTheOwnersChoice_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("written");
    QTest::addColumn<int>("after");
    // Group and other bits are dropped while the owner's bits stay, so 0664 becomes 0600 and 0750
    // becomes 0700; a file without an owner write bit is refused and keeps its mode.
    QTest::newRow("open to others") << 0664 << true << 0600;
    QTest::newRow("owner may also run it") << 0750 << true << 0700;
    QTest::newRow("made read-only by its owner") << 0444 << false << 0444;
    QTest::newRow("owner's read-only, private") << 0400 << false << 0400;
}

void AtomicFileTest::keepsTheOwnersChoice()
{
    QFETCH(int, before);
    QFETCH(bool, written);
    QFETCH(int, after);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("merki.ini"));
    QVERIFY(TestSupport::writeFile(path, "old"));
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    // chmod sets the row's exact octal mode; the stat below reads back all twelve low bits, so any
    // extra bit would fail the comparison.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(before)), 0);
    QString error;
    QCOMPARE(writeFileAtomically(path, "new", true, &error), written);
    QCOMPARE(TestSupport::readFile(path), written ? QByteArray("new") : QByteArray("old"));
    // A refused file is reported as write-protected.
    if (!written)
        QVERIFY2(error.contains(QStringLiteral("schreibgeschützt")), qPrintable(error));
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 07777), after);
}

QTEST_GUILESS_MAIN(AtomicFileTest)
#include "atomicfiletest.moc"
