// The restore tool and merkos share no code, yet the tool must find merkos's single-instance
// lock where merkos puts it, or it could restore under a running merkos. This test alone links
// both, to hold the tool's copy of the rule against merkos's own.
#include "platform/singleinstance.h"
#include "restore/restorefiles.h"
#include "testsupport.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// One data-driven test that prepares a runtime folder, starts merkos's own SingleInstance and then
// runs the tool's restoreBackup while that instance is held.
class InstanceLockPathTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void restoreFindsTheRunningProgram_data();
    void restoreFindsTheRunningProgram();
};

void InstanceLockPathTest::restoreFindsTheRunningProgram_data()
{
    // Each value prepares XDG_RUNTIME_DIR another way: a folder only its owner may enter, one that
    // others may also read, a path that does not exist, or no variable at all.
    QTest::addColumn<QString>("runtime"); // "private", "open", "missing" or "unset"
    QTest::newRow("runtime folder of this user") << "private";
    QTest::newRow("runtime folder open to others") << "open";
    QTest::newRow("runtime folder missing") << "missing";
    QTest::newRow("no runtime folder set") << "unset";
}

void InstanceLockPathTest::restoreFindsTheRunningProgram()
{
    QFETCH(QString, runtime);
    QTemporaryDir scratch;
    // Both variables are saved here and put back by the scope guard on every exit, also when a
    // QVERIFY returns early, so later rows start from the caller's environment.
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray oldTmp = qgetenv("TMPDIR");
    const auto restoreEnvironment = qScopeGuard([&] {
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        qputenv("TMPDIR", oldTmp);
    });
    // Qt's temporary path follows TMPDIR on Unix, so anything placed under it during this test
    // stays inside scratch.
    qputenv("TMPDIR", QFile::encodeName(scratch.filePath(QStringLiteral("tmp"))));
    QVERIFY(QDir().mkpath(scratch.filePath(QStringLiteral("tmp"))));
    const QString folder = scratch.filePath(QStringLiteral("run"));
    if (runtime == QLatin1String("unset")) {
        qunsetenv("XDG_RUNTIME_DIR");
    } else {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
        if (runtime != QLatin1String("missing")) {
            QVERIFY(QDir().mkpath(folder));
            // Owner-only access for "private"; "open" adds read and search rights for others.
            QVERIFY(QFile::setPermissions(folder,
                runtime == QLatin1String("private") ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                    : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                        | QFile::ReadOther | QFile::ExeOther));
        }
    }

    // The tool's rule and merkos's must give the same path before the lock is taken.
    SingleInstance merkos;
    QCOMPARE(merkosLockPath(), merkos.lockPath());
    // First means this process now holds the lock, as a running merkos would.
    QCOMPARE(merkos.start(), SingleInstance::Role::First);

    // The trailing slash lets file names be appended directly.
    const QString data = scratch.filePath(QStringLiteral("Daten/"));
    QVERIFY(TestSupport::writeFile(data + QStringLiteral("merki.ini"), "[Notiz1]\r\n"));
    QVERIFY(TestSupport::writeFile(data + QStringLiteral("Backup/alt.ini"), "[Notiz2]\r\n"));
    // With the lock held, restoreBackup must refuse with MerkosRunning, and merki.ini must keep
    // its bytes.
    const RestoreResult result = restoreBackup(data, data + QStringLiteral("Backup/alt.ini"));
    QCOMPARE(result.outcome, RestoreOutcome::MerkosRunning);
    QCOMPARE(TestSupport::readFile(data + QStringLiteral("merki.ini")), QByteArray("[Notiz1]\r\n"));
}

// A console application is enough, as nothing here shows a window.
QTEST_GUILESS_MAIN(InstanceLockPathTest)
#include "instancelockpathtest.moc"
