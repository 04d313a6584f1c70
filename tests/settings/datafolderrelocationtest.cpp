/*
 * Tests moving a data folder to a new place and switching the USB marker file on and off, against
 * a scratch tree that init rebuilds before every test. Each test gets a fresh temporary root with
 * an old data folder filled from oldData, an empty program folder, and a reset FakeKey into which
 * move and useExisting write the folder path. Results are checked by comparing folder snapshots
 * before and after, so any lost, altered or stray file shows up as a map difference. Obstacle
 * builds targets that refuse writes, and a test skips when this machine cannot build one.
 */
#include "settings/datafolderrelocation.h"
#include "settings/portablemode.h"
#include "store/datafolderlock.h"
#include "store/registrykey.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using TestSupport::readFile;
using TestSupport::writeFile;
using Problem = DataFolderRelocation::TargetProblem;

namespace {

// The per-user key of the data folder, in memory; it can be told to refuse writes.
class FakeKey final : public RegistryKey
{
public:
    // While refuse is set, create and setValue fail and values stays as it was; removeValue still
    // works.
    bool refuse = false;
    QMap<QString, QString> values;

    // The key always claims to exist, and removeTree changes nothing but reports success.
    bool exists() const override { return true; }
    bool create() override { return !refuse; }
    bool hasValue(const QString &name) const override { return values.contains(name); }
    QString value(const QString &name) const override { return values.value(name); }
    bool setValue(const QString &name, const QString &value) override
    {
        if (refuse)
            return false;
        values[name] = value;
        return true;
    }
    // True only if the name was present, since QMap::remove returns the number of removed entries.
    bool removeValue(const QString &name) override { return values.remove(name) > 0; }
    bool removeTree() override { return true; }
};

// Every file below a folder with its content, by relative path.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // Only files are listed, recursively and including hidden ones; folders do not appear, so an
    // emptied folder leaves no trace in the map and has to be checked on its own.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to the folder, so snapshots of the old folder and the target can be
        // compared entry by entry.
        files.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return files;
}

// A folder that cannot take files: a small file system of its own mounted read-only or full
// when running as root (who may write into any folder), else a folder without write permission.
class Obstacle final
{
public:
    enum class Kind { ReadOnly, Full };

    // Files are written before the folder is locked, because afterwards they could not be created.
    Obstacle(const QString &path, Kind kind, const QMap<QString, QByteArray> &files = {})
        : m_path(path)
    {
        QDir().mkpath(path);
        // Without root a full disk cannot be imitated with permission bits, so ready stays false
        // and the caller skips.
        if (::geteuid() != 0) {
            if (kind == Kind::Full)
                return;
            populate(files);
            // Owner read and execute keep the folder listable and its files readable, but no entry
            // can be added or removed.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
            m_ready = true;
            return;
        }
        // With 64k the tmpfs cannot hold the 100 KiB Notiz2.rtf from oldData, so a move into a
        // Full target runs out of space partway through.
        if (!mount({ QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                QStringLiteral("size=64k"), QStringLiteral("tmpfs"), path }))
            return;
        m_mounted = true;
        populate(files);
        // A Full target stays writable and only lacks space; a ReadOnly one is remounted read-only
        // after populate has written its files.
        if (kind == Kind::ReadOnly
            && !mount({ QStringLiteral("-o"), QStringLiteral("remount,ro"), path }))
            return;
        m_ready = true;
    }
    // Unmounting first lets the permission reset reach the underlying folder, so the temporary
    // root can be deleted with everything in it.
    ~Obstacle()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), { m_path });
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool ready() const { return m_ready; }

private:
    static bool mount(const QStringList &arguments)
    {
        // Only exit code 0 counts; QProcess::execute returns negative values when the program
        // cannot start or crashes.
        return QProcess::execute(QStringLiteral("mount"), arguments) == 0;
    }
    void populate(const QMap<QString, QByteArray> &files)
    {
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            writeFile(m_path + QLatin1Char('/') + it.key(), it.value());
    }

    QString m_path;
    bool m_mounted = false;
    // Set only once the folder really refuses writes in the requested way.
    bool m_ready = false;
};

// A data folder as years of use leave it.
const QMap<QString, QByteArray> &oldData()
{
    // Mixes files a move carries with ones it leaves behind (see leftBehind); Notiz2.rtf is 100
    // KiB so that it overflows a Full obstacle.
    static const QMap<QString, QByteArray> files = {
        { QStringLiteral("merki.ini"), "[Notiz1]\r\n[Notiz2]\r\n" },
        { QStringLiteral("Notiz1.rtf"), "{\\rtf1 eins}" },
        { QStringLiteral("Notiz2.rtf"), QByteArray(100 * 1024, 'x') },
        { QStringLiteral("notiz-vorlage.txt"), "klein geschrieben" },
        { QStringLiteral("QuickAlarms.dat"), "erinnerung" },
        { QStringLiteral("eigenes.txt"), "nicht von uns" },
        { QStringLiteral("Papierkorb/Papierkorb.ini"), "[Papierkorb]\r\n" },
        { QStringLiteral("Papierkorb/Notiz5.rtf"), "{\\rtf1 fünf}" },
        { QStringLiteral("Papierkorb/alt/bleibt.txt"), "unterordner" },
        { QStringLiteral("Backup/backups.ini"), "[Backups]\r\n" },
        { QStringLiteral("Backup/merki_1.ini"), "[Notiz1]\r\n" },
        { QStringLiteral("LiveUpdate/updateinfo.dat"), "update" },
    };
    return files;
}

// What a move leaves in the old folder: what it does not carry, and the old merki.ini.
const QStringList leftBehind = { QStringLiteral("LiveUpdate/updateinfo.dat"), QStringLiteral("Papierkorb/alt/bleibt.txt"),
    QStringLiteral("eigenes.txt"), QStringLiteral("merki.ini") };

} // namespace

// Tests the move of the data folder and the USB stick marker: nothing is ever lost.
class DataFolderRelocationTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void checkTarget_data();
    void checkTarget();
    void moveCarriesEverything();
    void moveLeavesSpecialFiles();
    void failedMoveDeletesNothing_data();
    void failedMoveDeletesNothing();
    void overwriteMovesUnmatchedNotesAside();
    void useExistingOnlyRegisters();
    void portableMarker();
    void portableMarkerThatCannotChange();

private:
    void makeOldData();

    // init replaces the pointer for each test, which destroys the previous QTemporaryDir and
    // removes its tree.
    std::unique_ptr<QTemporaryDir> m_root;
    // m_old and m_program end with a slash, so tests append names directly, as in m_old +
    // "Backup".
    QString m_old;
    QString m_program;
    FakeKey m_key;
};

void DataFolderRelocationTest::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    m_old = m_root->filePath(QStringLiteral("alt/"));
    m_program = m_root->filePath(QStringLiteral("programm/"));
    QDir().mkpath(m_program);
    // Resets refuse and values so that nothing from one test leaks into the next.
    m_key = FakeKey();
    makeOldData();
}

void DataFolderRelocationTest::makeOldData()
{
    const auto &files = oldData();
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        QVERIFY(writeFile(m_old + it.key(), it.value()));
}

void DataFolderRelocationTest::checkTarget_data()
{
    QTest::addColumn<QString>("target"); // relative to the scratch root
    QTest::addColumn<Problem>("problem");
    QTest::newRow("another folder") << "neu" << Problem::None;
    QTest::newRow("inside the data folder") << "alt/unter" << Problem::None;
    // Targets nested in the data folder or above it are accepted; only the folder itself, in any
    // spelling or through a link, a folder that is carried along, and the program folder are
    // refused.
    QTest::newRow("the parent of the data folder") << "." << Problem::None;
    QTest::newRow("the data folder") << "alt" << Problem::SameFolder;
    // The path must be normalised: "alt/../alt/" resolves to alt and is rejected.
    QTest::newRow("the data folder with / and ..") << "alt/../alt/" << Problem::SameFolder;
    QTest::newRow("a link to the data folder") << "link-alt" << Problem::SameFolder;
    QTest::newRow("the trash") << "alt/Papierkorb" << Problem::InsideCarriedFolder;
    QTest::newRow("inside the trash") << "alt/Papierkorb/alt" << Problem::InsideCarriedFolder;
    QTest::newRow("the backups") << "alt/Backup/" << Problem::InsideCarriedFolder;
    QTest::newRow("inside the update folder") << "alt/LiveUpdate/x" << Problem::InsideCarriedFolder;
    QTest::newRow("a link into the trash") << "link-papierkorb" << Problem::InsideCarriedFolder;
    QTest::newRow("the program folder") << "programm" << Problem::ProgramFolder;
    QTest::newRow("inside the program folder") << "programm/daten" << Problem::ProgramFolder;
    // A missing target is reported, not created.
    QTest::newRow("missing") << "fehlt" << Problem::NotAFolder;
    QTest::newRow("a file") << "alt/eigenes.txt" << Problem::NotAFolder;
}

void DataFolderRelocationTest::checkTarget()
{
    QFETCH(QString, target);
    QFETCH(Problem, problem);
    // The root is new for each row, so the folders and links the rows name are made again here.
    for (const char *folder : { "neu", "alt/unter", "alt/LiveUpdate/x", "programm/daten" })
        QDir().mkpath(m_root->filePath(QLatin1String(folder)));
    // On Unix QFile::link makes a symbolic link, so "link-alt" only matches SameFolder if
    // checkTarget resolves links.
    QFile::link(m_root->filePath(QStringLiteral("alt")), m_root->filePath(QStringLiteral("link-alt")));
    QFile::link(m_root->filePath(QStringLiteral("alt/Papierkorb")), m_root->filePath(QStringLiteral("link-papierkorb")));
    QCOMPARE(DataFolderRelocation::checkTarget(m_old, m_root->filePath(target), m_program), problem);
}

void DataFolderRelocationTest::moveCarriesEverything()
{
    const QString target = m_root->filePath(QStringLiteral("neu"));
    QVERIFY(QDir().mkpath(target));
    const DataFolderRelocation::Result result = DataFolderRelocation::move(m_old, target, m_key);
    QVERIFY2(result.ok, qPrintable(result.error));
    // The stored path gains a trailing slash: the target ".../neu" is registered as ".../neu/".
    QCOMPARE(m_key.value(QStringLiteral("Verzeichnis")), target + QLatin1Char('/'));

    // Expected target: oldData without the leftBehind entries, but with merki.ini, which is copied
    // and also stays in the old folder.
    QMap<QString, QByteArray> carried = oldData();
    QMap<QString, QByteArray> kept;
    for (const QString &name : leftBehind)
        kept.insert(name, carried.take(name));
    carried.insert(QStringLiteral("merki.ini"), kept.value(QStringLiteral("merki.ini")));
    QCOMPARE(snapshot(target), carried);
    QCOMPARE(snapshot(m_old), kept);
    // The emptied backup folder is gone; the trash keeps the sub-folder that was not carried.
    QVERIFY(!QFileInfo::exists(m_old + QStringLiteral("Backup")));
    QVERIFY(QFileInfo::exists(m_old + QStringLiteral("Papierkorb/alt")));
}

void DataFolderRelocationTest::moveLeavesSpecialFiles()
{
    // A FIFO among the note files neither blocks the move nor goes along.
    const QString fifo = m_old + QStringLiteral("notiz.fifo");
    // Opening a FIFO for reading blocks until a writer appears, so a move that tried to copy it
    // would hang the test.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QString target = m_root->filePath(QStringLiteral("neu/"));
    QVERIFY(QDir().mkpath(target));
    const DataFolderRelocation::Result result = DataFolderRelocation::move(m_old, target, m_key);
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(!QFileInfo::exists(target + QStringLiteral("notiz.fifo")));
    QVERIFY(QFileInfo::exists(target + QStringLiteral("Notiz1.rtf")));
    QVERIFY(QFileInfo::exists(fifo));
}

void DataFolderRelocationTest::failedMoveDeletesNothing_data()
{
    // -1: none, -2: another program holds the target, else an Obstacle::Kind
    QTest::addColumn<int>("obstacle");
    QTest::addColumn<bool>("registryRefuses");
    QTest::newRow("read-only target") << int(Obstacle::Kind::ReadOnly) << false;
    QTest::newRow("full target") << int(Obstacle::Kind::Full) << false;
    QTest::newRow("folder cannot be registered") << -1 << true;
    QTest::newRow("another program works on the target") << -2 << false;
}

void DataFolderRelocationTest::failedMoveDeletesNothing()
{
    QFETCH(int, obstacle);
    QFETCH(bool, registryRefuses);
    const QString target = m_root->filePath(QStringLiteral("neu"));
    QDir().mkpath(target);
    std::unique_ptr<Obstacle> blocked;
    // The lock exists in every row, but lock() is only called in the -2 row, where it stands for
    // another program.
    DataFolderLock otherProgram(target + QLatin1Char('/'));
    if (obstacle == -2)
        QCOMPARE(otherProgram.lock(), DataFolderLock::Result::Locked);
    if (obstacle >= 0) {
        blocked = std::make_unique<Obstacle>(target, Obstacle::Kind(obstacle));
        if (!blocked->ready())
            QSKIP("This kind of folder can only be made by root here");
    }
    m_key.refuse = registryRefuses;
    // The key starts out pointing at the old folder, so the check below shows the failed move left
    // it untouched.
    m_key.values[QStringLiteral("Verzeichnis")] = m_old;

    const DataFolderRelocation::Result result = DataFolderRelocation::move(m_old, target, m_key);
    QVERIFY(!result.ok);
    // The message must contain both "abgebrochen" and "nichts gelöscht".
    QVERIFY2(result.error.contains(QStringLiteral("abgebrochen")) && result.error.contains(QStringLiteral("nichts gelöscht")),
        qPrintable(result.error));
    QCOMPARE(snapshot(m_old), oldData());
    QCOMPARE(m_key.value(QStringLiteral("Verzeichnis")), m_old);
    // No half-written file is left behind, and no merki.ini that would make the folder look
    // like one that holds data.
    const QStringList names = snapshot(target).keys();
    for (const QString &name : names)
        QVERIFY2(!name.contains(QStringLiteral(".verschieben-")), qPrintable(name));
    // Only the registry row is expected to leave a merki.ini in the target, since there the copy
    // got through and only the registration failed; a blocked target must not look like a data
    // folder.
    QCOMPARE(DataFolderRelocation::holdsData(target), registryRefuses);
}

void DataFolderRelocationTest::overwriteMovesUnmatchedNotesAside()
{
    const QString target = m_root->filePath(QStringLiteral("neu/"));
    // The target already holds foreign data: Notiz1.rtf clashes with an old note, Notiz9.rtf has
    // no match, and Backup already contains a Notiz9.rtf.
    QVERIFY(writeFile(target + QStringLiteral("merki.ini"), "[Notiz9]\r\n"));
    QVERIFY(writeFile(target + QStringLiteral("Notiz1.rtf"), "{\\rtf1 fremd eins}"));
    QVERIFY(writeFile(target + QStringLiteral("Notiz9.rtf"), "{\\rtf1 fremd neun}"));
    QVERIFY(writeFile(target + QStringLiteral("Backup/Notiz9.rtf"), "schon da"));
    QVERIFY(DataFolderRelocation::holdsData(target));

    QVERIFY(DataFolderRelocation::move(m_old, target, m_key).ok);
    QCOMPARE(readFile(target + QStringLiteral("Notiz1.rtf")), oldData().value(QStringLiteral("Notiz1.rtf")));
    QCOMPARE(readFile(target + QStringLiteral("merki.ini")), oldData().value(QStringLiteral("merki.ini")));
    QVERIFY(!QFileInfo::exists(target + QStringLiteral("Notiz9.rtf")));
    QCOMPARE(readFile(target + QStringLiteral("Backup/Notiz9.rtf")), QByteArray("schon da"));
    // The unmatched note is moved into Backup, and because that name is taken it gets " (2)"
    // before the extension.
    QCOMPARE(readFile(target + QStringLiteral("Backup/Notiz9 (2).rtf")), QByteArray("{\\rtf1 fremd neun}"));
}

void DataFolderRelocationTest::useExistingOnlyRegisters()
{
    const QString target = m_root->filePath(QStringLiteral("neu"));
    QVERIFY(writeFile(target + QStringLiteral("/merki.ini"), "[Notiz3]\r\n"));
    // useExisting only registers the folder: nothing is copied and both folders stay as they were.
    QVERIFY(DataFolderRelocation::useExisting(m_key, target).ok);
    QCOMPARE(m_key.value(QStringLiteral("Verzeichnis")), target + QLatin1Char('/'));
    QCOMPARE(snapshot(m_old), oldData());
    QCOMPARE(snapshot(target).keys(), QStringList { QStringLiteral("merki.ini") });

    // With a refusing key, registration fails and the error says the setting could not be saved.
    m_key.refuse = true;
    const DataFolderRelocation::Result refused = DataFolderRelocation::useExisting(m_key, m_old);
    QVERIFY(!refused.ok);
    QVERIFY(refused.error.contains(QStringLiteral("konnte nicht gespeichert werden")));
}

void DataFolderRelocationTest::portableMarker()
{
    QVERIFY(!PortableMode::isOn(m_program));
    // An empty string means success; the marker is an empty usb.dat in the program folder, and
    // switching on or off a second time also succeeds.
    QCOMPARE(PortableMode::switchOn(m_program), QString());
    QVERIFY(PortableMode::isOn(m_program));
    QCOMPARE(readFile(m_program + QStringLiteral("usb.dat")), QByteArray());
    QCOMPARE(PortableMode::switchOn(m_program), QString());
    QCOMPARE(PortableMode::switchOff(m_program), QString());
    QVERIFY(!PortableMode::isOn(m_program));
    QCOMPARE(PortableMode::switchOff(m_program), QString());
}

void DataFolderRelocationTest::portableMarkerThatCannotChange()
{
    {
        // The block ends this Obstacle, unmounting or restoring permissions, before a second one
        // is built on the same path.
        Obstacle locked(m_program, Obstacle::Kind::ReadOnly);
        if (!locked.ready())
            QSKIP("A read-only folder can only be made by root here");
        const QString message = PortableMode::switchOn(m_program);
        QCOMPARE(message,
            QStringLiteral("Der USB-Modus konnte nicht aktiviert werden. Die Datei %1usb.dat kann vom "
                           "Programm nicht erstellt werden.")
                .arg(m_program));
        QVERIFY(!PortableMode::isOn(m_program));
    }
    // usb.dat is written before the folder is locked, so the marker exists but cannot be deleted.
    Obstacle locked(m_program, Obstacle::Kind::ReadOnly, { { QStringLiteral("usb.dat"), QByteArray() } });
    // QVERIFY rather than QSKIP: had a read-only folder been impossible here, the first block
    // would already have skipped the test.
    QVERIFY(locked.ready());
    QCOMPARE(PortableMode::switchOff(m_program),
        QStringLiteral("Der USB-Modus konnte nicht deaktiviert werden. Die Datei %1usb.dat kann vom "
                       "Programm nicht gelöscht werden.")
            .arg(m_program));
    QVERIFY(PortableMode::isOn(m_program));
}

// Runs the tests without a GUI application; the moc include is needed because Q_OBJECT is declared
// in this source file.
QTEST_GUILESS_MAIN(DataFolderRelocationTest)
#include "datafolderrelocationtest.moc"
