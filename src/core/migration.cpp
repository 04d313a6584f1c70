/*
 * Detects a merki.ini written by an earlier version and renames its old component names to the
 * current ones, leaving every other byte as it was. isOldDataFile looks for a Label1_Caption key
 * inside a NotizN section. renameOldNames walks the lines, finds each section or key name with
 * namePart and splices in the renamed text. AlteDatenImportieren runs this over the trash files
 * and then merki.ini, stopping at the first file that cannot be read or written.
 */
#include "core/migration.h"

#include "store/atomicfile.h"
#include "store/inimage.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

struct Rename
{
    QByteArray oldName;
    QByteArray newName;
};
// Old names are matched in lower case, so "Label1" and "LABEL1" both become "LbNotizTitel"; new
// names are written as listed.
const Rename Renames[] = {
    { "label3", "LbAlarmZeitAnzeige" },
    { "label2", "LbBearbeitenModus" },
    { "label1", "LbNotizTitel" },
    { "buttonssichtbar1", "MnButtonsSichtbar" },
    { "buttonssichtbar2", "MnButtonsSichtbar2" },
    { "erinnerung1", "MnErinnerung" },
    { "erinnerung2", "MnErinnerung2" },
};

constexpr int MaxFolderDepth = 16;

// The current name of an old component name, or the name itself.
QByteArray renamedComponent(const QByteArray &name)
{
    const QByteArray lower = name.toLower();
    for (const Rename &rename : Renames) {
        if (lower == rename.oldName)
            return rename.newName;
    }
    return name;
}

// "Label1_Caption" -> "LbNotizTitel_Caption": the component is the part before the first "_".
QByteArray renamedKey(const QByteArray &key)
{
    // A key without "_" is renamed as a whole, e.g. "Erinnerung1" gives "MnErinnerung".
    const qsizetype cut = key.indexOf('_');
    if (cut < 0)
        return renamedComponent(key);
    return renamedComponent(key.left(cut)) + key.mid(cut);
}

// "Notiz1.Erinnerung1" and "Notiz1\Label1_Font\Style": each part between the separators of the
// note's subsections ("." for the alarms, "\" for the title font) is renamed like a key.
QByteArray renamedSection(const QByteArray &name)
{
    QByteArray renamed;
    renamed.reserve(name.size() + 16);
    qsizetype start = 0;
    // Runs one past the end so the last part, which has no separator after it, is renamed too:
    // "Notiz1.Erinnerung1" gives "Notiz1" unchanged, ".", then "MnErinnerung".
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name.at(i) != '.' && name.at(i) != '\\')
            continue;
        renamed += renamedKey(name.mid(start, i - start));
        if (i < name.size())
            renamed += name.at(i);
        start = i + 1;
    }
    return renamed;
}

// Calls f(line, lineStart, lineLength) for every line without its line end.
template<typename F>
void forEachLine(const QByteArray &text, F f)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        qsizetype length = end - start;
        // Drops a CR before the LF so that a Windows line end never becomes part of a name; the CR
        // itself stays in the text.
        if (length > 0 && text.at(start + length - 1) == '\r')
            --length;
        f(start, length);
        start = end + 1;
    }
}

// The positions of the name in a line: a section header's name, or a key line's key.
struct NamePart
{
    bool section = false;
    qsizetype start = 0;
    qsizetype length = 0; // 0: no name
};

NamePart namePart(QByteArrayView line)
{
    NamePart part;
    qsizetype first = 0;
    while (first < line.size() && (line[first] == ' ' || line[first] == '\t'))
        ++first;
    // Blank lines and ";" comment lines have no name.
    if (first == line.size() || line[first] == ';')
        return part;
    if (line[first] == '[') {
        const qsizetype close = line.indexOf(']', first);
        // A "[" without "]" counts as no name, so the line is left untouched.
        if (close < 0)
            return part;
        part.section = true;
        part.start = first + 1;
        // The name is everything between the brackets: "[Notiz1]" gives start 1, length 6.
        part.length = close - first - 1;
        return part;
    }
    const qsizetype eq = line.indexOf('=', first);
    if (eq < 0)
        return part;
    qsizetype end = eq;
    // Blanks before "=" are not part of the key: in "Label1_Caption = x" the key ends at index 14.
    while (end > first && (line[end - 1] == ' ' || line[end - 1] == '\t'))
        --end;
    part.start = first;
    part.length = end - first;
    return part;
}

// The whole file, if it is a regular file that merki.ini could be.
bool readWhole(const QString &path, QByteArray *bytes, QString *error)
{
    // Reads at most IniImage::MaxFileSize bytes. A missing file and an oversized or irregular one
    // fail with different texts, and error may be null.
    BoundedRead read = readRegularFile(path, IniImage::MaxFileSize);
    if (read.status != BoundedRead::Status::Read) {
        if (error)
            *error = read.status == BoundedRead::Status::Missing
                ? QStringLiteral("file missing")
                : QStringLiteral("not a readable file of at most %1 bytes").arg(IniImage::MaxFileSize);
        return false;
    }
    *bytes = std::move(read.bytes);
    return true;
}

void collectTrashFiles(const QString &folder, const QString &mask, int depth, QStringList *files)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList({ mask }, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        if (name.compare(QStringLiteral("Papierkorb.ini"), Qt::CaseInsensitive) != 0)
            files->append(dir.filePath(name));
    }
    // Files at depth MaxFolderDepth are still collected; only deeper folders are not entered.
    if (depth >= MaxFolderDepth)
        return;
    const QFileInfoList subfolders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo &sub : subfolders) {
        // Symbolic links to folders are not followed, so a link back up the tree is not walked.
        if (!sub.isSymLink())
            collectTrashFiles(sub.filePath(), mask, depth + 1, files);
    }
}

} // namespace

bool isOldDataFile(const QByteArray &iniText)
{
    static const QRegularExpression noteSection(QStringLiteral("^notiz[0-9]+$"), QRegularExpression::CaseInsensitiveOption);
    bool inNote = false;
    bool found = false;
    forEachLine(iniText, [&](qsizetype start, qsizetype length) {
        if (found)
            return;
        const QByteArrayView line(iniText.constData() + start, length);
        const NamePart part = namePart(line);
        if (part.length == 0)
            return;
        const QByteArray name = line.sliced(part.start, part.length).toByteArray().trimmed();
        if (part.section)
            inNote = noteSection.match(QString::fromLatin1(name)).hasMatch();
        else
            found = inNote && name.compare("Label1_Caption", Qt::CaseInsensitive) == 0;
    });
    return found;
}

QByteArray renameOldNames(const QByteArray &iniText)
{
    QByteArray out;
    out.reserve(iniText.size() + 1024);
    qsizetype copied = 0;
    forEachLine(iniText, [&](qsizetype start, qsizetype length) {
        const QByteArrayView line(iniText.constData() + start, length);
        const NamePart part = namePart(line);
        if (part.length == 0)
            return;
        const QByteArray name = line.sliced(part.start, part.length).toByteArray();
        const QByteArray renamed = part.section ? renamedSection(name) : renamedKey(name);
        // A line whose name stays the same is not copied here; it goes out with the next splice or
        // the final append.
        if (renamed == name)
            return;
        // Copies everything since the last splice up to the name, including this line's "[" or a
        // key's indent.
        out.append(iniText.constData() + copied, start + part.start - copied);
        out.append(renamed);
        // Copying resumes after the old name, so the "]" or " = value" and the line end follow
        // unchanged.
        copied = start + part.start + part.length;
    });
    out.append(iniText.constData() + copied, iniText.size() - copied);
    return out;
}

bool MigrateData(const QString &path, QString *error)
{
    QByteArray text;
    if (!readWhole(path, &text, error))
        return false;
    const QByteArray renamed = renameOldNames(text);
    if (renamed == text)
        return true;
    return writeFileAtomically(path, renamed, true, error);
}

QStringList FindePapierkorbDateien(const QString &folder, const QString &mask)
{
    QStringList files;
    collectTrashFiles(folder, mask, 0, &files);
    return files;
}

MigrationResult AlteDatenImportieren(const QString &dataFolder)
{
    MigrationResult result;
    const QString merkiIni = dataFolder + QStringLiteral("merki.ini");
    QByteArray text;
    // A missing, unreadable or already current merki.ini returns the result as constructed, with
    // no file touched.
    if (!readWhole(merkiIni, &text, nullptr) || !isOldDataFile(text))
        return result;

    QStringList files = FindePapierkorbDateien(dataFolder + QStringLiteral("Papierkorb/"));
    // merki.ini goes last: if a trash file fails, merki.ini still holds the old names, so the next
    // start finds it old and tries again.
    files.append(merkiIni);
    for (const QString &file : std::as_const(files)) {
        // The first failure ends the loop; files already rewritten stay rewritten.
        if (!MigrateData(file, &result.error)) {
            result.outcome = MigrationResult::Outcome::Failed;
            result.failedFile = file;
            return result;
        }
    }
    result.outcome = MigrationResult::Outcome::Migrated;
    return result;
}

QString defaultMigrationErrorText()
{
    return QStringLiteral(
        "Die Daten einer früheren Version von Merkflitzer konnten nicht auf die aktuelle Version "
        "umgestellt werden. Merkflitzer wird beendet, damit keine Notiz verloren geht.\n\n"
        "Bitte prüfen Sie, ob der Datenordner beschreibbar ist, und starten Sie Merkflitzer erneut.");
}
