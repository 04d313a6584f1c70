#include "store/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes a descriptor and removes the temporary file unless the rename went through.
class TemporaryFile final
{
public:
    explicit TemporaryFile(const QByteArray &targetPath)
        : m_template(targetPath + ".tmp-XXXXXX")
    {
        m_fd = ::mkstemp(m_template.data());
        m_created = m_fd >= 0;
    }
    ~TemporaryFile()
    {
        closeFile();
        if (m_created && !m_committed)
            ::unlink(m_template.constData());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const char *path() const { return m_template.constData(); }
    bool closeFile()
    {
        if (m_fd < 0)
            return true;
        const int rc = ::close(m_fd);
        m_fd = -1;
        return rc == 0;
    }
    void markCommitted() { m_committed = true; }

private:
    QByteArray m_template;
    int m_fd = -1;
    bool m_created = false;
    bool m_committed = false;
};

bool writeAll(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// The folder entry of the rename must reach the disk too, or a crash may bring back the old
// name. Some file systems refuse fsync on folders; that is no failure of the write.
void syncFolder(const QByteArray &folder)
{
    const int dfd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return;
    ::fsync(dfd);
    ::close(dfd);
}

bool fail(QString *error, const QString &path)
{
    const int code = errno;
    if (error)
        *error = writeFailureReason(code, path);
    return false;
}

} // namespace

bool writeFileAtomically(const QString &path, const QByteArray &data, bool syncToDisk, QString *error)
{
    // A file that is a symbolic link (a data file kept in a synchronised folder, say) is
    // replaced where the link points; renaming over the link would cut it off.
    QFileInfo info(path);
    if (info.isSymLink())
        info
            = QFileInfo(info.canonicalFilePath().isEmpty() ? info.symLinkTarget() : info.canonicalFilePath());
    const QString targetPath = info.absoluteFilePath();
    const QByteArray target = QFile::encodeName(targetPath);
    const QByteArray folder = QFile::encodeName(info.absolutePath());

    // The owner's own choices stay: a file the user made read-only is not replaced, and the
    // owner's bits of an existing file are kept. Only group and others lose theirs.
    mode_t mode = S_IRUSR | S_IWUSR;
    struct stat old;
    if (::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (!(old.st_mode & S_IWUSR)) {
            if (error) {
                *error = QStringLiteral("Die Datei %1 ist schreibgeschützt.")
                             .arg(QDir::toNativeSeparators(targetPath));
            }
            return false;
        }
        mode = old.st_mode & S_IRWXU;
    }

    // Errors name the file that was really written: a link's target may lie in another folder.
    // mkstemp creates the file with mode 0600 whatever the umask; nobody else may read a note.
    TemporaryFile temp(target);
    if (!temp.isOpen())
        return fail(error, targetPath);
    if (mode != (S_IRUSR | S_IWUSR) && ::fchmod(temp.fd(), mode) != 0)
        return fail(error, targetPath);
    if (!writeAll(temp.fd(), data))
        return fail(error, targetPath);
    if (syncToDisk && ::fsync(temp.fd()) != 0)
        return fail(error, targetPath);
    if (!temp.closeFile())
        return fail(error, targetPath);
    if (::rename(temp.path(), target.constData()) != 0)
        return fail(error, targetPath);
    temp.markCommitted();
    if (syncToDisk)
        syncFolder(folder);
    return true;
}

QString writeFailureReason(int errorNumber, const QString &path)
{
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Der Datenträger ist voll.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Keine Schreibrechte für %1.").arg(folder);
    case EROFS:
        return QStringLiteral("Der Datenträger mit %1 ist schreibgeschützt.").arg(folder);
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Der Ordner %1 fehlt.").arg(folder);
    case EISDIR:
        return QStringLiteral("An Stelle der Datei %1 steht ein Ordner.").arg(QDir::toNativeSeparators(path));
    case EIO:
        return QStringLiteral("Der Datenträger meldet einen Lesefehler oder Schreibfehler.");
    default:
        return QStringLiteral("Die Datei %1 kann nicht geschrieben werden (%2).")
            .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errorNumber)));
    }
}

BoundedRead readRegularFile(const QString &path, qint64 maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        struct stat entry;
        return { ::lstat(name.constData(), &entry) == 0 ? BoundedRead::Status::Refused
                                                        : BoundedRead::Status::Missing,
            {} };
    }
    BoundedRead result { BoundedRead::Status::Refused, {} };
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maxBytes) {
        // The size is only a hint (it may change, some file systems report 0): read until the
        // end but never more than one byte past the limit.
        QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
        qsizetype have = 0;
        bool ok = true;
        while (true) {
            if (have == bytes.size()) {
                if (have > maxBytes)
                    break;
                bytes.resize(qMin<qint64>(maxBytes + 1, qMax<qint64>(have * 2, have + 4096)));
            }
            const ssize_t n = ::read(fd, bytes.data() + have, size_t(bytes.size() - have));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            have += n;
        }
        bytes.resize(have);
        if (ok && have <= maxBytes)
            result = { BoundedRead::Status::Read, bytes };
    }
    ::close(fd);
    return result;
}

bool openRegularFile(QFile &file, const QString &path, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(QStringLiteral("%1 ist keine gewöhnliche Datei.").arg(QDir::toNativeSeparators(path)));
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    return true;
}
