#include "store/datafolder.h"
#include "platform/usersettingsstore.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One start's surroundings: a program folder, a per-user data location and the two keys,
// kept by QSettings in the scratch home under makers of their own for each case.
struct Machine
{
    QTemporaryDir root;
    QString programFolder = root.filePath(QStringLiteral("programm")) + QLatin1Char('/');
    QString appData = root.filePath(QStringLiteral("appdata"));
    QString defaultFolder = appData + QStringLiteral("/MerkflitzerNG/");
    UserSettingsStore current;
    UserSettingsStore earlier;

    explicit Machine(int id)
        : current(QStringLiteral("Rerudizove%1").arg(id), QStringLiteral("MerkflitzerNG"))
        , earlier(QStringLiteral("Quavimsoft%1").arg(id), QStringLiteral("MerkflitzerNG"))
    {
        QDir().mkpath(programFolder);
        QDir().mkpath(appData);
    }
    DataFolder resolve() { return ResolveDataFolder({ programFolder, appData, &current, &earlier }); }
};

// A per-user key that can be neither opened nor created (a settings folder that is not writable).
class BrokenKey final : public RegistryKey
{
public:
    bool exists() const override { return false; }
    bool create() override { return false; }
    bool hasValue(const QString &) const override { return false; }
    QString value(const QString &) const override { return {}; }
    bool setValue(const QString &, const QString &) override { return false; }
    bool removeValue(const QString &) override { return false; }
    bool removeTree() override { return false; }
};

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
};

void DataFolderTest::defaultFolderWithTrash()
{
    Machine m(nextId());
    const DataFolder folder = m.resolve();
    QCOMPARE(folder.dataFolder, m.defaultFolder);
    QCOMPARE(folder.programFolder, m.programFolder);
    QVERIFY(!folder.usbMode);
    QVERIFY(QFileInfo(m.defaultFolder + QStringLiteral("Papierkorb")).isDir());
    QVERIFY(m.current.exists());
}

void DataFolderTest::earlierKeyIsMovedOnlyWithAValue_data()
{
    QTest::addColumn<bool>("withValue");
    QTest::addColumn<bool>("moved");
    QTest::newRow("folder") << true << true;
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
    if (registered.startsWith(QLatin1String("d/")))
        QVERIFY(QDir().mkpath(folder));
    const QString iniOfRegistered = folder + (folder.endsWith(QLatin1Char('/')) ? "" : "/") + "merki.ini";
    if (registeredHasIni && !QFile::exists(iniOfRegistered))
        QVERIFY(TestSupport::writeFile(iniOfRegistered, "[Notiz2]\r\n"));
    QVERIFY(m.current.create());
    QVERIFY(m.current.setValue(QStringLiteral("Verzeichnis"), folder));

    const DataFolder resolved = m.resolve();
    QVERIFY(resolved.dataFolder.endsWith(QLatin1Char('/')));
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
    QVERIFY(maker.removeTree());
    QVERIFY(!maker.exists());
    QVERIFY(!sibling.exists());
    QVERIFY(other.exists());
}

QTEST_GUILESS_MAIN(DataFolderTest)
#include "datafoldertest.moc"
