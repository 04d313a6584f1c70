#include "platform/singleinstance.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <unistd.h>

namespace {

// A message is a 4-byte big-endian length and the arguments in UTF-8, separated by NUL.
constexpr quint32 MaxMessageBytes = 64 * 1024;
constexpr int ClientTimeoutMs = 3000;
constexpr int ServerTimeoutMs = 2000;
constexpr char Ack = '1';

QString instanceFolder(const QString &folder)
{
    if (!folder.isEmpty())
        return folder;
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

QByteArray encode(const QStringList &arguments)
{
    QByteArray payload = arguments.join(QChar(0)).toUtf8();
    payload.truncate(MaxMessageBytes);
    QByteArray message(4, '\0');
    qToBigEndian(quint32(payload.size()), message.data());
    return message + payload;
}

} // namespace

SingleInstance::SingleInstance(const QString &name, const QString &folder, QObject *parent)
    : QObject(parent)
    , m_socketPath(instanceFolder(folder) + u'/' + name + u'-' + QString::number(::getuid()))
    , m_lock(m_socketPath + QStringLiteral(".lock"))
{
    // The lock is held for the whole run; only a dead owner makes it stale.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Role SingleInstance::start(const QStringList &arguments)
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
        if (sendArguments(arguments) || deadline.hasExpired())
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

bool SingleInstance::sendArguments(const QStringList &arguments)
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(500))
        return false;
    socket.write(encode(arguments));
    if (!socket.waitForBytesWritten(ClientTimeoutMs))
        return false;
    m_handedOver = socket.waitForReadyRead(ClientTimeoutMs) && socket.read(1) == QByteArray(1, Ack);
    // Connected to a live instance: it is the first one even if it did not answer in time.
    return true;
}

void SingleInstance::serve(QLocalSocket *socket)
{
    // The peer is untrusted: a bounded message, read within a time limit.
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
        const QString text = QString::fromUtf8(buffer->constData() + 4, length);
        buffer->clear();
        socket->write(QByteArray(1, Ack));
        socket->flush();
        socket->disconnectFromServer();
        const QStringList arguments = text.isEmpty() ? QStringList() : text.split(QChar(0));
        // Later, so that a receiver may open a modal window without running inside this read.
        QTimer::singleShot(0, this, [this, arguments] { Q_EMIT secondInstanceStarted(arguments); });
    });
    timeout->start(ServerTimeoutMs);
}
