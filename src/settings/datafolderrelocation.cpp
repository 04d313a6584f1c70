#include "settings/datafolderrelocation.h"

#include "store/atomicfile.h"
#include "store/datafolderlock.h"
#include "store/registrykey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace DataFolderRelocation {

namespace {

const QString FolderValue = QStringLiteral("Verzeichnis");
const QString IniName = QStringLiteral("merki.ini");
const QString QuickAlarmsName = QStringLiteral("QuickAlarms.dat");
const QString TrashFolder = QStringLiteral("Papierkorb");
const QString BackupFolder = QStringLiteral("Backup");
const QString UpdateFolder = QStringLiteral("LiveUpdate");

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool isSameOrInside(const QString &inner, const QString &outer)
{
    return inner == outer || inner.startsWith(withSlash(outer));
}

// One file of the move: copied to a temporary name beside its target first, renamed into
// place once every copy is complete, and its source deleted once the new folder is registered.
struct CarriedFile
{
    QString source;
    QString target;
    bool removeSource = true;
    QString temporary;
};

QStringList filesIn(const QString &folder, const QStringList &patterns = {})
{
    // Without QDir::CaseSensitive the patterns match in any case. Regular files only: opening a
    // FIFO or a device would block the move or read without end.
    return QDir(folder).entryList(patterns, QDir::Files | QDir::Hidden, QDir::Name);
}

QList<CarriedFile> carriedFiles(const QString &from, const QString &to)
{
    QList<CarriedFile> files;
    const QStringList topLevel = filesIn(from, { QStringLiteral("notiz*"), QuickAlarmsName });
    for (const QString &name : topLevel)
        files.append({ from + name, to + name, true, {} });
    for (const QString &sub : { TrashFolder, BackupFolder }) {
        const QStringList names = filesIn(from + sub);
        for (const QString &name : names)
            files.append({ from + sub + QLatin1Char('/') + name, to + sub + QLatin1Char('/') + name, true, {} });
    }
    // merki.ini last: a move that stops half-way leaves a target without one, so that trying
    // again does not take the half-copied folder for one that holds data.
    if (QFileInfo(from + IniName).isFile())
        files.append({ from + IniName, to + IniName, false, {} });
    return files;
}

Result failure(const QString &what, const QString &dataFolder)
{
    return { false,
        QStringLiteral("Das Verschieben der Notizen wurde abgebrochen: %1\n\nEs wurde nichts gelöscht. "
                       "Merkflitzer arbeitet weiter mit den Daten im Ordner %2.")
            .arg(what, native(dataFolder)) };
}

// Copies source to a new temporary file beside target, flushed to disk and checked for size.
bool copyBeside(CarriedFile &file, QString &why)
{
    QFile in;
    if (!openRegularFile(in, file.source, &why))
        return false;
    QTemporaryFile out(file.target + QStringLiteral(".verschieben-XXXXXX"));
    out.setAutoRemove(false);
    if (!out.open()) {
        why = out.errorString();
        return false;
    }
    file.temporary = out.fileName();
    qint64 copied = 0;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) {
            why = in.errorString();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n) {
            why = out.errorString();
            return false;
        }
        copied += n;
    }
    if (!out.flush() || ::fsync(out.handle()) != 0) {
        why = out.errorString();
        return false;
    }
    out.close();
    out.setPermissions(in.permissions());
    if (copied != in.size() || QFileInfo(file.temporary).size() != copied) {
        why = QStringLiteral("die Kopie ist unvollständig");
        return false;
    }
    return true;
}

void removeTemporaries(const QList<CarriedFile> &files)
{
    for (const CarriedFile &file : files) {
        if (!file.temporary.isEmpty())
            QFile::remove(file.temporary);
    }
}

// rename(2) replaces an existing target in one step; QFile::rename refuses to.
bool replaceWith(const QString &temporary, const QString &target)
{
    return std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) == 0;
}

// A name in folder that neither an existing file nor a carried one takes.
QString freeNameIn(const QString &folder, const QString &name, const QSet<QString> &taken)
{
    QString candidate = folder + name;
    const QFileInfo info(name);
    for (int i = 2; QFileInfo::exists(candidate) || taken.contains(candidate); ++i)
        candidate = folder + QStringLiteral("%1 (%2).%3").arg(info.completeBaseName()).arg(i).arg(info.suffix());
    return candidate;
}

// Note bodies of the target that no carried file replaces: a new note with such a number would
// find the old text in its file.
bool moveAsideUnmatchedNotes(const QString &to, const QList<CarriedFile> &files, QString &why)
{
    static const QRegularExpression noteFile(QStringLiteral("^Notiz[0-9]+\\.rtf$"));
    QSet<QString> carried;
    for (const CarriedFile &file : files)
        carried.insert(file.target);
    const QStringList names = filesIn(to, { QStringLiteral("Notiz*.rtf") });
    for (const QString &name : names) {
        if (!noteFile.match(name).hasMatch() || carried.contains(to + name))
            continue;
        const QString aside = freeNameIn(to + BackupFolder + QLatin1Char('/'), name, carried);
        if (!QFile::rename(to + name, aside)) {
            why = QStringLiteral("Die Datei %1 konnte nicht in den Ordner %2 gelegt werden.")
                      .arg(native(to + name), native(to + BackupFolder));
            return false;
        }
    }
    return true;
}

} // namespace

QString registeredText(const QString &folder)
{
    return withSlash(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

TargetProblem checkTarget(const QString &dataFolder, const QString &target, const QString &programFolder)
{
    const QFileInfo targetInfo(target);
    const QString chosen = targetInfo.canonicalFilePath();
    if (chosen.isEmpty() || !targetInfo.isDir())
        return TargetProblem::NotAFolder;
    const QString current = QFileInfo(dataFolder).canonicalFilePath();
    if (chosen == current)
        return TargetProblem::SameFolder;
    for (const QString &sub : { TrashFolder, BackupFolder, UpdateFolder }) {
        const QString folder = QFileInfo(withSlash(dataFolder) + sub).canonicalFilePath();
        if (!folder.isEmpty() && isSameOrInside(chosen, folder))
            return TargetProblem::InsideCarriedFolder;
    }
    const QString program = QFileInfo(programFolder).canonicalFilePath();
    if (!program.isEmpty() && isSameOrInside(chosen, program))
        return TargetProblem::ProgramFolder;
    return TargetProblem::None;
}

bool holdsData(const QString &folder)
{
    return QFileInfo(withSlash(folder) + IniName).isFile();
}

Result useExisting(RegistryKey &key, const QString &target)
{
    // The data of another running program: the next start would find it taken.
    DataFolderLock targetLock(registeredText(target));
    if (targetLock.lock() == DataFolderLock::Result::HeldElsewhere)
        return { false,
            targetLock.heldMessage()
                + QStringLiteral(" Merkflitzer arbeitet weiter mit den bisherigen Daten.") };
    targetLock.unlock();
    if (!key.create() || !key.setValue(FolderValue, registeredText(target)))
        return { false,
            QStringLiteral("Der neue Speicherpfad %1 konnte nicht gespeichert werden. "
                           "Merkflitzer arbeitet weiter mit den bisherigen Daten.")
                .arg(native(registeredText(target))) };
    return { true, {} };
}

Result move(const QString &dataFolder, const QString &target, RegistryKey &key)
{
    const QString from = withSlash(dataFolder);
    const QString to = registeredText(target);

    // Another program working on the target (another login, another computer) would write over
    // what is carried there. The move holds the target; the program started after it takes over.
    DataFolderLock targetLock(to);
    if (targetLock.lock() == DataFolderLock::Result::HeldElsewhere)
        return failure(targetLock.heldMessage(), from);

    for (const QString &sub : { TrashFolder, BackupFolder }) {
        if (!QDir().mkpath(to + sub))
            return failure(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(native(to + sub)), from);
    }

    // 1. Copy everything beside its place; the target's files are not touched yet.
    QList<CarriedFile> files = carriedFiles(from, to);
    for (CarriedFile &file : files) {
        QString why;
        if (!copyBeside(file, why)) {
            removeTemporaries(files);
            return failure(QStringLiteral("Die Datei %1 konnte nicht nach %2 kopiert werden (%3).")
                               .arg(native(file.source), native(QFileInfo(file.target).path()), why),
                from);
        }
    }

    // 2. Complete copies go into place.
    QString why;
    if (!moveAsideUnmatchedNotes(to, files, why)) {
        removeTemporaries(files);
        return failure(why, from);
    }
    for (CarriedFile &file : files) {
        if (!replaceWith(file.temporary, file.target)) {
            removeTemporaries(files);
            return failure(QStringLiteral("Die Datei %1 konnte nicht angelegt werden.").arg(native(file.target)), from);
        }
        file.temporary.clear();
    }

    // 3. The next start uses the new folder.
    if (!key.create() || !key.setValue(FolderValue, to))
        return failure(QStringLiteral("Der neue Speicherpfad %1 konnte nicht gespeichert werden.").arg(native(to)),
            from);

    // 4. Only now the originals go: each only when its copy is there in full.
    for (const CarriedFile &file : std::as_const(files)) {
        if (file.removeSource && QFileInfo(file.target).size() == QFileInfo(file.source).size())
            QFile::remove(file.source);
    }
    for (const QString &sub : { TrashFolder, BackupFolder, UpdateFolder })
        QDir(from).rmdir(sub);
    return { true, {} };
}

} // namespace DataFolderRelocation
