/*
 * Tests how ProgramFiles finds shipped data. installedDataFolder maps a program folder to
 * share/merkos/ beside its bin folder when that exists; otherwise it uses a configured folder
 * outside the given path. locate looks a name up first next to the executable, then in the data
 * folder. Names that are absolute, climb upward or are empty yield an empty result.
 */
#include "platform/programfiles.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// Where the program finds the files it ships.
class ProgramFilesTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void installationKeepsItsLayoutWherever()
    {
        // An installation unpacked under any folder: bin/ and share/merkos/ side by side.
        QTemporaryDir root;
        // Both paths end in a slash and results are compared as plain strings, so returned folders
        // must carry the trailing slash too.
        const QString program = root.filePath(QStringLiteral("usr/bin/"));
        const QString data = root.filePath(QStringLiteral("usr/share/merkos/"));
        QVERIFY(QDir().mkpath(program) && QDir().mkpath(data));
        QCOMPARE(ProgramFiles::installedDataFolder(program), data);
        QVERIFY(TestSupport::writeFile(data + QStringLiteral("alarm.wav"), "RIFF"));
        QCOMPARE(ProgramFiles::locate(
                     QStringLiteral("alarm.wav"), program, ProgramFiles::installedDataFolder(program)),
            data + QStringLiteral("alarm.wav"));
        // A file beside the executable still wins.
        QVERIFY(TestSupport::writeFile(program + QStringLiteral("alarm.wav"), "RIFF"));
        QCOMPARE(ProgramFiles::locate(
                     QStringLiteral("alarm.wav"), program, ProgramFiles::installedDataFolder(program)),
            program + QStringLiteral("alarm.wav"));

        // Without share/merkos/ beside it (a build tree): the configured installation folder.
        QTemporaryDir build;
        const QString configured = ProgramFiles::installedDataFolder(build.path());
        QVERIFY(configured.endsWith(QLatin1String("/share/merkos/")));
        QVERIFY(!configured.startsWith(build.path()));
    }

    void namesStayBelowTheFolders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd");
        QTest::newRow("up") << QStringLiteral("../secret");
        QTest::newRow("empty") << QString();
    }

    void namesStayBelowTheFolders()
    {
        QFETCH(QString, name);
        QTemporaryDir program;
        QVERIFY(TestSupport::writeFile(program.filePath(QStringLiteral("secret")), "x"));
        // The file "secret" sits one level above the "sub" folder passed in, so the ../secret row
        // would find it if locate let names leave the folder.
        QCOMPARE(ProgramFiles::locate(name, program.filePath(QStringLiteral("sub")), QString()), QString());
    }
};

QTEST_GUILESS_MAIN(ProgramFilesTest)
#include "programfilestest.moc"
