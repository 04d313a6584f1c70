#include "store/datafolderlock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>

#include <sys/time.h>

DataFolderLock::DataFolderLock(const QString &dataFolder, QObject *parent)
    : QObject(parent)
    , m_path(dataFolder + fileName())
    , m_lock(std::make_unique<QLockFile>(m_path))
{
    // Only a dead holder makes a lock stale, never its age alone: a lock of this computer is
    // held as long as its process runs. Other computers are judged in lock().
    m_lock->setStaleLockTime(0);
    m_refresh.setInterval(RefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &DataFolderLock::refresh);
}

DataFolderLock::~DataFolderLock() = default;

bool DataFolderLock::isStaleForeignLock(const QDateTime &stamp, const QDateTime &now)
{
    return stamp.isValid() && stamp.msecsTo(now) > StaleAfterMs;
}

bool DataFolderLock::readHolder()
{
    m_holder = {};
    m_holder.stamp = QFileInfo(m_path).lastModified().toUTC();
    QString program;
    if (!m_lock->getLockInfo(&m_holder.pid, &m_holder.host, &program))
        return false;
    m_holder.program = program;
    m_holder.thisComputer = m_holder.host.isEmpty() || m_holder.host == QSysInfo::machineHostName();
    return true;
}

DataFolderLock::Result DataFolderLock::lock()
{
    if (m_lock->isLocked())
        return Result::Locked;
    // A lock of this computer whose process is gone is removed by tryLock itself.
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() != QLockFile::LockFailedError)
            return Result::Unavailable;
        const bool known = readHolder();
        const bool stale = (!known || !m_holder.thisComputer)
            && isStaleForeignLock(m_holder.stamp, QDateTime::currentDateTimeUtc());
        if (!stale || !m_lock->removeStaleLockFile() || !m_lock->tryLock(0)) {
            if (m_lock->error() != QLockFile::LockFailedError && m_lock->error() != QLockFile::NoError)
                return Result::Unavailable;
            readHolder();
            return Result::HeldElsewhere;
        }
    }
    m_holder = {};
    // Private like every file of the folder.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    m_refresh.start();
    return Result::Locked;
}

void DataFolderLock::unlock()
{
    m_refresh.stop();
    m_lock->unlock();
}

bool DataFolderLock::isStillHeld()
{
    if (m_lost || !m_lock->isLocked())
        return false;
    qint64 pid = 0;
    QString host;
    QString program;
    if (m_lock->getLockInfo(&pid, &host, &program)) {
        if (pid == QCoreApplication::applicationPid() && host == QSysInfo::machineHostName())
            return true;
    } else if (!QFileInfo::exists(m_path) && !QFileInfo(m_path).isSymLink()) {
        // Gone without another program in its place: take it again, as at the start.
        forgetWithoutRemoving();
        if (m_lock->tryLock(0)) {
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
            return true;
        }
    }
    m_lost = true;
    m_refresh.stop();
    readHolder();
    // The file is the new holder's now: unlocking would remove it.
    forgetWithoutRemoving();
    return false;
}

// A QLockFile removes the file by its name when it is unlocked or destroyed, whoever's it is
// by then. Once it is not ours, the object is left alone for the rest of the run (it holds
// no more than an open file).
void DataFolderLock::forgetWithoutRemoving()
{
    if (m_lock->isLocked())
        (void)m_lock.release();
    m_lock = std::make_unique<QLockFile>(m_path);
    m_lock->setStaleLockTime(0);
}

void DataFolderLock::refresh()
{
    if (!isStillHeld()) {
        Q_EMIT lost();
        return;
    }
    // A new time stamp tells programs on other computers that this one still runs.
    ::utimes(QFile::encodeName(m_path).constData(), nullptr);
}

QString DataFolderLock::lostMessage() const
{
    const QString folder = QDir::toNativeSeparators(QFileInfo(m_path).path());
    const QString other = m_holder.host.isEmpty() || m_holder.thisComputer
        ? QStringLiteral("einem anderen Programm")
        : QStringLiteral("einem Programm auf dem Computer \"%1\"").arg(m_holder.host);
    return QStringLiteral("Der Datenordner %1 wurde von %2 übernommen, während dieses Merkflitzer "
                          "ruhte. Damit keine Notizen überschrieben werden, speichert es nichts "
                          "mehr in diesen Ordner. Bitte beenden Sie Merkflitzer und starten Sie es "
                          "neu.")
        .arg(folder, other);
}

QString DataFolderLock::heldMessage() const
{
    const QString program = m_holder.program.isEmpty() || m_holder.program == QLatin1String("merkos")
        ? QStringLiteral("Merkflitzer")
        : m_holder.program;
    const QString folder = QDir::toNativeSeparators(QFileInfo(m_path).path());
    if (m_holder.thisComputer) {
        return QStringLiteral(
            "Der Datenordner %1 wird bereits von %2 (Prozess %3) auf diesem Computer verwendet.")
            .arg(folder, program)
            .arg(m_holder.pid);
    }
    QString text = QStringLiteral("Der Datenordner %1 wird bereits von %2 auf dem Computer \"%3\" verwendet.")
                       .arg(folder, program, m_holder.host.isEmpty() ? QStringLiteral("?") : m_holder.host);
    if (m_holder.stamp.isValid()) {
        text += QStringLiteral(
            " Falls das Programm dort nicht mehr läuft, gibt Merkflitzer den Ordner %1 Minuten "
            "nach dem letzten Lebenszeichen (%2) frei.")
                    .arg(StaleAfterMs / 60000)
                    .arg(QLocale(QLocale::German)
                             .toString(m_holder.stamp.toLocalTime(), QStringLiteral("dd.MM.yyyy HH:mm")));
    }
    return text;
}
