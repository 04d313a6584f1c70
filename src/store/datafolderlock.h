#pragma once

#include <QDateTime>
#include <QLockFile>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

// The claim of one program on one data folder, held for the whole run as the file "merkos.lock"
// in the folder itself. Two programs on one folder (two desktop logins, two computers sharing
// it) would write over each other's notes; the second one finds the lock and ends.
//
// When a lock counts as stale, so that a crash never stops a start for good:
// - written on this computer: when its process is gone, or when the process of that id is
//   another one now (it started at another moment than the holder wrote into the file, or the
//   computer has booted since);
// - written on another computer, whose processes cannot be asked: when its time stamp is older
//   than StaleAfterMs. The holder renews the stamp every RefreshMs while it runs, so a stamp
//   that old means the holder stopped. A stamp up to StaleAfterMs in the future (clocks that
//   disagree a little) counts as fresh; one further ahead is a clock gone wrong and stale.
// - unreadable content: like another computer's, by its time stamp.
// Taking a stale lock goes through QLockFile, which also refuses while the file is locked by
// the system (a holder on a network share with working file locks, or a live one here).
//
// A lock that cannot be made at all (a full disk, a folder renamed away for a moment or on a
// drive that is not there) is wanted still: it is tried again every RetryMs and at every
// write, and taken as soon as it can be (acquired()). Until then nothing is written.
//
// A computer that slept longer than StaleAfterMs may find its lock taken over when it wakes:
// check() says so (the file names another program), and the renewal checks it too and emits
// lost(). From then on this program must not write into the folder.
class DataFolderLock final : public QObject
{
    Q_OBJECT

public:
    static constexpr int RefreshMs = 60 * 1000;
    static constexpr int RetryMs = 5 * 1000;
    static constexpr qint64 StaleAfterMs = 10 * 60 * 1000;

    // dataFolder ends with "/".
    explicit DataFolderLock(const QString &dataFolder, QObject *parent = nullptr);
    ~DataFolderLock() override;

    static QString fileName() { return QStringLiteral("merkos.lock"); }

    enum class Result {
        Locked, // this program holds the folder now
        HeldElsewhere, // another program holds it: see holder()
        Unavailable, // no lock can be made now (see unavailableReason()): tried again later
    };
    Result lock();
    void unlock();
    bool isLocked() const { return m_state == State::Held; }

    enum class Hold {
        Held, // the folder is this program's
        Unavailable, // the lock cannot be made now, nobody else holds it: wait, try again
        Lost, // another program holds the folder now: never write into it again
    };
    // Whether this program may write into the folder now (reads the lock file; a lock that went
    // missing is made again when it can be).
    Hold check();
    bool isStillHeld() { return check() == Hold::Held; }

    // Why the lock cannot be made now, in German (after Result::Unavailable or
    // Hold::Unavailable): what is wrong with the folder, as far as it can be told.
    QString unavailableReason() const { return m_unavailableReason; }
    // A German sentence for the user after the lock was lost.
    QString lostMessage() const;

    // Who holds the lock, as the lock file says (after lock() returned HeldElsewhere).
    struct Holder
    {
        qint64 pid = 0;
        QString host;
        QString program;
        QDateTime stamp; // when the holder last renewed it
        bool thisComputer = false;
        QByteArray bootId; // of the computer when the holder took the lock; may be empty
        std::optional<quint64> startTicks; // when the holder's process started; see below
    };
    Holder holder() const { return m_holder; }

    // A German sentence for the user naming the holder and when the lock will count as stale.
    QString heldMessage() const;

    // Whether a lock of another computer (or of unreadable content) stamped at stamp counts as
    // stale at now.
    static bool isStaleForeignLock(const QDateTime &stamp, const QDateTime &now);
    // When the process pid started, in clock ticks since the computer booted; nothing when no
    // such process runs. A process id that is used again gets another start time.
    static std::optional<quint64> processStartTicks(qint64 pid);

Q_SIGNALS:
    // Another program holds the folder now (found by the renewal or a retry, not by check()).
    void lost();
    // A lock that could not be made is held now.
    void acquired();

private:
    enum class State { Unlocked, Held, Pending, Lost };

    Result take();
    bool readHolder();
    bool namesThisProgram();
    bool isOwnFileBack() const;
    bool isStaleLockOfThisComputer() const;
    void becomeHeld();
    void becomePending();
    Hold becomeLost();
    Hold retake();
    void refresh();
    void retry();
    void forgetWithoutRemoving();
    QString probeUnavailableReason() const;

    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    QTimer m_refresh;
    QTimer m_retry;
    Holder m_holder;
    State m_state = State::Unlocked;
    QString m_unavailableReason;
    // The lock file this program made (device and inode): when a folder renamed away comes
    // back, the file in it is still ours.
    std::optional<std::pair<quint64, quint64>> m_ownFile;
};
