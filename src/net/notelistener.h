#pragma once

#include "net/networknote.h"
#include "net/sendertrust.h"

#include <QObject>
#include <QString>
#include <QTcpServer>

#include <QHash>
#include <QHostAddress>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

class QTcpSocket;

// The listening side of network notes: accepts peers on all local IPv4 addresses and reads each
// connection's stream in the event loop (no thread per connection). The whole LAN can reach
// it, so every connection is bounded: a peer that sends no header within headerTimeoutMs or
// nothing for idleTimeoutMs is cut off, at most maxConnections are served at once (the rest
// wait in the system's queue), and the bytes held by all connections and waiting notes
// together stay below maxHeldBytes. Nothing is ever written back to a peer.
//
// Completed notes wait in a queue in the order they were completed. noteQueued() tells the
// owner that one waits; the owner takes them with takeNote(), one per build step, and looks at
// hasNote() for the next. While held (setHeld(true), e.g. while the notes are being loaded)
// notes are still received and queued, but noteQueued() is kept back until the hold ends.
//
// With a SenderTrust (setTrust()) every peer is judged when it connects: refused addresses are
// cut off at once, and so is a peer beyond maxConnectionsPerAddress. Notes from unknown
// addresses are bounded further: maxNotesPerAddressPerMinute each, and maxUntrustedBytes for
// all of them together with the unanswered notes the owner already keeps
// (setPendingUntrustedBytes()). A trusted peer is never dropped for the queue: while the
// memory budget is spent its connection waits unread until notes have been taken. Each
// connection turned away is reported by refused(), for one message to the user.
class NoteListener final : public QObject
{
    Q_OBJECT

public:
    struct Limits final
    {
        int maxConnections = 16;
        int headerTimeoutMs = 10'000;
        int idleTimeoutMs = 30'000;
        qsizetype maxHeldBytes = qsizetype(256) << 20; // a little more than four notes of the largest size
        int maxQueuedNotes = 64; // received notes of unknown senders that have not been taken yet
        int maxConnectionsPerAddress = 4;
        int noteDeadlineMs = 60'000; // the whole note, from the connection on
        // After graceMs a connection must have sent at least minBytesPerSecond on average.
        int graceMs = 10'000;
        qint64 minBytesPerSecond = 1024;
        int maxNotesPerAddressPerMinute = 20; // unknown senders only
        qsizetype maxUntrustedBytes = qsizetype(200) << 20;
        NetworkNoteWire::Limits wire;
    };

    // Why a peer was turned away or its note dropped (what the user is told).
    enum class Refusal {
        SenderRefused, // the user answered "Nein" for this address
        SenderUnknown, // only known senders are received
        TooManyConnections,
        TooManyNotes, // per address and minute
        NoRoom, // the budget of unanswered notes, or the queue, is full
        TooSlow, // the note's deadline or minimum rate
        TooLarge,
    };
    Q_ENUM(Refusal)

    // A completed note and where it came from.
    struct Received
    {
        NetworkNote note;
        QString address; // SenderTrust::canonical() of the peer
        bool trusted = true;
    };

    // Why a connection ended (for tests and diagnostics; peers are told nothing).
    enum class End {
        Note, // a complete note was queued
        Refused, // not a note: wrong header, too few fields, a number that does not convert
        TooLarge, // a line or the stream beyond the limits
        Truncated, // the peer closed before the end line
        TimedOut, // no header in time, or silence
        Overloaded, // the byte budget or the queue was full
        Closed, // the listener went away
    };
    Q_ENUM(End)

    explicit NoteListener(QObject *parent = nullptr);
    explicit NoteListener(const Limits &limits, QObject *parent = nullptr);
    ~NoteListener() override;

    // Listens on the port (0: any free port, for tests). When it already listens on that port
    // nothing changes; on another port the listener is closed and opened again. Connections
    // being served go on. Returns whether it listens now; errorString() says why not.
    bool listen(quint16 port);
    void close();
    bool isListening() const;
    quint16 port() const; // the port it listens on, 0 when closed
    QString errorString() const;

    void setHeld(bool held);
    bool isHeld() const { return m_held; }
    bool hasNote() const { return !m_queue.empty(); }
    int queuedCount() const { return int(m_queue.size()); }
    // The oldest waiting note; an empty note when none waits.
    NetworkNote takeNote();
    Received takeReceived();

    // Judges peers from now on (nullptr: every peer is trusted). Not owned.
    void setTrust(const SenderTrust *trust) { m_trust = trust; }
    // Bytes of notes from unknown senders that the owner keeps until the user answers.
    void setPendingUntrustedBytes(qsizetype bytes) { m_pendingUntrustedBytes = bytes; }

    int connectionCount() const { return int(m_connections.size()); }
    qsizetype heldBytes() const; // of the connections and the waiting notes

Q_SIGNALS:
    void noteQueued();
    void connectionEnded(NoteListener::End end);
    // A peer was turned away or its note dropped.
    void refused(const QString &address, NoteListener::Refusal reason);

private:
    struct Connection;

    void acceptPending();
    void serve(QTcpSocket *socket);
    void readFrom(Connection *connection);
    void peerClosed(Connection *connection);
    void settle(Connection *connection);
    void end(Connection *connection, End end);
    void enqueue(NetworkNote &&note, Connection *connection);
    Connection *find(QTcpSocket *socket) const;
    // Cuts a peer off before anything was read.
    void turnAway(QTcpSocket *socket, const QString &address, Refusal reason);
    std::optional<Refusal> admission(const QString &address, bool trusted);
    int notesInLastMinute(const QString &address);
    qsizetype untrustedBytes() const;
    void checkDeadlines();
    void resumeWaiting();

    Limits m_limits;
    QTcpServer m_server;
    QString m_error;
    std::vector<std::unique_ptr<Connection>> m_connections;
    std::deque<Received> m_queue;
    qsizetype m_queuedBytes = 0;
    qsizetype m_queuedUntrustedBytes = 0;
    int m_queuedUntrusted = 0;
    qsizetype m_pendingUntrustedBytes = 0;
    const SenderTrust *m_trust = nullptr;
    QHash<QString, std::deque<qint64>> m_recentNotes; // unknown address → times of its notes
    QTimer m_deadlineTimer;
    bool m_held = false;
};

// The setting Netzwerkport as a port: a whole number 1 … 65535 (blanks around it allowed).
std::optional<quint16> portFromSetting(const QString &text);
