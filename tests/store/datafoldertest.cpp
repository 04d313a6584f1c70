/*
 * Exercises ResolveDataFolder, the UserSettingsStore keys and protectDataFolder. Each case builds
 * a Machine whose scratch root holds a program folder and an appdata folder, and whose two keys
 * get a fresh number from nextId so that no case sees another's settings. ResolveDataFolder
 * receives the folders and both keys, and the tests check the folder it returns, whether USB mode
 * was chosen, and what it did to the keys and the default folder on the way. The cases expect that
 * finding the folder moves a key only when it holds a value and removes the default folder only
 * when it holds nothing of the user's. The last cases check which mode bits protectDataFolder
 * removes and which notice it returns.
 */
#include "store/datafolder.h"
#include "platform/usersettingsstore.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// One start's surroundings: a program folder, a per-user data location and the two keys,
// kept by QSettings in the scratch home under makers of their own for each case.
struct Machine
{
    // Owns every folder of the case; it is declared first because the members after it are
    // initialised from it in declaration order.
    QTemporaryDir root;
    QString programFolder = root.filePath(QStringLiteral("programm")) + QLatin1Char('/');
    // Unlike the two folders around it, this path has no trailing slash; defaultFolder adds its
    // own.
    QString appData = root.filePath(QStringLiteral("appdata"));
    QString defaultFolder = appData + QStringLiteral("/MerkflitzerNG/");
    UserSettingsStore current;
    UserSettingsStore earlier;

    // The number makes the organisation names unique per case, for example Rerudizove3 and
    // Quavimsoft3.
    explicit Machine(int id)
        : current(QStringLiteral("Rerudizove%1").arg(id), QStringLiteral("MerkflitzerNG"))
        , earlier(QStringLiteral("Quavimsoft%1").arg(id), QStringLiteral("MerkflitzerNG"))
    {
        QDir().mkpath(programFolder);
        QDir().mkpath(appData);
    }
    // The order is program folder, appdata, current key, earlier key; brokenKeyGivesDefaultFolder
    // puts BrokenKey in the current key's place.
    DataFolder resolve() { return ResolveDataFolder({ programFolder, appData, &current, &earlier }); }
};

// A per-user key that can be neither opened nor created (a settings folder that is not writable).
class BrokenKey final : public RegistryKey
{
public:
    // Every operation reports absence or failure, so nothing can be read from or stored in this
    // key.
    bool exists() const override { return false; }
    bool create() override { return false; }
    bool hasValue(const QString &) const override { return false; }
    QString value(const QString &) const override { return {}; }
    bool setValue(const QString &, const QString &) override { return false; }
    bool removeValue(const QString &) override { return false; }
    bool removeTree() override { return false; }
};

// A static counter starting at 0: the first call returns 1, and each later call returns the next
// number.
int nextId()
{
    static int id = 0;
    return ++id;
}

} // namespace

// Tests where the data folder is found, and that finding it never deletes notes.
class DataFolderTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultFolderWithTrash();
    void earlierKeyIsMovedOnlyWithAValue_data();
    void earlierKeyIsMovedOnlyWithAValue();
    void defaultFolderCleanUp_data();
    void defaultFolderCleanUp();
    void usbModeWins();
    void brokenKeyGivesDefaultFolder();
    void removeTreeOnlyTakesTheMakersFolder();
    void privateWithoutUndoingTheOwnersProtection_data();
    void privateWithoutUndoingTheOwnersProtection();
};

void DataFolderTest::defaultFolderWithTrash()
{
    Machine m(nextId());
    const DataFolder folder = m.resolve();
    QCOMPARE(folder.dataFolder, m.defaultFolder);
    QCOMPARE(folder.programFolder, m.programFolder);
    QVERIFY(!folder.usbMode);
    QVERIFY(QFileInfo(m.defaultFolder + QStringLiteral("Papierkorb")).isDir());
    // Resolving creates the current key even though no value was stored in it.
    QVERIFY(m.current.exists());
}

void DataFolderTest::earlierKeyIsMovedOnlyWithAValue_data()
{
    QTest::addColumn<bool>("withValue");
    QTest::addColumn<bool>("moved");
    QTest::newRow("folder") << true << true;
    // withValue true with moved false stores an empty string: such a key is left where it is, and
    // the default folder is used.
    QTest::newRow("empty value") << true << false;
    QTest::newRow("no value") << false << false;
}

void DataFolderTest::earlierKeyIsMovedOnlyWithAValue()
{
    QFETCH(bool, withValue);
    QFETCH(bool, moved);
    Machine m(nextId());
    const QString folder = m.root.filePath(QStringLiteral("verschoben/"));
    QVERIFY(m.earlier.create());
    if (withValue)
        QVERIFY(m.earlier.setValue(QStringLiteral("Verzeichnis"), moved ? folder : QString()));

    const DataFolder resolved = m.resolve();
    // A moved value takes the earlier key away with it; otherwise that key stays.
    QCOMPARE(m.earlier.exists(), !moved);
    QCOMPARE(m.current.hasValue(QStringLiteral("Verzeichnis")), moved);
    QCOMPARE(resolved.dataFolder, moved ? folder : m.defaultFolder);
    QVERIFY(QFileInfo(resolved.dataFolder + QStringLiteral("Papierkorb")).isDir());
    if (moved)
        QCOMPARE(m.current.value(QStringLiteral("Verzeichnis")), folder);
}

void DataFolderTest::defaultFolderCleanUp_data()
{
    QTest::addColumn<QString>("registered"); // relative to the machine's root
    QTest::addColumn<bool>("registeredHasIni");
    QTest::addColumn<QString>("userFile"); // a file of the user's left in the default folder
    QTest::addColumn<bool>("defaultRemoved");
    // The default folder goes only when the registered folder has a merki.ini and the default
    // holds nothing but merki.ini, LiveUpdate data and an empty Papierkorb. A registered path that
    // is the default folder or lies inside it keeps it, however it is spelled.
    QTest::newRow("leftovers of a move") << "d/Notizen/" << true << "" << true;
    QTest::newRow("without trailing slash") << "d/Notizen" << true << "" << true;
    QTest::newRow("a note (existing data used elsewhere)") << "d/Notizen/" << true << "Notiz1.rtf" << false;
    QTest::newRow("a trashed note") << "d/Notizen/" << true << "Papierkorb/Notiz4.rtf" << false;
    QTest::newRow("a backup") << "d/Notizen/" << true << "Backup/merki_1.ini" << false;
    QTest::newRow("quick reminders") << "d/Notizen/" << true << "QuickAlarms.dat" << false;
    QTest::newRow("other folder missing (drive unplugged)") << "fehlt/Notizen/" << false << "" << false;
    QTest::newRow("other folder empty") << "d/Leer/" << false << "" << false;
    QTest::newRow("the default folder itself") << "appdata/MerkflitzerNG/" << true << "" << false;
    QTest::newRow("the default folder, spelled otherwise") << "appdata/./MerkflitzerNG" << true << "" << false;
    QTest::newRow("inside the default folder") << "appdata/MerkflitzerNG/innen/" << true << "" << false;
}

void DataFolderTest::defaultFolderCleanUp()
{
    QFETCH(QString, registered);
    QFETCH(bool, registeredHasIni);
    QFETCH(QString, userFile);
    QFETCH(bool, defaultRemoved);
    Machine m(nextId());
    QVERIFY(TestSupport::writeFile(m.defaultFolder + QStringLiteral("merki.ini"), "[Notiz1]\r\n"));
    QVERIFY(TestSupport::writeFile(m.defaultFolder + QStringLiteral("LiveUpdate/updateinfo.dat"), "x"));
    QVERIFY(QDir().mkpath(m.defaultFolder + QStringLiteral("Papierkorb")));
    if (!userFile.isEmpty())
        QVERIFY(TestSupport::writeFile(m.defaultFolder + userFile, "{\\rtf1 }"));
    const QString folder = m.root.filePath(registered);
    // Only the "d/" rows create the folder; "fehlt/" never exists, and the appdata rows already
    // exist through Machine.
    if (registered.startsWith(QLatin1String("d/")))
        QVERIFY(QDir().mkpath(folder));
    // Adds one slash only when needed: "d/Notizen" gives ".../d/Notizen/merki.ini". In the appdata
    // rows, the merki.ini written above already exists and is not overwritten.
    const QString iniOfRegistered = folder + (folder.endsWith(QLatin1Char('/')) ? "" : "/") + "merki.ini";
    if (registeredHasIni && !QFile::exists(iniOfRegistered))
        QVERIFY(TestSupport::writeFile(iniOfRegistered, "[Notiz2]\r\n"));
    QVERIFY(m.current.create());
    QVERIFY(m.current.setValue(QStringLiteral("Verzeichnis"), folder));

    const DataFolder resolved = m.resolve();
    // The result ends in a slash even when the stored value has none.
    QVERIFY(resolved.dataFolder.endsWith(QLatin1Char('/')));
    // Canonical paths, since the stored spelling such as "appdata/./MerkflitzerNG" differs from
    // the returned one.
    QCOMPARE(QDir(resolved.dataFolder).canonicalPath(), QDir(folder).canonicalPath());
    QCOMPARE(!QFileInfo::exists(m.defaultFolder), defaultRemoved);
    if (!userFile.isEmpty())
        QVERIFY(QFile::exists(m.defaultFolder + userFile));
    if (registeredHasIni)
        QVERIFY(QFile::exists(iniOfRegistered));
}

void DataFolderTest::usbModeWins()
{
    Machine m(nextId());
    // An empty usb.dat is enough; the stored value at 576 is then ignored.
    QVERIFY(TestSupport::writeFile(m.programFolder + QStringLiteral("usb.dat"), ""));
    QVERIFY(m.current.create());
    QVERIFY(m.current.setValue(QStringLiteral("Verzeichnis"), m.root.filePath(QStringLiteral("anders/"))));
    const DataFolder resolved = m.resolve();
    QVERIFY(resolved.usbMode);
    QCOMPARE(resolved.dataFolder, m.programFolder + QStringLiteral("Daten/"));
    QVERIFY(QFileInfo(resolved.dataFolder + QStringLiteral("Papierkorb")).isDir());
}

void DataFolderTest::brokenKeyGivesDefaultFolder()
{
    Machine m(nextId());
    BrokenKey broken;
    // The earlier key gets its value without a create() call first.
    QVERIFY(m.earlier.setValue(QStringLiteral("Verzeichnis"), m.root.filePath(QStringLiteral("alt/"))));
    const DataFolder resolved = ResolveDataFolder({ m.programFolder, m.appData, &broken, &m.earlier });
    // Not the process's current folder; and the earlier key stays, as its value was not moved.
    QCOMPARE(resolved.dataFolder, m.defaultFolder);
    QVERIFY(m.earlier.exists());
}

void DataFolderTest::removeTreeOnlyTakesTheMakersFolder()
{
    UserSettingsStore maker(QStringLiteral("Quavimsoft"), QStringLiteral("MerkflitzerNG"));
    UserSettingsStore sibling(QStringLiteral("Quavimsoft"), QStringLiteral("Anderes"));
    UserSettingsStore other(QStringLiteral("Fremd"), QStringLiteral("Programm"));
    QVERIFY(maker.setValue(QStringLiteral("Verzeichnis"), QStringLiteral("/x/")));
    QVERIFY(sibling.setValue(QStringLiteral("a"), QStringLiteral("1")));
    QVERIFY(other.setValue(QStringLiteral("a"), QStringLiteral("1")));
    // The sibling shares the organisation "Quavimsoft" and must go as well; only the other
    // organisation's key stays.
    QVERIFY(maker.removeTree());
    QVERIFY(!maker.exists());
    QVERIFY(!sibling.exists());
    QVERIFY(other.exists());
}

namespace {

// Returns the twelve low mode bits, or -1 when stat fails, as it does for a missing path.
int modeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

void DataFolderTest::privateWithoutUndoingTheOwnersProtection_data()
{
    QTest::addColumn<int>("folder");
    QTest::addColumn<int>("ini"); // 0: no merki.ini
    QTest::addColumn<int>("subfolders"); // of Backup/ and Papierkorb/ before; 0: missing
    QTest::addColumn<int>("folderAfter");
    QTest::addColumn<int>("iniAfter");
    QTest::addColumn<int>("subfoldersAfter"); // 0: still missing
    QTest::addColumn<QString>("notice"); // what the read-only notice names; empty: none

    // Group and other bits go and missing subfolders are made 0700, but an owner's missing write
    // bit stays: 0555 becomes 0500 and 0444 becomes 0400, and the notice names what is read-only.
    QTest::newRow("open to others") << 0755 << 0644 << 0755 << 0700 << 0600 << 0700 << QString();
    QTest::newRow("first start") << 0700 << 0 << 0 << 0700 << 0 << 0700 << QString();
    QTest::newRow("folder made read-only")
        << 0555 << 0644 << 0755 << 0500 << 0600 << 0700 << QStringLiteral("Datenordner");
    QTest::newRow("merki.ini made read-only")
        << 0700 << 0444 << 0700 << 0700 << 0400 << 0700 << QStringLiteral("merki.ini");
}

void DataFolderTest::privateWithoutUndoingTheOwnersProtection()
{
    QFETCH(int, folder);
    QFETCH(int, ini);
    QFETCH(int, subfolders);
    QFETCH(int, folderAfter);
    QFETCH(int, iniAfter);
    QFETCH(int, subfoldersAfter);
    QFETCH(QString, notice);

    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("Daten/"));
    QVERIFY(QDir().mkpath(data));
    if (ini)
        QVERIFY(TestSupport::writeFile(data + QStringLiteral("merki.ini"), "[Notiz1]\r\n"));
    const QStringList subs { data + QStringLiteral("Backup"), data + QStringLiteral("Papierkorb") };
    for (const QString &sub : subs) {
        if (subfolders) {
            QVERIFY(QDir().mkpath(sub));
            QCOMPARE(::chmod(QFile::encodeName(sub).constData(), mode_t(subfolders)), 0);
        }
    }
    if (ini)
        QCOMPARE(::chmod(QFile::encodeName(data + QStringLiteral("merki.ini")).constData(), mode_t(ini)), 0);
    // The folder's mode is set last, because 0555 would block making merki.ini and the subfolders
    // inside it.
    QCOMPARE(::chmod(QFile::encodeName(data).constData(), mode_t(folder)), 0);

    const QString told = protectDataFolder(data);
    // Read before the restore on the next line, which would otherwise hide the result.
    const int folderMode = modeOf(data);
    ::chmod(QFile::encodeName(data).constData(), 0700); // so that the scratch folder can go
    QCOMPARE(folderMode, folderAfter);
    QCOMPARE(told.isEmpty(), notice.isEmpty());
    // An empty notice is contained in any text, so this check only has force in the rows that name
    // something.
    QVERIFY2(told.contains(notice), qPrintable(told));
    if (ini)
        QCOMPARE(modeOf(data + QStringLiteral("merki.ini")), iniAfter);
    for (const QString &sub : subs)
        QCOMPARE(modeOf(sub), subfoldersAfter ? subfoldersAfter : -1);
}

QTEST_GUILESS_MAIN(DataFolderTest)
#include "datafoldertest.moc"
