#pragma once

#include <QDateTime>
#include <QLockFile>
#include <QObject>
#include <QTimer>

#include <memory>

// The claim of one program on one data folder, held for the whole run as the file "merkos.lock"
// in the folder itself. Two programs on one folder (two desktop logins, two computers sharing
// it) would write over each other's notes; the second one finds the lock and ends.
//
// When a lock counts as stale, so that a crash never stops a start for good:
// - written on this computer: when its process is gone (or is another program now);
// - written on another computer, whose processes cannot be asked: when its time stamp is older
//   than StaleAfterMs. The holder renews the stamp every RefreshMs while it runs, so a stamp
//   that old means the holder stopped. A stamp in the future (clocks that disagree) counts as
//   fresh until it is old enough: a wrong clock delays a start, it never lets two programs in.
// - unreadable content: like another computer's, by its time stamp.
// Taking a stale lock goes through QLockFile, which also refuses while the file is locked by
// the system (a holder on a network share with working file locks).
//
// A computer that slept longer than StaleAfterMs may find its lock taken over when it wakes:
// isStillHeld() says so (the file names another program), and the renewal checks it too and
// emits lost(). From then on this program must not write into the folder.
class DataFolderLock final : public QObject
{
    Q_OBJECT

public:
    static constexpr int RefreshMs = 60 * 1000;
    static constexpr qint64 StaleAfterMs = 10 * 60 * 1000;

    // dataFolder ends with "/".
    explicit DataFolderLock(const QString &dataFolder, QObject *parent = nullptr);
    ~DataFolderLock() override;

    static QString fileName() { return QStringLiteral("merkos.lock"); }

    enum class Result {
        Locked, // this program holds the folder now
        HeldElsewhere, // another program holds it: see holder()
        Unavailable, // no lock can be made (a folder without write access): nobody else can either
    };
    Result lock();
    void unlock();
    bool isLocked() const { return m_lock->isLocked(); }
    // Whether the lock file still names this program (reads the file).
    bool isStillHeld();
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
    };
    Holder holder() const { return m_holder; }

    // A German sentence for the user naming the holder and when the lock will count as stale.
    QString heldMessage() const;

    // Whether a lock of another computer (or of unreadable content) stamped at stamp counts as
    // stale at now.
    static bool isStaleForeignLock(const QDateTime &stamp, const QDateTime &now);

Q_SIGNALS:
    void lost();

private:
    void refresh();
    bool readHolder();
    void forgetWithoutRemoving();

    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    QTimer m_refresh;
    Holder m_holder;
    bool m_lost = false;
};
