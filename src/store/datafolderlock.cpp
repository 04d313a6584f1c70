#include "store/datafolderlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>

#include <sys/time.h>

DataFolderLock::DataFolderLock(const QString &dataFolder, QObject *parent)
    : QObject(parent)
    , m_path(dataFolder + fileName())
    , m_lock(m_path)
{
    // Only a dead holder makes a lock stale, never its age alone: a lock of this computer is
    // held as long as its process runs. Other computers are judged in lock().
    m_lock.setStaleLockTime(0);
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
    if (!m_lock.getLockInfo(&m_holder.pid, &m_holder.host, &program))
        return false;
    m_holder.program = program;
    m_holder.thisComputer = m_holder.host.isEmpty() || m_holder.host == QSysInfo::machineHostName();
    return true;
}

DataFolderLock::Result DataFolderLock::lock()
{
    if (m_lock.isLocked())
        return Result::Locked;
    // A lock of this computer whose process is gone is removed by tryLock itself.
    if (!m_lock.tryLock(0)) {
        if (m_lock.error() != QLockFile::LockFailedError)
            return Result::Unavailable;
        const bool known = readHolder();
        const bool stale = (!known || !m_holder.thisComputer)
            && isStaleForeignLock(m_holder.stamp, QDateTime::currentDateTimeUtc());
        if (!stale || !m_lock.removeStaleLockFile() || !m_lock.tryLock(0)) {
            if (m_lock.error() != QLockFile::LockFailedError && m_lock.error() != QLockFile::NoError)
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
    m_lock.unlock();
}

void DataFolderLock::refresh()
{
    // A new time stamp tells programs on other computers that this one still runs.
    ::utimes(QFile::encodeName(m_path).constData(), nullptr);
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
