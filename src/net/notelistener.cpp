#include "net/notelistener.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

using NetworkNoteWire::Reader;

namespace {

// Bytes taken from a socket at a time; Qt's own buffer stays at this size too, so a peer that
// sends faster than we read waits in the system's buffers, not in ours.
constexpr qint64 ReadChunk = 64 * 1024;

} // namespace

struct NoteListener::Connection
{
    explicit Connection(QTcpSocket *s, const NetworkNoteWire::Limits &limits)
        : socket(s)
        , reader(limits)
    { }
    QTcpSocket *socket;
    Reader reader;
    QTimer *headerTimer = nullptr; // children of the socket
    QTimer *idleTimer = nullptr;
};

NoteListener::NoteListener(QObject *parent)
    : NoteListener(Limits(), parent)
{ }

NoteListener::NoteListener(const Limits &limits, QObject *parent)
    : QObject(parent)
    , m_limits(limits)
{
    // The server stops taking connections while all places are taken; the peers that wait
    // meanwhile are in the system's queue, which costs us nothing.
    m_server.setMaxPendingConnections(1);
    connect(&m_server, &QTcpServer::newConnection, this, &NoteListener::acceptPending);
}

NoteListener::~NoteListener()
{
    for (const auto &connection : m_connections) {
        connection->socket->disconnect(this);
        connection->socket->abort();
        delete connection->socket;
    }
}

bool NoteListener::listen(quint16 port)
{
    if (m_server.isListening() && port != 0 && m_server.serverPort() == port)
        return true;
    m_server.close();
    m_error.clear();
    if (!m_server.listen(QHostAddress::AnyIPv4, port)) {
        m_error = m_server.errorString();
        return false;
    }
    if (int(m_connections.size()) >= m_limits.maxConnections)
        m_server.pauseAccepting();
    return true;
}

void NoteListener::close()
{
    m_server.close();
}

bool NoteListener::isListening() const
{
    return m_server.isListening();
}

quint16 NoteListener::port() const
{
    return m_server.isListening() ? m_server.serverPort() : 0;
}

QString NoteListener::errorString() const
{
    return m_error;
}

void NoteListener::setHeld(bool held)
{
    m_held = held;
    if (!m_held && hasNote())
        Q_EMIT noteQueued();
}

NetworkNote NoteListener::takeNote()
{
    if (m_queue.empty())
        return {};
    NetworkNote note = std::move(m_queue.front());
    m_queue.pop_front();
    m_queuedBytes -= note.rtf.size();
    return note;
}

qsizetype NoteListener::heldBytes() const
{
    qsizetype held = m_queuedBytes;
    for (const auto &connection : m_connections)
        held += connection->reader.heldBytes() + connection->socket->bytesAvailable();
    return held;
}

void NoteListener::acceptPending()
{
    while (int(m_connections.size()) < m_limits.maxConnections && m_server.hasPendingConnections())
        serve(m_server.nextPendingConnection());
    if (int(m_connections.size()) >= m_limits.maxConnections)
        m_server.pauseAccepting();
}

void NoteListener::serve(QTcpSocket *socket)
{
    if (!socket)
        return;
    socket->setParent(nullptr); // ours, not the server's: a reopened server leaves it alone
    socket->setReadBufferSize(ReadChunk);
    auto connection = std::make_unique<Connection>(socket, m_limits.wire);
    Connection *c = connection.get();
    m_connections.push_back(std::move(connection));

    c->headerTimer = new QTimer(socket);
    c->headerTimer->setSingleShot(true);
    connect(c->headerTimer, &QTimer::timeout, this, [this, socket] {
        if (Connection *c = find(socket))
            end(c, End::TimedOut);
    });
    c->headerTimer->start(m_limits.headerTimeoutMs);
    c->idleTimer = new QTimer(socket);
    c->idleTimer->setSingleShot(true);
    connect(c->idleTimer, &QTimer::timeout, this, [this, socket] {
        if (Connection *c = find(socket))
            end(c, End::TimedOut);
    });
    c->idleTimer->start(m_limits.idleTimeoutMs);

    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        if (Connection *c = find(socket))
            readFrom(c);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        if (Connection *c = find(socket))
            peerClosed(c);
    });
    // A reset or any other error of the connection ends it at once, not at a time-out.
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
        if (Connection *c = find(socket))
            peerClosed(c);
    });
    if (socket->bytesAvailable() > 0)
        readFrom(c);
    else if (socket->state() != QAbstractSocket::ConnectedState)
        peerClosed(c);
}

NoteListener::Connection *NoteListener::find(QTcpSocket *socket) const
{
    for (const auto &connection : m_connections) {
        if (connection->socket == socket)
            return connection.get();
    }
    return nullptr;
}

void NoteListener::readFrom(Connection *c)
{
    QByteArray chunk;
    while (c->reader.state() == Reader::State::Reading && c->socket->bytesAvailable() > 0) {
        chunk = c->socket->read(ReadChunk);
        if (chunk.isEmpty())
            break;
        c->idleTimer->start(m_limits.idleTimeoutMs);
        c->reader.feed(chunk);
        if (c->reader.headerSeen())
            c->headerTimer->stop();
        if (c->reader.state() == Reader::State::Reading && heldBytes() > m_limits.maxHeldBytes) {
            end(c, End::Overloaded);
            return;
        }
    }
    settle(c);
}

void NoteListener::peerClosed(Connection *c)
{
    // What arrived before the close still counts.
    while (c->reader.state() == Reader::State::Reading && c->socket->bytesAvailable() > 0)
        c->reader.feed(c->socket->read(ReadChunk));
    c->reader.finish();
    settle(c);
}

// Ends the connection once its reader has come to an end.
void NoteListener::settle(Connection *c)
{
    switch (c->reader.state()) {
    case Reader::State::Reading:
        return;
    case Reader::State::Complete:
        enqueue(c->reader.takeNote(), c);
        return;
    case Reader::State::Failed:
        break;
    }
    switch (c->reader.failure()) {
    case Reader::Failure::LineTooLong:
    case Reader::Failure::NoteTooLarge:
        end(c, End::TooLarge);
        break;
    case Reader::Failure::Truncated:
        end(c, End::Truncated);
        break;
    default:
        end(c, End::Refused);
        break;
    }
}

void NoteListener::enqueue(NetworkNote &&note, Connection *c)
{
    if (int(m_queue.size()) >= m_limits.maxQueuedNotes) {
        qWarning("Network note from %s dropped: %d notes are waiting already",
            qPrintable(c->socket->peerAddress().toString()), int(m_queue.size()));
        end(c, End::Overloaded);
        return;
    }
    m_queuedBytes += note.rtf.size();
    m_queue.push_back(std::move(note));
    end(c, End::Note);
    if (!m_held)
        Q_EMIT noteQueued();
}

void NoteListener::end(Connection *c, End reason)
{
    QTcpSocket *socket = c->socket;
    socket->disconnect(this);
    c->headerTimer->stop();
    c->idleTimer->stop();
    // A sender waits for our close after its end line: close in order. Anything else is cut off.
    if (reason == End::Note)
        socket->disconnectFromHost();
    else
        socket->abort();
    socket->deleteLater();
    m_connections.erase(std::find_if(m_connections.begin(), m_connections.end(),
        [c](const std::unique_ptr<Connection> &item) { return item.get() == c; }));
    Q_EMIT connectionEnded(reason);
    if (m_server.isListening() && int(m_connections.size()) < m_limits.maxConnections) {
        m_server.resumeAccepting();
        // Peers accepted while all places were taken.
        QTimer::singleShot(0, this, &NoteListener::acceptPending);
    }
}

std::optional<quint16> portFromSetting(const QString &text)
{
    bool ok = false;
    const uint port = text.trimmed().toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        return std::nullopt;
    return quint16(port);
}
