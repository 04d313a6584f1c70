#include "platform/singleinstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char InstanceMode[] = "--instance";

// The child side: "--instance <folder> <arguments...>" plays one start of the program.
int runInstance(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(2);
    SingleInstance instance(QStringLiteral("MerkflitzerNG"), args.value(0));
    if (instance.start(args.mid(1)) == SingleInstance::Role::Second) {
        std::printf("second %s\n", instance.handedOver() ? "handed-over" : "not-handed-over");
        return 0;
    }
    std::printf("first\n");
    std::fflush(stdout);
    return app.exec();
}

} // namespace

class SingleInstanceTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void secondStartHandsOverItsArguments();
    void leftoversOfACrashedRunDoNotBlock();
    void oversizedMessageIsRefused();
    void silentPeerIsDropped();
    void unusableFolderDoesNotStopTheStart();
    void lockLivesOnlyInAPrivateFolder();

private:
    QProcess *startInstance(const QStringList &arguments);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void SingleInstanceTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QProcess *SingleInstanceTest::startInstance(const QStringList &arguments)
{
    auto *process = new QProcess(this);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QCoreApplication::applicationFilePath(),
        QStringList { QLatin1String(InstanceMode), m_dir->path() } + arguments);
    return process;
}

void SingleInstanceTest::secondStartHandsOverItsArguments()
{
    SingleInstance first(QStringLiteral("MerkflitzerNG"), m_dir->path());
    QCOMPARE(first.start({}), SingleInstance::Role::First);
    QSignalSpy spy(&first, &SingleInstance::secondInstanceStarted);

    const QStringList arguments { QStringLiteral("-x"), QStringLiteral("zwei Wörter"), QString() };
    QProcess *second = startInstance(arguments);
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toStringList(), arguments);
    QTRY_COMPARE(second->state(), QProcess::NotRunning);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(second->readAllStandardOutput().trimmed(), QByteArray("second handed-over"));
}

void SingleInstanceTest::leftoversOfACrashedRunDoNotBlock()
{
    QProcess *crashed = startInstance({});
    QVERIFY(crashed->waitForReadyRead(5000));
    QCOMPARE(crashed->readAllStandardOutput().trimmed(), QByteArray("first"));
    crashed->kill();
    QVERIFY(crashed->waitForFinished(5000));

    SingleInstance next(QStringLiteral("MerkflitzerNG"), m_dir->path());
    QVERIFY(QFile::exists(next.lockPath()));
    QVERIFY(QFile::exists(next.socketPath()));
    QCOMPARE(next.start({}), SingleInstance::Role::First);

    // Its socket works: a further start reaches it.
    QSignalSpy spy(&next, &SingleInstance::secondInstanceStarted);
    QProcess *second = startInstance({ QStringLiteral("a") });
    QTRY_COMPARE(spy.count(), 1);
    QTRY_COMPARE(second->state(), QProcess::NotRunning);
    QCOMPARE(second->exitCode(), 0);
}

void SingleInstanceTest::oversizedMessageIsRefused()
{
    SingleInstance first(QStringLiteral("MerkflitzerNG"), m_dir->path());
    QCOMPARE(first.start({}), SingleInstance::Role::First);
    QSignalSpy spy(&first, &SingleInstance::secondInstanceStarted);

    QLocalSocket peer;
    peer.connectToServer(first.socketPath());
    QTRY_COMPARE(peer.state(), QLocalSocket::ConnectedState);
    peer.write(QByteArray("\xff\xff\xff\xff", 4) + QByteArray(1000, 'x'));
    QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(spy.count(), 0);
}

void SingleInstanceTest::silentPeerIsDropped()
{
    SingleInstance first(QStringLiteral("MerkflitzerNG"), m_dir->path());
    QCOMPARE(first.start({}), SingleInstance::Role::First);

    QLocalSocket peer;
    peer.connectToServer(first.socketPath());
    QTRY_COMPARE(peer.state(), QLocalSocket::ConnectedState);
    peer.write(QByteArray("\0\0\0\x10"
                          "abc",
        7));
    QTRY_COMPARE_WITH_TIMEOUT(peer.state(), QLocalSocket::UnconnectedState, 5000);
}

void SingleInstanceTest::unusableFolderDoesNotStopTheStart()
{
    SingleInstance instance(QStringLiteral("MerkflitzerNG"), m_dir->filePath(QStringLiteral("fehlt")));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(instance.start({}), SingleInstance::Role::First);
    QVERIFY(clock.elapsed() < 2500); // not the wait for a first instance
}

int main(int argc, char **argv)
{
    if (argc >= 2 && qstrcmp(argv[1], InstanceMode) == 0)
        return runInstance(argc, argv);
    QCoreApplication app(argc, argv);
    SingleInstanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "singleinstancetest.moc"
