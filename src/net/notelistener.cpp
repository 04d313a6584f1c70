/*
 * Accepts TCP peers on one port and feeds each connection's bytes, in chunks, through its own
 * NetworkNoteWire::Reader until a note is complete or the connection fails. A complete note is
 * pushed onto a queue that the owner drains with takeReceived(); noteQueued is emitted unless the
 * listener is held. All connections share budgets: open places, connections per address, notes per
 * untrusted address per minute, untrusted bytes and total held bytes. Timers end peers that are
 * slow, idle or never send the header. end() is the single place where a connection leaves
 * m_connections, and it reopens accepting when a place frees up.
 */
#include "net/notelistener.h"

#include <QDateTime>
#include <QElapsedTimer>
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

// One accepted peer: its socket, the reader that parses its stream, and the timers and counters
// that bound it. Each Connection is owned by m_connections through a unique_ptr, and is destroyed
// only by end() or by the listener's destructor.
struct NoteListener::Connection
{
    explicit Connection(QTcpSocket *s, const NetworkNoteWire::Limits &limits)
        : socket(s)
        , reader(limits)
    { }
    QTcpSocket *socket;
    Reader reader;
    // Because both timers are children of the socket, they are deleted together with the socket.
    QTimer *headerTimer = nullptr; // children of the socket
    QTimer *idleTimer = nullptr;
    QString address;
    // This is false only for peers whose verdict is neither Trusted nor Refused. Such peers count
    // toward untrustedBytes() and the per-minute note limit.
    bool trusted = true;
    bool waiting = false; // a trusted peer left unread while the memory budget is spent
    // Started in serve(); checkDeadlines() uses it both for the whole-note deadline and for the
    // minimum rate.
    QElapsedTimer age;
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
    // While accepting is paused, newConnection does not arrive, and acceptPending() runs only
    // after end() resumes accepting.
    connect(&m_server, &QTcpServer::newConnection, this, &NoteListener::acceptPending);
    // Runs only while there are connections: serve() starts it and checkDeadlines() stops it.
    m_deadlineTimer.setInterval(1000);
    connect(&m_deadlineTimer, &QTimer::timeout, this, &NoteListener::checkDeadlines);
}

// The sockets have no parent, so the listener must delete them itself. They are disconnected from
// this listener first, so that signals raised by abort() cannot reach peerClosed() while the
// listener is being destroyed.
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
    // A port that is already being served is kept, together with its connections. Port 0 always
    // reopens, since it asks for any free port.
    if (m_server.isListening() && port != 0 && m_server.serverPort() == port)
        return true;
    m_server.close();
    m_error.clear();
    if (!m_server.listen(QHostAddress::AnyIPv4, port)) {
        m_error = m_server.errorString();
        return false;
    }
    // If every place is already taken when listening starts, new peers wait in the system's queue
    // until end() frees a place.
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

// While held, enqueue() stays silent. Releasing the hold emits noteQueued once if any note is
// waiting.
void NoteListener::setHeld(bool held)
{
    m_held = held;
    if (!m_held && hasNote())
        Q_EMIT noteQueued();
}

NetworkNote NoteListener::takeNote()
{
    return takeReceived().note;
}

// An empty queue gives a default Received. The byte and note counters here are the reverse of
// those that enqueue() adds.
NoteListener::Received NoteListener::takeReceived()
{
    if (m_queue.empty())
        return {};
    Received received = std::move(m_queue.front());
    m_queue.pop_front();
    m_queuedBytes -= received.note.rtf.size();
    if (!received.trusted) {
        m_queuedUntrustedBytes -= received.note.rtf.size();
        --m_queuedUntrusted;
    }
    // Room again for peers that wait unread.
    QTimer::singleShot(0, this, &NoteListener::resumeWaiting);
    return received;
}

void NoteListener::resumeWaiting()
{
    for (const auto &connection : m_connections) {
        // The reads below are deferred, so heldBytes() does not change during this loop. Each
        // resumed connection checks the budget again in readFrom() and may go back to waiting.
        if (connection->waiting && heldBytes() <= m_limits.maxHeldBytes) {
            connection->waiting = false;
            // With the socket as context, the call is dropped if the socket is deleted first, and
            // find() skips a connection that has already ended.
            QTimer::singleShot(0, connection->socket, [this, socket = connection->socket] {
                if (Connection *c = find(socket))
                    readFrom(c);
            });
        }
    }
}

qsizetype NoteListener::untrustedBytes() const
{
    // Adds the notes queued from untrusted peers, m_pendingUntrustedBytes, and for each open
    // untrusted connection what its reader holds plus what its socket has buffered.
    qsizetype held = m_queuedUntrustedBytes + m_pendingUntrustedBytes;
    for (const auto &connection : m_connections) {
        if (!connection->trusted)
            held += connection->reader.heldBytes() + connection->socket->bytesAvailable();
    }
    return held;
}

int NoteListener::notesInLastMinute(const QString &address)
{
    const auto it = m_recentNotes.find(address);
    if (it == m_recentNotes.end())
        return 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Drops entries older than one minute, and entries stamped in the future, which happens when
    // the clock has been set back. With entries at now − 70 000 ms and now − 30 000 ms, one entry
    // remains and the result is 1.
    while (!it->empty() && (now - it->front() > 60'000 || now < it->front()))
        it->pop_front();
    if (it->empty()) {
        // The address is erased once its list is empty, so the map keeps only addresses seen
        // within the last minute.
        m_recentNotes.erase(it);
        return 0;
    }
    return int(it->size());
}

std::optional<NoteListener::Refusal> NoteListener::admission(const QString &address, bool trusted)
{
    int open = 0;
    for (const auto &connection : m_connections)
        open += connection->address == address ? 1 : 0;
    // The per-address connection limit applies to trusted peers too; every other check in this
    // function is for untrusted peers only.
    if (open >= m_limits.maxConnectionsPerAddress)
        return Refusal::TooManyConnections;
    if (trusted)
        return std::nullopt;
    if (notesInLastMinute(address) >= m_limits.maxNotesPerAddressPerMinute)
        return Refusal::TooManyNotes;
    if (untrustedBytes() >= m_limits.maxUntrustedBytes || m_queuedUntrusted >= m_limits.maxQueuedNotes)
        return Refusal::NoRoom;
    return std::nullopt;
}

void NoteListener::turnAway(QTcpSocket *socket, const QString &address, Refusal reason)
{
    // The socket never entered m_connections, so it is cut off here directly and not through
    // end().
    socket->abort();
    socket->deleteLater();
    Q_EMIT refused(address, reason);
}

void NoteListener::checkDeadlines()
{
    // Late sockets are collected first because end() erases entries from m_connections, which
    // would break the loop over it.
    std::vector<QTcpSocket *> late;
    for (const auto &connection : m_connections) {
        const qint64 ms = connection->age.elapsed();
        // A waiting connection is left unread on purpose, so its slowness does not count against
        // it.
        if (connection->waiting)
            continue;
        const bool tooSlow = ms > m_limits.graceMs
            && connection->reader.consumedBytes() * 1000 < m_limits.minBytesPerSecond * ms;
        if (ms > m_limits.noteDeadlineMs || tooSlow)
            late.push_back(connection->socket);
    }
    for (QTcpSocket *socket : late) {
        if (Connection *c = find(socket)) {
            const bool wasNote = c->reader.headerSeen();
            const QString address = c->address;
            end(c, End::TimedOut);
            // A peer that never completed the header is dropped without a refused signal.
            if (wasNote)
                Q_EMIT refused(address, Refusal::TooSlow);
        }
    }
    if (m_connections.empty())
        m_deadlineTimer.stop();
}

qsizetype NoteListener::heldBytes() const
{
    // Counts every queued note, plus each connection's reader and socket buffer, for trusted and
    // untrusted peers alike.
    qsizetype held = m_queuedBytes;
    for (const auto &connection : m_connections)
        held += connection->reader.heldBytes() + connection->socket->bytesAvailable();
    return held;
}

void NoteListener::acceptPending()
{
    // Takes no more peers than there are free places; the rest stay pending in the server.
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
    const QHostAddress peer = socket->peerAddress();
    const QString address = SenderTrust::canonical(peer);
    // Without a SenderTrust object, every peer is treated as trusted.
    const SenderTrust::Verdict verdict = m_trust ? m_trust->verdict(peer) : SenderTrust::Verdict::Trusted;
    if (verdict == SenderTrust::Verdict::Refused) {
        turnAway(socket, address,
            m_trust->refusalReason(peer) == SenderTrust::Reason::Refused ? Refusal::SenderRefused
                                                                         : Refusal::SenderUnknown);
        return;
    }
    const bool trusted = verdict == SenderTrust::Verdict::Trusted;
    if (const std::optional<Refusal> refusal = admission(address, trusted)) {
        turnAway(socket, address, *refusal);
        return;
    }
    auto connection = std::make_unique<Connection>(socket, m_limits.wire);
    Connection *c = connection.get();
    c->address = address;
    c->trusted = trusted;
    c->age.start();
    m_connections.push_back(std::move(connection));
    if (!m_deadlineTimer.isActive())
        m_deadlineTimer.start();

    // Ends a peer that has not finished the header line within headerTimeoutMs. readFrom() stops
    // this timer once headerSeen() is true.
    c->headerTimer = new QTimer(socket);
    c->headerTimer->setSingleShot(true);
    // The lambdas capture the socket and not the Connection, because end() may already have freed
    // the Connection; find() then returns null.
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
    // readFrom() restarts this timer on every chunk, so it measures silence, not total time.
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
    // Bytes may have arrived before readyRead was connected, and the peer may already have closed,
    // so both cases are handled now.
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
        // Any chunk that is not empty counts as activity, even one the reader then rejects.
        c->idleTimer->start(m_limits.idleTimeoutMs);
        c->reader.feed(chunk);
        if (c->reader.headerSeen())
            c->headerTimer->stop();
        if (c->reader.state() != Reader::State::Reading)
            break;
        // An untrusted peer that pushes the shared untrusted budget over its limit is ended, and
        // refused reports NoRoom.
        if (!c->trusted && untrustedBytes() > m_limits.maxUntrustedBytes) {
            const QString address = c->address;
            end(c, End::Overloaded);
            Q_EMIT refused(address, Refusal::NoRoom);
            return;
        }
        if (heldBytes() > m_limits.maxHeldBytes) {
            // A trusted peer waits only while a note is queued, because only takeReceived() calls
            // resumeWaiting(). With nothing queued, nothing would ever wake it, so it is ended
            // instead.
            if (c->trusted && hasNote()) {
                // Waits unread until the owner has taken notes (resumeWaiting()).
                c->waiting = true;
                return;
            }
            const QString address = c->address;
            end(c, End::Overloaded);
            Q_EMIT refused(address, Refusal::NoRoom);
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
    // A stream still in Reading state becomes Truncated, or WrongHeader if the header was never
    // complete.
    c->reader.finish();
    settle(c);
}

// Ends the connection once its reader has come to an end.
void NoteListener::settle(Connection *c)
{
    // Only size failures emit refused (as TooLarge). A truncated stream and every other failure
    // end the connection without that signal.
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
    case Reader::Failure::NoteTooLarge: {
        const QString address = c->address;
        end(c, End::TooLarge);
        Q_EMIT refused(address, Refusal::TooLarge);
        break;
    }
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
    const QString address = c->address;
    const bool trusted = c->trusted;
    // The admission checks ran when the peer connected, so they are repeated here now that the
    // note is complete.
    if (!trusted) {
        // Several connections of one address may have been under way at once.
        if (notesInLastMinute(address) >= m_limits.maxNotesPerAddressPerMinute
            || m_queuedUntrusted >= m_limits.maxQueuedNotes) {
            // The rate is checked again to choose which refusal reason to report.
            const bool rate = notesInLastMinute(address) >= m_limits.maxNotesPerAddressPerMinute;
            end(c, End::Overloaded);
            Q_EMIT refused(address, rate ? Refusal::TooManyNotes : Refusal::NoRoom);
            return;
        }
        // Timestamps are recorded only for untrusted notes, so trusted peers never use up an
        // address's per-minute quota.
        m_recentNotes[address].push_back(QDateTime::currentMSecsSinceEpoch());
        m_queuedUntrustedBytes += note.rtf.size();
        ++m_queuedUntrusted;
    }
    m_queuedBytes += note.rtf.size();
    m_queue.push_back({ std::move(note), address, trusted });
    // End::Note makes end() close the connection in order, which is what the sender waits for
    // after its end line.
    end(c, End::Note);
    if (!m_held)
        Q_EMIT noteQueued();
}

void NoteListener::end(Connection *c, End reason)
{
    QTcpSocket *socket = c->socket;
    // Disconnecting first keeps the signals raised by abort() or the close from calling
    // peerClosed() on a Connection that is about to be erased.
    socket->disconnect(this);
    c->headerTimer->stop();
    c->idleTimer->stop();
    // A sender waits for our close after its end line: close in order. Anything else is cut off.
    if (reason == End::Note)
        socket->disconnectFromHost();
    else
        socket->abort();
    // The socket is deleted with deleteLater because end() is often reached from inside that
    // socket's own signal.
    socket->deleteLater();
    // This destroys the Connection, so c is invalid afterwards; that is why callers copy the
    // address before calling end().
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
    // For example, " 8080 " gives 8080, while "0", "70000" and "abc" give nothing. Zero is
    // rejected because listen() would read it as any free port.
    if (!ok || port == 0 || port > 65535)
        return std::nullopt;
    return quint16(port);
}
