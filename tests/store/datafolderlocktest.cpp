#include "store/datafolderlock.h"
#include "store/notestore.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The id of a process that has ended.
qint64 deadPid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace

// Tests the claim of one program on one data folder: who gets it, and that a stale claim of a
// crash never keeps a start out for good.
class DataFolderLockTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondProgramOnTheFolderIsRefused();
    void leftLocks_data();
    void leftLocks();
    void lockTakenOverWhileAsleep();
    void folderAwayForAMoment();
    void startWithoutAFolder();
};

void DataFolderLockTest::secondProgramOnTheFolderIsRefused()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    DataFolderLock first(folder);
    QCOMPARE(first.lock(), DataFolderLock::Result::Locked);
    // Private like every file of the folder: nothing for group or others.
    QCOMPARE(int(QFile::permissions(folder + DataFolderLock::fileName()) & 0x00FF), 0);

    DataFolderLock second(folder);
    QCOMPARE(second.lock(), DataFolderLock::Result::HeldElsewhere);
    QVERIFY(second.holder().thisComputer);
    QCOMPARE(second.holder().pid, QCoreApplication::applicationPid());
    QVERIFY(second.heldMessage().contains(QString::number(QCoreApplication::applicationPid())));

    first.unlock();
    QCOMPARE(second.lock(), DataFolderLock::Result::Locked);
}

void DataFolderLockTest::leftLocks_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("ageSeconds"); // of the time stamp; negative: in the future
    QTest::addColumn<bool>("taken");

    const QByteArray here = QSysInfo::machineHostName().toUtf8();
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid()) + '\n'
        + QCoreApplication::applicationName().toUtf8() + '\n' + here + '\n';
    // As a run writes it since this boot: machine id, boot id and the start time of its process.
    const auto selfStarted = [&](quint64 ticks) {
        return self + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n'
            + QByteArray::number(ticks) + '\n';
    };
    const quint64 started = DataFolderLock::processStartTicks(QCoreApplication::applicationPid()).value_or(0);
    const QByteArray dead = QByteArray::number(deadPid()) + "\nmerkos\n" + here + '\n';
    const QByteArray elsewhere = "4242\nmerkos\nanderer-rechner-im-netz\n";
    const int stale = int(DataFolderLock::StaleAfterMs / 1000) + 60;

    QTest::newRow("live process here, however old") << self << stale << false;
    QTest::newRow("live process here, its start time") << selfStarted(started) << stale << false;
    // A crashed run's process id given to another process of the same program since.
    QTest::newRow("process id used again here") << selfStarted(started + 100) << 0 << true;
    QTest::newRow("dead process here, fresh") << dead << 0 << true;
    QTest::newRow("other computer, fresh") << elsewhere << 30 << false;
    QTest::newRow("other computer, silent too long") << elsewhere << stale << true;
    // A clock a little ahead of ours makes a lock look young; it is taken once it is old enough.
    QTest::newRow("other computer, stamped a little ahead") << elsewhere << -300 << false;
    // A stamp far ahead was written by a clock gone wrong: waiting for that date would close
    // the folder for as long.
    QTest::newRow("other computer, stamped an hour ahead") << elsewhere << -3600 << true;
    QTest::newRow("other computer, stamped a year ahead") << elsewhere << -365 * 86400 << true;
    QTest::newRow("unreadable, fresh") << QByteArray("\xff\xfe kaputt") << 30 << false;
    QTest::newRow("unreadable, silent too long") << QByteArray("\xff\xfe kaputt") << stale << true;
    QTest::newRow("empty, silent too long") << QByteArray() << stale << true;
}

void DataFolderLockTest::leftLocks()
{
    QFETCH(QByteArray, content);
    QFETCH(int, ageSeconds);
    QFETCH(bool, taken);

    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QString path = folder + DataFolderLock::fileName();
    QVERIFY(TestSupport::writeFile(path, content));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(
        QDateTime::currentDateTimeUtc().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
    file.close();

    DataFolderLock lock(folder);
    QCOMPARE(lock.lock(), taken ? DataFolderLock::Result::Locked : DataFolderLock::Result::HeldElsewhere);
    if (!taken) {
        // Left as it was for its holder.
        QCOMPARE(TestSupport::readFile(path), content);
        QVERIFY(!lock.heldMessage().isEmpty());
    }
}

void DataFolderLockTest::lockTakenOverWhileAsleep()
{
    // A computer that slept past the stale time finds its folder taken over by another: from
    // then on it writes nothing there, and says why at its next write.
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QString path = folder + DataFolderLock::fileName();
    DataFolderLock lock(folder);
    QCOMPARE(lock.lock(), DataFolderLock::Result::Locked);
    NoteStore store;
    store.setDataFolder(folder);
    store.load();
    store.setFolderLock(&lock);
    QSignalSpy failed(&store, &NoteStore::writeFailed);
    store.image().parse("[Notiz1]\r\nlbNotizTitel_Caption=Eins\r\n");
    QVERIFY(store.flush());

    // A lock file that went away (someone tidied up) is simply taken again.
    QVERIFY(QFile::remove(path));
    QVERIFY(lock.isStillHeld());
    QVERIFY(QFile::exists(path));

    const QByteArray other = "4242\nmerkos\nanderer-rechner-im-netz\n";
    QVERIFY(QFile::remove(path));
    QVERIFY(TestSupport::writeFile(path, other));
    store.image().parse("[Notiz1]\r\nlbNotizTitel_Caption=Zwei\r\n");
    QVERIFY(!store.flush());
    QVERIFY(!store.writeBody(1, "{\\rtf1 x}"));
    QVERIFY(!store.isWritable());
    QCOMPARE(failed.size(), 2);
    QVERIFY(failed.first().at(1).toString().contains(QStringLiteral("anderer-rechner-im-netz")));
    QVERIFY(TestSupport::readFile(folder + QStringLiteral("merki.ini")).contains("Eins"));
    QVERIFY(!QFile::exists(folder + QStringLiteral("Notiz1.rtf")));
    QCOMPARE(TestSupport::readFile(path), other); // the new holder's lock is left alone
    lock.unlock();
    QCOMPARE(TestSupport::readFile(path), other);
}

void DataFolderLockTest::folderAwayForAMoment()
{
    // The folder is renamed away and back (a sync tool, the user tidying up): no other program
    // took it, so the writes in between fail and say why, and the ones after it go through.
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/Daten/");
    const QString away = dir.path() + QStringLiteral("/weg");
    QVERIFY(QDir().mkpath(folder));
    DataFolderLock lock(folder);
    QCOMPARE(lock.lock(), DataFolderLock::Result::Locked);
    NoteStore store;
    store.setDataFolder(folder);
    store.load();
    store.setFolderLock(&lock);
    QSignalSpy failed(&store, &NoteStore::writeFailed);
    store.image().parse("[Notiz1]\r\nlbNotizTitel_Caption=Eins\r\n");
    QVERIFY(store.flush());

    QVERIFY(QDir().rename(folder, away));
    store.image().parse("[Notiz1]\r\nlbNotizTitel_Caption=Zwei\r\n");
    QVERIFY(!store.flush());
    QCOMPARE(lock.check(), DataFolderLock::Hold::Unavailable);
    QVERIFY(store.isWritable());
    QCOMPARE(failed.size(), 1);
    const QString reason = failed.first().at(1).toString();
    QVERIFY2(reason.contains(QStringLiteral("nicht da")) && !reason.contains(QStringLiteral("übernommen")),
        qPrintable(reason));

    QVERIFY(QDir().rename(away, folder));
    QVERIFY(store.flush());
    QVERIFY(store.writeBody(1, "{\\rtf1 Zwei}"));
    QVERIFY(TestSupport::readFile(folder + QStringLiteral("merki.ini")).contains("Zwei"));
    QCOMPARE(lock.check(), DataFolderLock::Hold::Held);
    // Still this program's own lock: ending removes it.
    lock.unlock();
    QVERIFY(!QFile::exists(folder + DataFolderLock::fileName()));
}

void DataFolderLockTest::startWithoutAFolder()
{
    // No lock can be made (here: no folder): it is taken as soon as it can be, and until then
    // nothing is written.
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/Daten/");
    DataFolderLock lock(folder);
    QSignalSpy acquired(&lock, &DataFolderLock::acquired);
    QCOMPARE(lock.lock(), DataFolderLock::Result::Unavailable);
    QVERIFY(!lock.unavailableReason().isEmpty());
    QCOMPARE(lock.check(), DataFolderLock::Hold::Unavailable);

    QVERIFY(QDir().mkpath(folder));
    QVERIFY(acquired.wait(DataFolderLock::RetryMs * 3));
    QVERIFY(lock.isLocked());
    DataFolderLock second(folder);
    QCOMPARE(second.lock(), DataFolderLock::Result::HeldElsewhere);
}

QTEST_GUILESS_MAIN(DataFolderLockTest)
#include "datafolderlocktest.moc"
