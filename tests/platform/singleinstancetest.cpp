/*
 * Tests SingleInstance: a first start holds a lock and a local socket, and later starts hand their
 * command over and exit. Run with --instance, a folder and an optional option, the test binary
 * plays one program start and prints its role. Other tests write to the socket directly, in frames
 * of a 4-byte big-endian length followed by the bytes. The last test drives privateFolder through
 * runtime and temporary folder choices.
 */
#include "platform/singleinstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char InstanceMode[] = "--instance";

// The child side: "--instance <folder> [<option>]" plays one start of the program.
int runInstance(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // After the mode word, index 0 is the folder and index 1 the optional option. An unknown or
    // missing option falls back to Start.
    const QStringList args = app.arguments().mid(2);
    SingleInstance instance(QStringLiteral("MerkflitzerNG"), args.value(0));
    const InstanceCommand command
        = InstanceCommands::fromWireName(args.value(1).toUtf8()).value_or(InstanceCommand::Start);
    // A second start reports and exits with code 0. A first start flushes and stays in its event
    // loop, holding lock and socket until it is killed.
    if (instance.start(command) == SingleInstance::Role::Second) {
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
    void secondStartHandsOverItsCommand_data();
    void secondStartHandsOverItsCommand();
    void onlyKnownCommandsAreTaken_data();
    void onlyKnownCommandsAreTaken();
    void leftoversOfACrashedRunDoNotBlock();
    void silentPeerIsDropped();
    void unusableFolderDoesNotStopTheStart();
    void lockLivesOnlyInAPrivateFolder();

private:
    QProcess *startInstance(const QStringList &arguments);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void SingleInstanceTest::init()
{
    // init runs before every test function, so each test gets a fresh folder and never sees
    // another test's lock or socket.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QProcess *SingleInstanceTest::startInstance(const QStringList &arguments)
{
    // Standard error is forwarded, while standard output is kept for the checks on the child's
    // report.
    auto *process = new QProcess(this);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QCoreApplication::applicationFilePath(),
        QStringList { QLatin1String(InstanceMode), m_dir->path() } + arguments);
    return process;
}

void SingleInstanceTest::secondStartHandsOverItsCommand_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<InstanceCommand>("command");
    QTest::newRow("plain start") << QString() << InstanceCommand::Start;
    QTest::newRow("new note") << QStringLiteral("--new-note") << InstanceCommand::NewNote;
    QTest::newRow("settings") << QStringLiteral("--settings") << InstanceCommand::Settings;
}

void SingleInstanceTest::secondStartHandsOverItsCommand()
{
    QFETCH(QString, option);
    QFETCH(InstanceCommand, command);
    SingleInstance first(QStringLiteral("MerkflitzerNG"), m_dir->path());
    QCOMPARE(first.start(), SingleInstance::Role::First);
    QSignalSpy spy(&first, &SingleInstance::commandReceived);

    QProcess *second = startInstance(option.isEmpty() ? QStringList() : QStringList { option });
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<InstanceCommand>(), command);
    QTRY_COMPARE(second->state(), QProcess::NotRunning);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(second->readAllStandardOutput().trimmed(), QByteArray("second handed-over"));
}

namespace {

// A message as the channel carries it: its length, big-endian, then the bytes.
QByteArray framed(const QByteArray &message)
{
    QByteArray length(4, '\0');
    // Example: a 26-byte message is preceded by the bytes 00 00 00 1A.
    qToBigEndian(quint32(message.size()), length.data());
    return length + message;
}

} // namespace

void SingleInstanceTest::onlyKnownCommandsAreTaken_data()
{
    QTest::addColumn<QByteArray>("wire");
    // Each row must be refused: arguments joined by a null byte, a word that is not an exact
    // command name, an empty message, non-text bytes, and a length field far beyond the 1000 bytes
    // that follow.
    QTest::newRow("command line of old") << framed(QByteArray("/usr/bin/merkos\0--new-note", 26));
    QTest::newRow("unknown word") << framed("--delete-all");
    QTest::newRow("prefix of a command") << framed("--new");
    QTest::newRow("empty") << framed(QByteArray());
    QTest::newRow("binary") << framed(QByteArray("\xff\xfe\0\x01", 4));
    QTest::newRow("length over the limit") << QByteArray(QByteArray("\xff\xff\xff\xff", 4) + QByteArray(1000, 'x'));
}

void SingleInstanceTest::onlyKnownCommandsAreTaken()
{
    QFETCH(QByteArray, wire);
    SingleInstance first(QStringLiteral("MerkflitzerNG"), m_dir->path());
    QCOMPARE(first.start(), SingleInstance::Role::First);
    QSignalSpy spy(&first, &SingleInstance::commandReceived);

    QLocalSocket peer;
    peer.connectToServer(first.socketPath());
    QTRY_COMPARE(peer.state(), QLocalSocket::ConnectedState);
    peer.write(wire);
    // Each of these inputs makes the instance close the connection.
    QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
    // No answer: the sender learns nothing was done.
    QVERIFY(!peer.bytesAvailable() || peer.readAll() != QByteArray("1"));
    // A short wait lets a late commandReceived arrive before the count is checked.
    QTest::qWait(50);
    QCOMPARE(spy.count(), 0);
}

void SingleInstanceTest::leftoversOfACrashedRunDoNotBlock()
{
    // The child is killed, not ended normally, so its lock and socket files stay behind as after a
    // crash.
    QProcess *crashed = startInstance({});
    QVERIFY(crashed->waitForReadyRead(5000));
    QCOMPARE(crashed->readAllStandardOutput().trimmed(), QByteArray("first"));
    crashed->kill();
    QVERIFY(crashed->waitForFinished(5000));

    SingleInstance next(QStringLiteral("MerkflitzerNG"), m_dir->path());
    QVERIFY(QFile::exists(next.lockPath()));
    QVERIFY(QFile::exists(next.socketPath()));
    QCOMPARE(next.start(), SingleInstance::Role::First);

    // Its socket works: a further start reaches it.
    QSignalSpy spy(&next, &SingleInstance::commandReceived);
    QProcess *second = startInstance({ QStringLiteral("--trash") });
    QTRY_COMPARE(spy.count(), 1);
    QTRY_COMPARE(second->state(), QProcess::NotRunning);
    QCOMPARE(second->exitCode(), 0);
}

void SingleInstanceTest::silentPeerIsDropped()
{
    SingleInstance first(QStringLiteral("MerkflitzerNG"), m_dir->path());
    QCOMPARE(first.start(), SingleInstance::Role::First);

    QLocalSocket peer;
    peer.connectToServer(first.socketPath());
    QTRY_COMPARE(peer.state(), QLocalSocket::ConnectedState);
    // The header announces 16 bytes, but only 3 follow. The instance must drop this peer within
    // five seconds instead of waiting forever.
    peer.write(QByteArray("\0\0\0\x10"
                          "abc",
        7));
    QTRY_COMPARE_WITH_TIMEOUT(peer.state(), QLocalSocket::UnconnectedState, 5000);
}

void SingleInstanceTest::unusableFolderDoesNotStopTheStart()
{
    // The folder passed in does not exist. start must still report First, and do so quickly.
    SingleInstance instance(QStringLiteral("MerkflitzerNG"), m_dir->filePath(QStringLiteral("fehlt")));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(instance.start(), SingleInstance::Role::First);
    QVERIFY(clock.elapsed() < 2500); // not the wait for a first instance
}

void SingleInstanceTest::lockLivesOnlyInAPrivateFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray tmp = qgetenv("TMPDIR");
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_RUNTIME_DIR", runtime);
        qputenv("TMPDIR", tmp);
    });
    const QString uid = QString::number(::getuid());
    // With TMPDIR set to the test folder, planted has the name privateFolder would choose there:
    // "merkos-" followed by the uid.
    const QString planted = m_dir->path() + QStringLiteral("/merkos-") + uid;
    const QString open = m_dir->path() + QStringLiteral("/open");
    QVERIFY(QDir().mkpath(planted) && QDir().mkpath(open));
    QCOMPARE(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    qputenv("TMPDIR", QFile::encodeName(m_dir->path()));

    // A runtime folder that others may enter is not used; our own folder in the temporary
    // folder is closed again.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open));
    // planted is opened wide first, so the check can show that privateFolder closes group read and
    // others' read and write on a folder owned by this user.
    QCOMPARE(::chmod(QFile::encodeName(planted).constData(), 0777), 0);
    QCOMPARE(SingleInstance::privateFolder(), planted);
    QCOMPARE(QFileInfo(planted).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
        QFile::Permissions());

    // Without a runtime folder, a folder of that name that another user planted is never used.
    qunsetenv("XDG_RUNTIME_DIR");
    // Handing planted to user and group 65534 takes it away from this user. The folder chosen next
    // must differ from it, belong to this user and be closed to others.
    QCOMPARE(::chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
    const QString chosen = SingleInstance::privateFolder();
    QVERIFY(!chosen.isEmpty() && chosen != planted);
    QCOMPARE(QFileInfo(chosen).ownerId(), ::getuid());
    QCOMPARE(QFileInfo(chosen).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
        QFile::Permissions());
    SingleInstance instance;
    const QFileInfo lockFolder(QFileInfo(instance.lockPath()).absolutePath());
    QVERIFY(lockFolder.absoluteFilePath() != planted);
    QCOMPARE(lockFolder.ownerId(), ::getuid());
    QCOMPARE(instance.start(), SingleInstance::Role::First);

    // A sound runtime folder is used as it is.
    QCOMPARE(::chmod(QFile::encodeName(open).constData(), 0700), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open));
    // The same folder that was refused at 0777 is accepted at 0700, so its mode alone decides.
    QCOMPARE(SingleInstance::privateFolder(), open);
}

int main(int argc, char **argv)
{
    // A start whose first argument is --instance plays the program instead of running the tests.
    if (argc >= 2 && qstrcmp(argv[1], InstanceMode) == 0)
        return runInstance(argc, argv);
    QCoreApplication app(argc, argv);
    SingleInstanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "singleinstancetest.moc"
