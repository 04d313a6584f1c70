#pragma once

#include "net/networknote.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

class QSocketNotifier;

// How the recipient's address is taken, before anything goes on the network.
enum class AddressKind {
    Empty, // nothing entered: not found (it would reach this very machine)
    Unspecified, // "0.0.0.0": no host, not found either
    BadDotted, // begins with a digit but is no dotted IPv4 address: not found
    Dotted, // a dotted IPv4 address: used as it is
    HostName, // anything else: looked up, and found when it has an IPv4 address
};
struct CheckedAddress
{
    AddressKind kind = AddressKind::Empty;
    QHostAddress ipv4; // for Dotted
};
// Blanks around the address are ignored.
CheckedAddress checkAddress(const QString &address);

// The sending side of network notes: checks the address, looks up a host name, connects,
// writes the whole stream, shuts its side down and waits until the peer has closed too (the
// receiver closes after the end line). Everything runs in the event loop; no step may take
// longer than the time-out without progress (5 s by default), so a silent or slow peer never
// holds the program. finished() follows each send() exactly once.
class NoteSender final : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Sent, // every byte written and the connection closed in order by both sides
        NotFound, // see AddressKind; also a name the name service does not know
        ConnectionFailed, // refused, timed out, cut off, or a stream the format cannot carry
    };
    Q_ENUM(Outcome)

    explicit NoteSender(QObject *parent = nullptr);
    ~NoteSender() override;

    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    int timeout() const { return m_timeoutMs; }

    // Starts sending the note; false (and no finished()) while a send is still running.
    bool send(const QString &address, quint16 port, const NetworkNote &note);
    bool isBusy() const { return m_busy; }

Q_SIGNALS:
    // The name lookup itself failed (not "unknown name"): the send goes on with the address as
    // entered, and the caller may tell the user.
    void lookupFailed();
    void finished(NoteSender::Outcome outcome);

private:
    void lookedUp(const class QHostInfo &info);
    void connectTo(const QString &host, const QHostAddress &address);
    void writeStream();
    void wrote(qint64 bytes);
    void peerClosed();
    void failed();
    void timedOut();
    void finish(Outcome outcome);

    enum class Stage { Idle, LookingUp, Connecting, Writing, Closing };

    QTcpSocket m_socket;
    QTimer m_timer;
    int m_timeoutMs = 5000;
    int m_lookupId = -1;
    bool m_busy = false;
    Stage m_stage = Stage::Idle;
    quint16 m_port = 0;
    QString m_address;
    NetworkNoteWire::WriteResult m_stream;
    qint64 m_written = 0;
    int m_closingDescriptor = -1; // a duplicate of the socket's, while we wait for the peer's close
    std::unique_ptr<QSocketNotifier> m_closeWatch;
};
