#include "platform/singleinstance.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A message is a 4-byte big-endian length and the name of one command.
constexpr quint32 MaxMessageBytes = 32;
constexpr int ClientTimeoutMs = 3000;
constexpr int ServerTimeoutMs = 2000;
constexpr char Ack = '1';

QString instanceFolder(const QString &folder)
{
    return folder.isEmpty() ? SingleInstance::privateFolder() : folder;
}

// A real folder (no link) that belongs to this user and that nobody else may enter.
bool isPrivateFolder(const QString &path)
{
    struct stat info;
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &info) == 0
        && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

QByteArray encode(InstanceCommand command)
{
    const QByteArray payload = InstanceCommands::wireName(command);
    QByteArray message(4, '\0');
    qToBigEndian(quint32(payload.size()), message.data());
    return message + payload;
}

// The socket folder is private already; the peer's credentials make sure of it.
bool peerIsThisUser(const QLocalSocket *socket)
{
    ucred peer = {};
    socklen_t length = sizeof peer;
    return ::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0
        && peer.uid == ::getuid();
}

} // namespace

QString SingleInstance::privateFolder()
{
    // Another user must not be able to plant a lock or a socket that makes this program
    // believe it runs already: only a folder of our own, closed to everybody else, will do.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime))
        return runtime;
    const QString shared = QDir::tempPath() + QStringLiteral("/merkos-") + QString::number(::getuid());
    const QByteArray sharedName = QFile::encodeName(shared);
    ::mkdir(sharedName.constData(), 0700);
    struct stat info;
    // Ours but opened up by someone (a umask, a copy): close it again.
    if (::lstat(sharedName.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid())
        ::chmod(sharedName.constData(), 0700);
    if (isPrivateFolder(shared))
        return shared;
    // The name is taken by someone else: a fresh folder of our own. A second start cannot find
    // this one, which is better than trusting a folder another user controls.
    QByteArray fresh = QFile::encodeName(shared) + "-XXXXXX";
    if (::mkdtemp(fresh.data()))
        return QFile::decodeName(fresh);
    return {};
}

SingleInstance::SingleInstance(const QString &name, const QString &folder, QObject *parent)
    : QObject(parent)
    , m_socketPath(instanceFolder(folder) + u'/' + name + u'-' + QString::number(::getuid()))
    , m_lock(m_socketPath + QStringLiteral(".lock"))
{
    // The lock is held for the whole run; only a dead owner makes it stale.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Role SingleInstance::start(InstanceCommand command)
{
    // The owner of the lock may still be starting and not listening yet: keep trying both
    // for a short while. A lock left by a crashed run is removed by tryLock itself.
    const QDeadlineTimer deadline(ClientTimeoutMs);
    while (true) {
        if (m_lock.tryLock(0)) {
            listen();
            return Role::First;
        }
        if (m_lock.error() != QLockFile::LockFailedError) {
            // Without a usable lock folder no other instance can be known either; ending here
            // would keep the program from ever starting.
            qWarning("Single instance: cannot create %s", qPrintable(m_lock.fileName()));
            return Role::First;
        }
        if (sendCommand(command) || deadline.hasExpired())
            return Role::Second;
        QThread::msleep(50);
    }
}

bool SingleInstance::listen()
{
    // A socket left by a crashed run would make listen() fail; the lock proves it is stale.
    QLocalServer::removeServer(m_socketPath);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            serve(socket);
    });
    if (m_server->listen(m_socketPath))
        return true;
    qWarning("Single instance: cannot listen on %s: %s", qPrintable(m_socketPath),
        qPrintable(m_server->errorString()));
    return false;
}

bool SingleInstance::sendCommand(InstanceCommand command)
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(500))
        return false;
    socket.write(encode(command));
    if (!socket.waitForBytesWritten(ClientTimeoutMs))
        return false;
    m_handedOver = socket.waitForReadyRead(ClientTimeoutMs) && socket.read(1) == QByteArray(1, Ack);
    // Connected to a live instance: it is the first one even if it did not answer in time.
    return true;
}

void SingleInstance::serve(QLocalSocket *socket)
{
    // The peer is untrusted: a bounded message, read within a time limit.
    if (!peerIsThisUser(socket)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->setReadBufferSize(MaxMessageBytes + 4);
    auto *timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, socket, &QLocalSocket::abort);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::errorOccurred, socket, &QObject::deleteLater);
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        if (buffer->size() < 4)
            return;
        const quint32 length = qFromBigEndian<quint32>(buffer->constData());
        if (length > MaxMessageBytes || quint32(buffer->size()) > length + 4) {
            socket->abort();
            return;
        }
        if (quint32(buffer->size()) < length + 4)
            return;
        const std::optional<InstanceCommand> command
            = InstanceCommands::fromWireName(QByteArray(buffer->constData() + 4, int(length)));
        buffer->clear();
        if (!command) {
            socket->abort();
            return;
        }
        socket->write(QByteArray(1, Ack));
        socket->flush();
        socket->disconnectFromServer();
        // Later, so that a receiver may open a modal window without running inside this read.
        QTimer::singleShot(0, this, [this, command] { Q_EMIT commandReceived(*command); });
    });
    timeout->start(ServerTimeoutMs);
}
