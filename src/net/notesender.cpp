/*
 * Turns a typed recipient into an IPv4 target and carries one note's stream to it over TCP, as a
 * state machine driven by Qt signals. send() starts it, and checkAddress() decides whether a name
 * lookup (lookedUp) comes first. connectTo() opens the socket, and writeStream() and wrote() push
 * the bytes. After the last byte, the socket is swapped for a duplicated raw descriptor that is
 * half-closed and watched until the peer closes. m_stage gates each handler so late signals are
 * ignored, one timer restarts on every step, and finish() resets all state and reports once.
 */
#include "net/notesender.h"

#include <QHostInfo>
#include <QSocketNotifier>

#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

CheckedAddress checkAddress(const QString &address)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return { AddressKind::Empty, {} };
    if (!text.front().isDigit())
        return { AddressKind::HostName, {} };
    // Four decimal parts 0 … 255 and nothing else (no octal, no short forms).
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return { AddressKind::BadDotted, {} };
    quint32 value = 0;
    for (const QString &part : parts) {
        // Each part must be one to three ASCII digits; any other part is forced to 256 so the
        // range check below rejects it. Leading zeros read as decimal: "010" is 10.
        bool ok = part.size() >= 1 && part.size() <= 3;
        for (QChar c : part)
            ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const uint number = ok ? part.toUInt() : 256;
        if (number > 255)
            return { AddressKind::BadDotted, {} };
        value = (value << 8) | number;
    }
    // Only four zero parts give 0 here.
    if (value == 0)
        return { AddressKind::Unspecified, {} };
    return { AddressKind::Dotted, QHostAddress(value) };
}

NoteSender::NoteSender(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &NoteSender::timedOut);
    connect(&m_socket, &QTcpSocket::connected, this, &NoteSender::writeStream);
    connect(&m_socket, &QTcpSocket::bytesWritten, this, &NoteSender::wrote);
    connect(&m_socket, &QTcpSocket::disconnected, this, &NoteSender::peerClosed);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // After our side is shut down, the peer's close is the answer we wait for.
        failed();
    });
    connect(&m_socket, &QTcpSocket::readyRead, this, [this] {
        // The receiver never answers; whatever comes is ignored.
        m_socket.readAll();
    });
}

NoteSender::~NoteSender()
{
    // The watcher is destroyed before the duplicate descriptor it watches is closed.
    m_closeWatch.reset();
    if (m_closingDescriptor >= 0)
        ::close(m_closingDescriptor);
}

bool NoteSender::send(const QString &address, quint16 port, const NetworkNote &note)
{
    // A second send() while one runs changes nothing and reports nothing.
    if (m_busy)
        return false;
    m_busy = true;
    m_port = port;
    m_address = address.trimmed();
    m_written = 0;
    // The stream is built before the address is checked; whether the format could carry it is
    // judged in connectTo().
    m_stream = NetworkNoteWire::write(note);

    const CheckedAddress checked = checkAddress(address);
    switch (checked.kind) {
    case AddressKind::Empty:
    case AddressKind::Unspecified:
    case AddressKind::BadDotted:
        // Reported from the event loop, as every other outcome.
        m_stage = Stage::Connecting;
        QTimer::singleShot(0, this, [this] { finish(Outcome::NotFound); });
        return true;
    case AddressKind::Dotted:
        m_stage = Stage::Connecting;
        // The checked address is captured by value, and connecting is also deferred to the event
        // loop.
        QTimer::singleShot(0, this, [this, ip = checked.ipv4] { connectTo({}, ip); });
        return true;
    case AddressKind::HostName:
        m_stage = Stage::LookingUp;
        // This timer bounds the lookup; timedOut() aborts it and reports NotFound.
        m_timer.start(m_timeoutMs);
        m_lookupId = QHostInfo::lookupHost(m_address, this, &NoteSender::lookedUp);
        return true;
    }
    return true;
}

void NoteSender::lookedUp(const QHostInfo &info)
{
    // Results of a lookup aborted by the timer, or belonging to an earlier send, are dropped by
    // stage and id.
    if (m_stage != Stage::LookingUp || info.lookupId() != m_lookupId)
        return;
    m_lookupId = -1;
    m_timer.stop();
    if (info.error() == QHostInfo::HostNotFound) {
        finish(Outcome::NotFound);
        return;
    }
    // Any failure other than an unknown name is reported, then QTcpSocket resolves the entered
    // name itself, limited to IPv4.
    if (info.error() != QHostInfo::NoError) {
        Q_EMIT lookupFailed();
        connectTo(m_address, {});
        return;
    }
    // Only the first IPv4 address is tried; a name with only IPv6 addresses is not found.
    for (const QHostAddress &address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            connectTo({}, address);
            return;
        }
    }
    finish(Outcome::NotFound);
}

void NoteSender::connectTo(const QString &host, const QHostAddress &address)
{
    // A stream the wire format rejected, or port 0, ends as ConnectionFailed before any connection
    // is made.
    if (!m_stream.ok() || m_port == 0) {
        finish(Outcome::ConnectionFailed);
        return;
    }
    m_stage = Stage::Connecting;
    m_timer.start(m_timeoutMs);
    if (host.isEmpty())
        m_socket.connectToHost(address, m_port);
    else
        m_socket.connectToHost(host, m_port, QIODevice::ReadWrite, QAbstractSocket::IPv4Protocol);
}

void NoteSender::writeStream()
{
    if (m_stage != Stage::Connecting)
        return;
    m_stage = Stage::Writing;
    m_timer.start(m_timeoutMs);
    // The whole stream is handed to the socket at once; a short write counts as a failure.
    if (m_socket.write(m_stream.bytes) != m_stream.bytes.size())
        failed();
}

void NoteSender::wrote(qint64 bytes)
{
    if (m_stage != Stage::Writing)
        return;
    m_written += bytes;
    // Each progress restarts the time-out, so only a stall, not a long transfer, ends the send.
    m_timer.start(m_timeoutMs);
    // Both checks are needed: bytesWritten reports parts, and Qt may still hold bytes not yet
    // given to the system.
    if (m_written < m_stream.bytes.size() || m_socket.bytesToWrite() > 0)
        return;
    // Everything is with the system. From here on we watch the connection ourselves: the
    // socket layer would report a reset by the peer (it closes with our bytes unread, e.g. when
    // it refused the header) just like an orderly close. Our duplicate of the descriptor keeps
    // the connection when the socket object lets go of its own.
    m_stage = Stage::Closing;
    m_closingDescriptor = ::dup(int(m_socket.socketDescriptor()));
    {
        // Signals are blocked so abort() raises no disconnected or errorOccurred that would end
        // the send here.
        const QSignalBlocker quiet(&m_socket);
        m_socket.abort();
    }
    // shutdown(SHUT_WR) sends our end of stream while the read side stays open for the peer's
    // close.
    if (m_closingDescriptor < 0 || ::shutdown(m_closingDescriptor, SHUT_WR) != 0) {
        finish(Outcome::ConnectionFailed);
        return;
    }
    m_closeWatch = std::make_unique<QSocketNotifier>(m_closingDescriptor, QSocketNotifier::Read);
    connect(m_closeWatch.get(), &QSocketNotifier::activated, this, &NoteSender::peerClosed);
}

void NoteSender::peerClosed()
{
    // Reached from the socket's disconnected signal and from the notifier; it acts only in
    // Closing, which begins after the socket was aborted.
    if (m_stage != Stage::Closing)
        return;
    char buffer[4096];
    // Non-blocking read: 0 means an orderly close, while an error other than would-block or
    // interrupt, such as a reset, is a failure.
    const ssize_t got = ::recv(m_closingDescriptor, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got > 0 || (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)))
        return; // the receiver never answers; whatever comes is ignored
    finish(got == 0 ? Outcome::Sent : Outcome::ConnectionFailed);
}

void NoteSender::failed()
{
    // Errors during a lookup are left to lookedUp() and timedOut(); after finish() nothing more is
    // reported.
    if (m_stage == Stage::Idle || m_stage == Stage::LookingUp)
        return;
    finish(Outcome::ConnectionFailed);
}

void NoteSender::timedOut()
{
    if (m_stage == Stage::LookingUp) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
        finish(Outcome::NotFound);
        return;
    }
    // In Closing the timer started by the last wrote() still runs, so a peer that never closes
    // ends here as ConnectionFailed.
    failed();
}

void NoteSender::finish(Outcome outcome)
{
    // The busy flag makes each send end once, whichever of timer, socket or notifier comes first.
    if (!m_busy)
        return;
    m_stage = Stage::Idle;
    m_busy = false;
    m_timer.stop();
    m_socket.abort();
    // The duplicate is closed on every outcome, after its watcher is gone.
    m_closeWatch.reset();
    if (m_closingDescriptor >= 0)
        ::close(m_closingDescriptor);
    m_closingDescriptor = -1;
    m_stream = {};
    // All state is reset before the signal, so a slot may call send() again at once.
    Q_EMIT finished(outcome);
}
