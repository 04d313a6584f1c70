#pragma once

#include "platform/instancecommand.h"

#include <QLockFile>
#include <QObject>

#include <memory>

class QLocalServer;
class QLocalSocket;

// Keeps one running instance per user: the first start holds a lock file and listens on a
// local socket; a later start hands its command over that socket and ends. The socket takes
// only the known commands, from processes of the same user.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        First, // this process is the running instance
        Second, // another instance runs; the caller ends with exit code 0
    };

    // name: the base name of lock and socket; folder: where both live (default:
    // privateFolder()).
    explicit SingleInstance(const QString &name = QStringLiteral("MerkflitzerNG"), const QString &folder = {},
        QObject *parent = nullptr);
    ~SingleInstance() override;

    // Decides the role. A second instance sends its command to the first before it returns;
    // it touches no file of the first. Leftovers of a crashed run are cleared.
    Role start(InstanceCommand command = InstanceCommand::Start);

    // Whether the command reached the running instance (for a second instance).
    bool handedOver() const { return m_handedOver; }
    QString socketPath() const { return m_socketPath; }
    QString lockPath() const { return m_lock.fileName(); }

    // Where lock and socket live by default: $XDG_RUNTIME_DIR when it is a folder of this user
    // closed to others, else "merkos-<uid>" in the temporary folder, created or checked to be
    // just that, else a fresh private folder.
    static QString privateFolder();

Q_SIGNALS:
    // Another start handed over its command.
    void commandReceived(InstanceCommand command);

private:
    bool listen();
    bool sendCommand(InstanceCommand command);
    void serve(QLocalSocket *socket);

    QString m_socketPath;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
    bool m_handedOver = false;
};
