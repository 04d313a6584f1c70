#include "restore/restorefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 MaxIndexBytes = 1024 * 1024;

QString withSlash(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}

// Windows-1252 for the bytes 0x80 to 0x9F; the five it leaves undefined stay control characters.
QString decodeCp1252(const QByteArray &bytes)
{
    static const char16_t high[32] = { 0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D, 0x017D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C,
        0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178 };
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes.at(i));
        text[i] = (c >= 0x80 && c < 0xA0) ? QChar(high[c - 0x80]) : QChar(c);
    }
    return text;
}

QString decodeText(const QByteArray &bytes)
{
    // A byte order mark names the encoding, as it does for the profile functions that may have
    // written the file: UTF-16 in either byte order or UTF-8.
    const auto marked = [&bytes](QStringDecoder::Encoding encoding, qsizetype markLength) {
        QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
        return QString(decoder(QByteArrayView(bytes).sliced(markLength)));
    };
    if (bytes.startsWith("\xFF\xFE"))
        return marked(QStringDecoder::Utf16LE, 2);
    if (bytes.startsWith("\xFE\xFF"))
        return marked(QStringDecoder::Utf16BE, 2);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return marked(QStringDecoder::Utf8, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    return utf8.hasError() ? decodeCp1252(bytes) : text;
}

QString unquoted(const QString &value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// A plain file name taken from an index entry, or nothing when the entry names none that the
// tool may read: the part after the last "/" or "\" of the stored path.
QString plainFileName(const QString &stored)
{
    const qsizetype cut = qMax(stored.lastIndexOf(u'/'), stored.lastIndexOf(u'\\'));
    const QString name = stored.mid(cut + 1).trimmed();
    if (name.isEmpty() || name == u"." || name == u".." || name.compare(u"backups.ini", Qt::CaseInsensitive) == 0)
        return {};
    for (const QChar c : name) {
        if (c.unicode() < 0x20)
            return {};
    }
    return name;
}

int notesCount(const QString &backup)
{
    RestoreIni ini;
    if (!ini.load(backup))
        return 0;
    bool ok = false;
    const int n = ini.value(QStringLiteral("Grundeinstellungen"), QStringLiteral("Notizen")).trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The whole of a regular file of at most maxBytes. The open never blocks (a FIFO would wait for
// a writer for ever) and the kind of file is checked on the open handle (a device has no end, and
// a file swapped for one after a check by name must not get through).
bool readBounded(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error = nullptr)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(QStringLiteral("Das ist keine gewöhnliche Datei."));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    // The size is only a hint: read no more than one byte past the limit.
    *bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (bytes->size() > maxBytes) {
        bytes->clear();
        return fail(QStringLiteral("Die Datei ist zu groß."));
    }
    return true;
}

// Readable and writable by the owner only, as merkos keeps its files: notes are private.
bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *error = file.errorString();
    file.cancelWriting();
    return false;
}

// A name for the copy of the current merki.ini that no earlier restore has taken.
QString safetyCopyPath(const QString &backupFolder, const QDate &today)
{
    const QString base = backupFolder + QStringLiteral("merki_vor_wiederherstellung_") + today.toString(Qt::ISODate);
    QString path = base + QStringLiteral(".ini");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = base + QStringLiteral("_%1.ini").arg(n);
    return path;
}

// The copies of merki.ini that earlier restores kept, oldest first, so that a restore can be
// undone like any other: "merki_vor_wiederherstellung_<date>.ini", and "_2", "_3" ... for
// further restores of the same day.
QList<BackupEntry> keptBeforeRestores(const QString &backupFolder)
{
    static const QRegularExpression pattern(
        QStringLiteral("^merki_vor_wiederherstellung_(\\d{4}-\\d{2}-\\d{2})(?:_(\\d{1,6}))?\\.ini$"));
    struct Kept
    {
        QDate date;
        int number;
        QString path;
    };
    QList<Kept> kept;
    const QFileInfoList files = QDir(backupFolder)
                                    .entryInfoList({ QStringLiteral("merki_vor_wiederherstellung_*.ini") },
                                        QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &file : files) {
        const QRegularExpressionMatch match = pattern.match(file.fileName());
        const QDate date = QDate::fromString(match.captured(1), Qt::ISODate);
        if (match.hasMatch() && date.isValid())
            kept.append({ date, qMax(1, match.captured(2).toInt()), file.filePath() });
    }
    std::sort(kept.begin(), kept.end(),
        [](const Kept &a, const Kept &b) { return std::tie(a.date, a.number) < std::tie(b.date, b.number); });
    QList<BackupEntry> entries;
    for (const Kept &copy : std::as_const(kept)) {
        QString time = QStringLiteral("vor der Wiederherstellung vom ")
            + copy.date.toString(QStringLiteral("dd.MM.yyyy"));
        if (copy.number > 1)
            time += QStringLiteral(" (%1)").arg(copy.number);
        entries.append({ QString(), time, notesCount(copy.path), copy.path });
    }
    return entries;
}

} // namespace

bool RestoreIni::load(const QString &path, qint64 maxBytes)
{
    QByteArray bytes;
    const bool ok = readBounded(path, maxBytes, &bytes);
    parse(bytes);
    return ok;
}

void RestoreIni::parse(const QByteArray &bytes)
{
    m_order.clear();
    m_values.clear();
    QHash<QString, QString> *current = nullptr;
    const QStringList lines = decodeText(bytes).split(u'\n');
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            const qsizetype end = line.indexOf(u']');
            const QString name = (end < 0 ? line.mid(1) : line.mid(1, end - 1)).trimmed();
            const QString key = name.toLower();
            if (!m_values.contains(key))
                m_order.append(name);
            current = &m_values[key];
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!current || eq <= 0 || line.startsWith(u';'))
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        if (!current->contains(key))
            current->insert(key, unquoted(line.mid(eq + 1).trimmed()));
    }
}

QString RestoreIni::value(const QString &section, const QString &key, const QString &fallback) const
{
    const auto s = m_values.constFind(section.toLower());
    if (s == m_values.constEnd())
        return fallback;
    return s->value(key.toLower(), fallback);
}

QString resolveRestoreDataFolder(const RestoreEnvironment &env)
{
    const QString programFolder = withSlash(env.programFolder);
    if (QFileInfo::exists(programFolder + QStringLiteral("usb.dat")))
        return programFolder + QStringLiteral("Daten/");

    QSettings key(QSettings::NativeFormat, QSettings::UserScope, env.settingsOrganisation, env.settingsApplication);
    const QString registered = withSlash(QDir::fromNativeSeparators(key.value(QStringLiteral("Verzeichnis")).toString()));
    if (!registered.isEmpty())
        return registered;

    QString base = env.appDataLocation;
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    return withSlash(base) + QStringLiteral("MerkflitzerNG/");
}

BackupListing listBackups(const QString &dataFolder)
{
    BackupListing listing;
    const QString backupFolder = dataFolder + QStringLiteral("Backup/");
    RestoreIni index;
    index.load(backupFolder + QStringLiteral("backups.ini"), MaxIndexBytes);
    const QStringList sections = index.sections();
    for (const QString &section : sections) {
        if (section.compare(u"common", Qt::CaseInsensitive) == 0)
            continue;
        const QString name = plainFileName(index.value(section, QStringLiteral("DateiName")));
        if (name.isEmpty())
            continue;
        const QString path = backupFolder + name;
        if (!QFileInfo(path).isFile()) {
            listing.missing.append(path);
            continue;
        }
        listing.entries.append(
            { section, index.value(section, QStringLiteral("SicherungsZeitpunkt")), notesCount(path), path });
    }
    listing.entries += keptBeforeRestores(backupFolder);
    return listing;
}

namespace {

// A real folder (no link) of this user that nobody else may enter.
bool isPrivateFolder(const QString &path)
{
    struct stat info;
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &info) == 0
        && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// The folder merkos keeps its single-instance lock in, by merkos's own rule: the runtime folder
// when it is this user's alone, else "merkos-<uid>" in the temporary folder, made (or closed
// again) as merkos makes it, so that a merkos started meanwhile finds this tool's lock.
QString merkosInstanceFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime))
        return runtime;
    const QString shared = QDir::tempPath() + QStringLiteral("/merkos-") + QString::number(::getuid());
    const QByteArray sharedName = QFile::encodeName(shared);
    ::mkdir(sharedName.constData(), 0700);
    struct stat info;
    if (::lstat(sharedName.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid())
        ::chmod(sharedName.constData(), 0700);
    // A name taken by someone else sends merkos to a fresh folder that nobody can find; the lock
    // below then cannot be made and proves nothing either way.
    return shared;
}

} // namespace

QString merkosLockPath()
{
    // merkos keeps its single-instance lock here for as long as it runs.
    return merkosInstanceFolder() + QStringLiteral("/MerkflitzerNG-") + QString::number(::getuid())
        + QStringLiteral(".lock");
}

RestoreResult restoreBackup(const QString &dataFolder, const QString &backupPath, const QString &lockPath, const QDate &today)
{
    RestoreResult result;
    // Holding the lock proves that merkos does not run, and keeps it from starting meanwhile.
    // A lock of a run that crashed counts as free.
    QLockFile lock(lockPath);
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0) && lock.error() == QLockFile::LockFailedError) {
        result.outcome = RestoreOutcome::MerkosRunning;
        return result;
    }
    // merkos also claims the data folder itself, which is the only sign of a run in another
    // session or on another computer sharing the folder. A claim this tool cannot prove stale
    // (a dead process of this computer) counts as a run.
    QLockFile folderLock(dataFolder + QStringLiteral("merkos.lock"));
    folderLock.setStaleLockTime(0);
    if (!folderLock.tryLock(0) && folderLock.error() == QLockFile::LockFailedError) {
        result.outcome = RestoreOutcome::MerkosRunning;
        return result;
    }

    QByteArray backup;
    if (!readBounded(backupPath, RestoreIni::DefaultMaxBytes, &backup, &result.error)) {
        result.outcome = RestoreOutcome::BackupUnreadable;
        return result;
    }

    const QString merkiIni = dataFolder + QStringLiteral("merki.ini");
    if (QFileInfo::exists(merkiIni)) {
        QByteArray current;
        const QString backupFolder = dataFolder + QStringLiteral("Backup/");
        result.safetyCopy = safetyCopyPath(backupFolder, today);
        if (!readBounded(merkiIni, RestoreIni::DefaultMaxBytes, &current, &result.error)
            || !QDir().mkpath(backupFolder) || !writeAtomically(result.safetyCopy, current, &result.error)) {
            result.outcome = RestoreOutcome::SafetyCopyFailed;
            result.safetyCopy.clear();
            return result;
        }
    }

    if (!writeAtomically(merkiIni, backup, &result.error)) {
        result.outcome = RestoreOutcome::WriteFailed;
        return result;
    }
    result.outcome = RestoreOutcome::Restored;
    return result;
}
