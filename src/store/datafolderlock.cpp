#include "store/datafolderlock.h"

#include "store/atomicfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// The lines QLockFile writes: process id, program, host name, machine id, boot id. This
// program adds its process's start time as a sixth line (QLockFile reads only what it knows).
constexpr int BootIdLine = 4;
constexpr int StartTicksLine = 5;
constexpr qint64 MaxLockFileBytes = 4096;

std::optional<std::pair<quint64, quint64>> fileIdentity(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return std::make_pair(quint64(info.st_dev), quint64(info.st_ino));
}

bool entryExists(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 || errno != ENOENT;
}

} // namespace

DataFolderLock::DataFolderLock(const QString &dataFolder, QObject *parent)
    : QObject(parent)
    , m_path(dataFolder + fileName())
    , m_lock(std::make_unique<QLockFile>(m_path))
{
    // Only a dead holder makes a lock stale, never its age alone: a lock of this computer is
    // held as long as its process runs. Other computers are judged in take().
    m_lock->setStaleLockTime(0);
    m_refresh.setInterval(RefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &DataFolderLock::refresh);
    m_retry.setInterval(RetryMs);
    connect(&m_retry, &QTimer::timeout, this, &DataFolderLock::retry);
}

DataFolderLock::~DataFolderLock()
{
    if (m_state == State::Held)
        unlock();
    else
        forgetWithoutRemoving();
}

bool DataFolderLock::isStaleForeignLock(const QDateTime &stamp, const QDateTime &now)
{
    if (!stamp.isValid())
        return false;
    // Far in the future, the stamp says nothing about the holder: it was written by a clock
    // that was wrong, and waiting for that date would keep the folder closed for as long.
    return stamp.msecsTo(now) > StaleAfterMs || now.msecsTo(stamp) > StaleAfterMs;
}

std::optional<quint64> DataFolderLock::processStartTicks(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    const BoundedRead stat = readRegularFile(QStringLiteral("/proc/%1/stat").arg(pid), 4096);
    // "pid (name) state ppid …": the name may hold blanks and parentheses, so the fields are
    // counted after the last ")". The start time is field 22 of the line, the 20th after it.
    const qsizetype close = stat.bytes.lastIndexOf(')');
    if (stat.status != BoundedRead::Status::Read || close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.bytes.mid(close + 1).simplified().split(' ');
    if (fields.size() < 20)
        return std::nullopt;
    bool ok = false;
    const quint64 ticks = fields.at(19).toULongLong(&ok);
    return ok ? std::optional<quint64>(ticks) : std::nullopt;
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
    const QList<QByteArray> lines = readRegularFile(m_path, MaxLockFileBytes).bytes.split('\n');
    m_holder.bootId = lines.value(BootIdLine).trimmed();
    bool ok = false;
    const quint64 ticks = lines.value(StartTicksLine).trimmed().toULongLong(&ok);
    if (ok)
        m_holder.startTicks = ticks;
    return true;
}

// The holder's process id belongs to another process now: the holder ended (a crash) and the
// id was given out again. QLockFile has already ruled out a dead process, one of another
// program and an earlier boot; a process of the same program that started later is left.
bool DataFolderLock::isStaleLockOfThisComputer() const
{
    if (!m_holder.startTicks || m_holder.bootId.isEmpty() || m_holder.bootId != QSysInfo::bootUniqueId())
        return false;
    return processStartTicks(m_holder.pid) != m_holder.startTicks;
}

DataFolderLock::Result DataFolderLock::take()
{
    // A fresh object each time: the last one's file may have gone away with its folder.
    forgetWithoutRemoving();
    // A lock of this computer whose process is gone is removed by tryLock itself.
    if (m_lock->tryLock(0)) {
        becomeHeld();
        return Result::Locked;
    }
    if (m_lock->error() != QLockFile::LockFailedError) {
        m_unavailableReason = probeUnavailableReason();
        return Result::Unavailable;
    }
    const bool known = readHolder();
    const bool stale = known && m_holder.thisComputer
        ? isStaleLockOfThisComputer()
        : isStaleForeignLock(m_holder.stamp, QDateTime::currentDateTimeUtc());
    if (stale && m_lock->removeStaleLockFile() && m_lock->tryLock(0)) {
        becomeHeld();
        return Result::Locked;
    }
    if (m_lock->error() != QLockFile::LockFailedError && m_lock->error() != QLockFile::NoError) {
        m_unavailableReason = probeUnavailableReason();
        return Result::Unavailable;
    }
    readHolder();
    return Result::HeldElsewhere;
}

DataFolderLock::Result DataFolderLock::lock()
{
    switch (m_state) {
    case State::Held:
        return Result::Locked;
    case State::Lost:
        return Result::HeldElsewhere;
    case State::Unlocked:
    case State::Pending:
        break;
    }
    const bool wanted = m_state == State::Pending;
    const Result result = take();
    if (result == Result::Unavailable)
        becomePending();
    else if (result == Result::HeldElsewhere && wanted)
        becomeLost();
    return result;
}

void DataFolderLock::becomeHeld()
{
    const bool wasPending = m_state == State::Pending;
    m_state = State::Held;
    m_holder = {};
    m_unavailableReason.clear();
    // Private like every file of the folder.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    // When this process started, so that a later process with the same id is not taken for it.
    if (const auto ticks = processStartTicks(QCoreApplication::applicationPid())) {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd >= 0) {
            const QByteArray line = QByteArray::number(*ticks) + '\n';
            [[maybe_unused]] const ssize_t written = ::write(fd, line.constData(), size_t(line.size()));
            ::close(fd);
        }
    }
    m_ownFile = fileIdentity(m_path);
    m_retry.stop();
    m_refresh.start();
    if (wasPending)
        Q_EMIT acquired();
}

void DataFolderLock::becomePending()
{
    m_state = State::Pending;
    m_refresh.stop();
    if (!m_retry.isActive())
        m_retry.start();
}

DataFolderLock::Hold DataFolderLock::becomeLost()
{
    m_state = State::Lost;
    m_refresh.stop();
    m_retry.stop();
    readHolder();
    // The file is the new holder's now: unlocking would remove it.
    forgetWithoutRemoving();
    return Hold::Lost;
}

void DataFolderLock::unlock()
{
    m_refresh.stop();
    m_retry.stop();
    // Only a file that names this program is removed; another holder's stays.
    if (m_state == State::Held && namesThisProgram()) {
        if (m_lock->isLocked())
            m_lock->unlock();
        else
            QFile::remove(m_path);
    } else {
        forgetWithoutRemoving();
    }
    m_state = State::Unlocked;
    m_ownFile.reset();
}

bool DataFolderLock::namesThisProgram()
{
    qint64 pid = 0;
    QString host;
    QString program;
    return m_lock->getLockInfo(&pid, &host, &program) && pid == QCoreApplication::applicationPid()
        && host == QSysInfo::machineHostName();
}

// The folder was renamed away and back, or its drive came back: the lock file in it is the one
// this program made.
bool DataFolderLock::isOwnFileBack() const
{
    if (!m_ownFile || fileIdentity(m_path) != m_ownFile)
        return false;
    return const_cast<DataFolderLock *>(this)->namesThisProgram();
}

DataFolderLock::Hold DataFolderLock::check()
{
    switch (m_state) {
    case State::Unlocked:
    case State::Lost:
        return Hold::Lost;
    case State::Pending:
        if (isOwnFileBack()) {
            m_retry.stop();
            m_state = State::Held;
            m_unavailableReason.clear();
            m_refresh.start();
            Q_EMIT acquired();
            return Hold::Held;
        }
        return retake();
    case State::Held:
        break;
    }
    if (namesThisProgram())
        return Hold::Held;
    if (entryExists(m_path))
        return becomeLost();
    // Gone without another program in its place (someone tidied up, or the whole folder went
    // away for a moment): made again when it can be; until then nothing is written.
    m_state = State::Pending;
    return retake();
}

DataFolderLock::Hold DataFolderLock::retake()
{
    switch (lock()) {
    case Result::Locked:
        return Hold::Held;
    case Result::Unavailable:
        return Hold::Unavailable;
    case Result::HeldElsewhere:
        break;
    }
    return Hold::Lost;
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
    const Hold hold = check();
    if (hold == Hold::Lost) {
        Q_EMIT lost();
        return;
    }
    // A new time stamp tells programs on other computers that this one still runs.
    if (hold == Hold::Held)
        ::utimes(QFile::encodeName(m_path).constData(), nullptr);
}

void DataFolderLock::retry()
{
    if (check() == Hold::Lost)
        Q_EMIT lost();
}

// What keeps the lock file from being made, told as the user would see it: the folder is not
// there, or a file cannot be written into it (full, write-protected …).
QString DataFolderLock::probeUnavailableReason() const
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        return QStringLiteral("Der Datenordner %1 ist nicht da: Er wurde umbenannt, verschoben oder "
                              "gelöscht, oder sein Laufwerk ist nicht verbunden.")
            .arg(QDir::toNativeSeparators(folder));
    }
    QByteArray probe = QFile::encodeName(m_path) + ".probe-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    int error = errno;
    if (fd >= 0) {
        // An empty file may still fit where the few bytes of a lock do not.
        const QByteArray bytes(128, ' ');
        const bool written
            = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::fsync(fd) == 0;
        error = errno;
        ::close(fd);
        ::unlink(probe.constData());
        if (written) {
            return QStringLiteral("Die Sperrdatei %1 kann nicht angelegt werden.")
                .arg(QDir::toNativeSeparators(m_path));
        }
    }
    return writeFailureReason(error, m_path);
}

QString DataFolderLock::lostMessage() const
{
    const QString folder = QDir::toNativeSeparators(QFileInfo(m_path).path());
    const QString other = m_holder.host.isEmpty() || m_holder.thisComputer
        ? QStringLiteral("einem anderen Programm")
        : QStringLiteral("einem Programm auf dem Computer \"%1\"").arg(m_holder.host);
    return QStringLiteral("Der Datenordner %1 wurde von %2 übernommen (zum Beispiel, während dieses "
                          "Merkflitzer ruhte). Damit keine Notizen überschrieben werden, speichert es "
                          "nichts mehr in diesen Ordner; ungesicherte Texte legt es beim Beenden an "
                          "einem sicheren Ort ab und nennt ihn. Bitte beenden Sie Merkflitzer und "
                          "starten Sie es neu.")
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
