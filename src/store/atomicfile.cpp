#include "store/atomicfile.h"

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

bool fail(QString *error, const QString &what)
{
    if (error)
        *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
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
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());

    TemporaryFile temp(target);
    if (!temp.isOpen())
        return fail(error, QStringLiteral("cannot create a temporary file beside ") + path);

    // Keep the permissions of the file being replaced; a new file gets the usual 0666 & ~umask.
    struct stat old;
    if (::stat(target.constData(), &old) == 0) {
        ::fchmod(temp.fd(), old.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(temp.fd(), 0666 & ~mask);
    }

    if (!writeAll(temp.fd(), data))
        return fail(error, QStringLiteral("cannot write ") + path);
    if (syncToDisk && ::fsync(temp.fd()) != 0)
        return fail(error, QStringLiteral("cannot flush ") + path);
    if (!temp.closeFile())
        return fail(error, QStringLiteral("cannot close ") + path);
    if (::rename(temp.path(), target.constData()) != 0)
        return fail(error, QStringLiteral("cannot replace ") + path);
    temp.markCommitted();
    if (syncToDisk)
        syncFolder(folder);
    return true;
}
