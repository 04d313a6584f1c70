#include "backup/startupbackup.h"

#include "store/atomicfile.h"
#include "store/inimage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString CommonSection = QStringLiteral("common");
const QString NrKey = QStringLiteral("Nr");
const QString TimeKey = QStringLiteral("Sicherungszeitpunkt");
const QString FileKey = QStringLiteral("Dateiname");

constexpr int MaxNumber = 999;
constexpr int KeptBackups = 22;

// A section name that is a backup number: three digits, 001 to 999 (other numbers never come
// from this program and count as outside the rotation).
int sectionNumber(const QString &name)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    return digits.match(name).hasMatch() ? name.toInt() : -1;
}

// How many starts ago number n was made, counted on the cycle 1 … 999.
int distance(int newest, int n)
{
    return ((newest - n) % MaxNumber + MaxNumber) % MaxNumber;
}

// The file that an index entry may remove: the part after the last "/" or "\" of its
// Dateiname, taken inside the backup folder, and only when that part is a backup file name of
// the entry's own number. Anything else (another folder, another kind of file, a name of a
// kept backup) yields no path.
QString removableFile(const QString &backupFolder, const QString &storedPath, int number)
{
    const qsizetype cut = qMax(storedPath.lastIndexOf(u'/'), storedPath.lastIndexOf(u'\\'));
    const QString name = storedPath.mid(cut + 1);
    if (!isBackupFileName(name) || name.mid(19, 3).toInt() != number)
        return {};
    return backupFolder + name;
}

// The time of a copy as the German short date and long time; exactly midnight shows the date
// alone.
QString backupTimeText(const QDateTime &now)
{
    const QTime time = now.time();
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return now.toString(QStringLiteral("dd.MM.yyyy"));
    return now.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

} // namespace

QString backupFileName(int number, const QDate &date)
{
    return QStringLiteral("merki_sicherung_nr_%1_%2.ini")
        .arg(number, 3, 10, QLatin1Char('0'))
        .arg(date.toString(QStringLiteral("yyyy-MM-dd")));
}

bool isBackupFileName(const QString &name)
{
    static const QRegularExpression form(
        QStringLiteral("^merki_sicherung_nr_[0-9]{3}_[0-9]{4}-[0-9]{2}-[0-9]{2}\\.ini$"));
    return form.match(name).hasMatch();
}

BackupResult CreateStartupBackup(const QString &dataFolder, const QDateTime &now)
{
    BackupResult result;
    const QString merkiIni = dataFolder + QStringLiteral("merki.ini");
    if (!QFileInfo(merkiIni).isFile())
        return result;

    const QString backupFolder = dataFolder + QStringLiteral("Backup/");
    QDir().mkpath(backupFolder);
    IniImage index(backupFolder + QStringLiteral("backups.ini"));
    if (index.load() == IniImage::LoadResult::Unreadable) {
        // Without a readable index nothing can be recorded, and nothing may be rotated out.
        result.outcome = BackupOutcome::IndexFailed;
        return result;
    }

    int newest = index.profileIntValue(CommonSection, NrKey, 0);
    if (newest < 0 || newest >= MaxNumber)
        newest = 0;
    result.number = newest + 1;
    result.file = backupFolder + backupFileName(result.number, now.date());

    // The copy first: only a complete copy is recorded, and a failed one costs no older backup.
    const BoundedRead original = readRegularFile(merkiIni, IniImage::MaxFileSize);
    if (original.status != BoundedRead::Status::Read || !writeFileAtomically(result.file, original.bytes)) {
        result.outcome = BackupOutcome::CopyFailed;
        return result;
    }

    // Entries out of the rotation: numbers older than the 21 before this one, the entry this
    // number had before, and numbers this program never writes. Sections that are no number
    // at all are none of ours and stay.
    QStringList doomedFiles;
    const QStringList sections = index.sections();
    for (const QString &section : sections) {
        if (section.isEmpty() || section.compare(CommonSection, Qt::CaseInsensitive) == 0)
            continue;
        const int n = sectionNumber(section);
        if (n < 0)
            continue;
        const bool valid = n >= 1 && n <= MaxNumber;
        const int age = valid ? distance(result.number, n) : MaxNumber;
        if (age >= 1 && age < KeptBackups)
            continue;
        const QString file = valid ? removableFile(backupFolder, index.profileValue(section, FileKey), n) : QString();
        if (!file.isEmpty() && file != result.file)
            doomedFiles.append(file);
        index.removeSection(section);
    }

    const QString section = QStringLiteral("%1").arg(result.number, 3, 10, QLatin1Char('0'));
    index.setInt(CommonSection, NrKey, result.number);
    index.setValue(section, TimeKey, backupTimeText(now));
    index.setValue(section, FileKey, QDir::toNativeSeparators(result.file));
    if (!index.flush()) {
        result.outcome = BackupOutcome::IndexFailed;
        return result;
    }
    // Files go only once the index no longer names them.
    for (const QString &file : std::as_const(doomedFiles))
        QFile::remove(file);
    result.outcome = BackupOutcome::Created;
    return result;
}
