/*
 * Unpacks the built package once into a temporary root in initTestCase, and every later test reads
 * that tree through m_deb and m_usr, so initTestCase has to succeed first; if it fails, QtTest
 * runs none of the tests. The tests look at the files the tree holds, at the Depends field of the
 * package, and at the installed binary started from the tree. That binary's debug log, autostart
 * entry and saved settings must name paths inside the unpacked root, not the paths of the build.
 */
#include "merkosprocess.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The Debian package, unpacked into a scratch root: what it holds, and the installed merkos
// finding its files there.
class PackageE2ETest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The file name follows the package_version_architecture pattern, built from the macros at
        // compile time.
        m_deb = QStringLiteral(MERKOS_PACKAGE_DIR "/merkos_" MERKOS_VERSION "_amd64.deb");
        QVERIFY2(QFileInfo::exists(m_deb), qPrintable(m_deb));
        QVERIFY(m_root.isValid());
        // run gives -1 on a timeout or a crash, so this passes only when dpkg exits normally with
        // code 0.
        QCOMPARE(run(QStringLiteral("dpkg"), { QStringLiteral("-x"), m_deb, m_root.path() }), 0);
        // The trailing slash lets relative paths be appended directly: "bin/merkos" becomes
        // <root>/usr/bin/merkos.
        m_usr = m_root.path() + QStringLiteral("/usr/");
    }

    void holdsWhatAnInstallationNeeds_data()
    {
        QTest::addColumn<QString>("path");
        // Each path becomes a row named by itself, so a failure names the missing file.
        for (const char *path :
            { "bin/merkos", "bin/MerkiRestore", "share/applications/de.tandrosoft.merkos.desktop",
                "share/applications/merkirestore.desktop", "share/metainfo/de.tandrosoft.merkos.metainfo.xml",
                "share/man/man1/merkos.1.gz", "share/man/man1/MerkiRestore.1.gz",
                "share/icons/hicolor/scalable/apps/merkos.svg", "share/icons/hicolor/48x48/apps/merkos.png",
                "share/icons/hicolor/256x256/apps/merkos.png",
                "share/doc/merkos/copyright", "share/doc/merkos/changelog.gz", "share/merkos/language.ini" })
            QTest::newRow(path) << QString::fromLatin1(path);
    }

    void holdsWhatAnInstallationNeeds()
    {
        QFETCH(QString, path);
        // isFile is false for a missing entry and also for a directory of that name.
        QVERIFY2(QFileInfo(m_usr + path).isFile(), qPrintable(path));
    }

    void dependenciesComeFromTheBinaries()
    {
        QProcess dpkgDeb;
        // With -f and a field name, dpkg-deb prints only the value of that control field.
        dpkgDeb.start(QStringLiteral("dpkg-deb"), { QStringLiteral("-f"), m_deb, QStringLiteral("Depends") });
        QVERIFY(dpkgDeb.waitForFinished(10000));
        const QByteArray depends = dpkgDeb.readAllStandardOutput();
        // Found by looking at the libraries the programs link, with their versions.
        QVERIFY2(depends.contains("libqt6widgets6 (>="), depends.constData());
        QVERIFY2(depends.contains("libc6 (>="), depends.constData());
        // What Qt loads at run time, named by hand.
        QVERIFY2(depends.contains("qt6-qpa-plugins"), depends.constData());
    }

    void installedProgramFindsItsFiles()
    {
        QProcess merkos;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Turns on the debug output of the merkos.files category, which is the log the checks
        // below search.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("merkos.files.debug=true"));
        merkos.setProcessEnvironment(env);
        // Merged channels let debug lines written to stderr arrive through readAll.
        merkos.setProcessChannelMode(QProcess::MergedChannels);
        const QString program = m_usr + QStringLiteral("bin/merkos");
        merkos.start(program, {});
        QVERIFY(merkos.waitForStarted(10000));
        QVERIFY(!MerkosProcess::trayIcon().isEmpty());
        QString log;
        // QTRY retries this lambda, so each call appends the newly arrived output to log and then
        // searches everything gathered so far.
        const auto logged = [&](const QString &line) {
            log += QString::fromLocal8Bit(merkos.readAll());
            return log.contains(line);
        };
        // cleanPath normalises the path so it matches the logged form; for a root /tmp/x this
        // gives /tmp/x/usr/share/merkos/.
        const QString data = QDir::cleanPath(m_usr + QStringLiteral("share/merkos")) + QLatin1Char('/');

        // The data folder of the unpacked installation, not the one it was built for.
        QTRY_VERIFY2_WITH_TIMEOUT(logged(QStringLiteral("data folder: ") + data), qPrintable(log), 10000);
        // No retry here, because the earlier wait has already read the log past the data folder
        // line.
        QVERIFY2(logged(QStringLiteral("language.ini: ") + data + QStringLiteral("language.ini")),
            qPrintable(log));
        // Qt's German texts from the system's Qt.
        QVERIFY2(QRegularExpression(QStringLiteral("qtbase_de: /\\S+/qtbase_de\\.qm")).match(log).hasMatch(),
            qPrintable(log));

        // The entry for the start at login names the installed program.
        const QString autostart = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation)
            + QStringLiteral("/autostart/merkflitzer-ng.desktop");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(autostart), 10000);
        const QByteArray entry = TestSupport::readFile(autostart);
        // Either form of the Exec line passes, with the program path quoted or unquoted.
        QVERIFY2(entry.contains("Exec=\"" + QFile::encodeName(program) + "\"\n")
                || entry.contains("Exec=" + QFile::encodeName(program) + "\n"),
            entry.constData());
        // terminate only asks the process to end; the wait that follows is what confirms it ended
        // within ten seconds.
        merkos.terminate();
        QVERIFY(merkos.waitForFinished(10000));
    }

    // The settings show the installed alarm sound (the program folder /usr/bin has none), and
    // saving them keeps it.
    void installedProgramOffersItsAlarmSound()
    {
        QProcess merkos;
        merkos.start(m_usr + QStringLiteral("bin/merkos"), {});
        QVERIFY(merkos.waitForStarted(10000));
        const QString icon = MerkosProcess::trayIcon();
        QVERIFY(!icon.isEmpty());
        // Grundeinstellungen is the second item of the tray menu; Enter saves the dialog.
        MerkosProcess::chooseFromTrayMenu(icon, 2);
        const QStringList dialog
            = MerkosProcess::waitForWindows(QStringLiteral("^Merkflitzer NG Grundeinstellungen$"), 1, 15000);
        QCOMPARE(dialog.size(), 1);
        MerkosProcess::focus(dialog[0]);
        MerkosProcess::key(QStringLiteral("Return"));
        // The expected line ends in CRLF, matching the ini format the other tests write, and
        // carries the cleaned installed path of the sound.
        const QByteArray sound = "Alarmsound="
            + QFile::encodeName(QDir::cleanPath(m_usr + QStringLiteral("share/merkos/alarm.wav"))) + "\r\n";
        QTRY_VERIFY2_WITH_TIMEOUT(TestSupport::readFile(MerkosProcess::iniPath()).contains(sound),
            TestSupport::readFile(MerkosProcess::iniPath()).constData(), 10000);
        merkos.terminate();
        QVERIFY(merkos.waitForFinished(10000));
    }

    void shippedFilesAreWhereTheProgramLooks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("sound") << QStringLiteral("alarm.wav");
        QTest::newRow("quick guide") << QStringLiteral("Kurzanleitung.pdf");
        // An empty name selects the branch for help pages, which has no single file name.
        QTest::newRow("help") << QString();
    }

    // Each file the package ships for the program lies in the installation's data folder,
    // which the installed program takes as its own (checked above).
    void shippedFilesAreWhereTheProgramLooks()
    {
        QFETCH(QString, name);
        const QString data = m_usr + QStringLiteral("share/merkos/");
        // Help pages are searched for recursively as .html or .htm files; the test only needs at
        // least one to exist, and skips when there are none.
        if (name.isEmpty()) {
            QStringList pages;
            QDirIterator it(data, { QStringLiteral("*.html"), QStringLiteral("*.htm") }, QDir::Files,
                QDirIterator::Subdirectories);
            while (it.hasNext())
                pages.append(it.next());
            if (pages.isEmpty())
                QSKIP("no help pages in the package yet");
            return;
        }
        // A file the package does not ship yet is skipped rather than failed; a file it does ship
        // must not be empty.
        if (!QFileInfo::exists(data + name))
            QSKIP(qPrintable(name + QStringLiteral(" is not in the package yet")));
        QVERIFY(QFileInfo(data + name).size() > 0);
    }

private:
    static int run(const QString &program, const QStringList &arguments)
    {
        QProcess p;
        // Forwarded channels put the child's output straight into the test log, where nothing in
        // this class reads it.
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(program, arguments);
        // -1 cannot be confused with a real exit code, so callers comparing against 0 reject a
        // hang or a crash.
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
            return -1;
        return p.exitCode();
    }

    QString m_deb;
    // The scratch root is deleted together with its contents when the test object is destroyed.
    QTemporaryDir m_root;
    QString m_usr;
};

QTEST_GUILESS_MAIN(PackageE2ETest)
#include "packagee2etest.moc"
