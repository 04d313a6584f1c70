/*
 * Keeps the INI image of merki.ini and the RTF body files "NotizN.rtf" in the data folder, and
 * gives typed access to each note's keys, alarm items and number bookkeeping. The setters change
 * only the image. flush() writes the image and writeBody() writes a body; both first pass
 * mayWrite(), which consults the folder lock and the read-only reason set by load() or
 * refuseWrites(). Each outcome goes to reportWrite(), which tracks failing paths and raises
 * writeFailed once per path until that path is written again. A note number is free only when it
 * is not reserved, has no section and has no body entry on disk.
 */
#include "store/notestore.h"

#include "store/datafolderlock.h"

#include "rtf/rtf.h"
#include "store/atomicfile.h"
#include "store/valueforms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

const QString Color = QStringLiteral("Color");
const QString Sichtbar = QStringLiteral("Sichtbar");
const QString Minimiert = QStringLiteral("Minimiert");
const QString Normalsize = QStringLiteral("Normalsize");
const QString ImmerSichtbar = QStringLiteral("ImmerSichtbar");
const QString Erstelldatum = QStringLiteral("Erstelldatum");

// Index 0 with "Time" gives "Item0_Time".
QString itemKey(int index, const char *name)
{
    return QStringLiteral("Item%1_%2").arg(index).arg(QLatin1String(name));
}

bool validNumber(int number)
{
    return number >= 1 && number <= MaxNoteNumber;
}

// Creation time of a body file. The file system may not keep a birth time; the last change is
// the closest we can say then.
QDateTime fileCreated(const QString &path)
{
    // A missing file yields an invalid QDateTime, which fillMissingCreated() replaces with the
    // current time.
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    QDateTime created = info.birthTime();
    if (!created.isValid())
        created = info.lastModified();
    return created.toLocalTime();
}

} // namespace

NoteStore::NoteStore(const QString &dataFolder, QObject *parent)
    : QObject(parent)
{
    setDataFolder(dataFolder);
}

void NoteStore::setDataFolder(const QString &dataFolder)
{
    m_dataFolder = dataFolder;
    // The path is joined without a separator, as bodyPath() also does, so dataFolder must already
    // end with one.
    m_image.setPath(dataFolder + QStringLiteral("merki.ini"));
}

IniImage::LoadResult NoteStore::load()
{
    const IniImage::LoadResult result = m_image.load();
    // The reason is cleared on every load and set only for an unreadable file; a missing file
    // leaves the store writable.
    m_readOnlyReason.clear();
    if (result == IniImage::LoadResult::Unreadable) {
        m_readOnlyReason = QStringLiteral("Die Datei %1 konnte beim Start nicht gelesen werden. "
                                          "Damit nichts verloren geht, schreibt Merkflitzer "
                                          "nichts in den Datenordner, bis sie wieder lesbar ist "
                                          "und das Programm neu gestartet wurde.")
                               .arg(QDir::toNativeSeparators(m_image.path()));
    }
    return result;
}

void NoteStore::refuseWrites(const QString &reason)
{
    // The reason is set only while isWritable() holds, so an earlier reason is not replaced.
    if (isWritable())
        m_readOnlyReason = reason;
}

// False, and told like a failed write, while nothing may be written. A folder whose lock cannot
// be made for the moment (gone, full) refuses this write only: the next one tries again.
bool NoteStore::mayWrite(const QString &path)
{
    if (isWritable() && m_folderLock) {
        // The lock is checked only while the store is still writable and a lock is set.
        switch (m_folderLock->check()) {
        case DataFolderLock::Hold::Held:
            break;
        case DataFolderLock::Hold::Unavailable:
            reportWrite(path, false, m_folderLock->unavailableReason());
            return false;
        case DataFolderLock::Hold::Lost:
            // The lock's message becomes the read-only reason, and the isWritable() test below
            // then decides this write.
            m_readOnlyReason = m_folderLock->lostMessage();
            break;
        }
    }
    if (isWritable())
        return true;
    // A refused write is reported like a failed one, so callers and listeners handle both the same
    // way.
    reportWrite(path, false, m_readOnlyReason);
    return false;
}

bool NoteStore::flush()
{
    if (!mayWrite(m_image.path()))
        return false;
    QString error;
    // On failure the image keeps its changes, so the next flush() tries again.
    const bool written = m_image.flush(IniImage::Sync::ToDisk, &error);
    reportWrite(m_image.path(), written, error);
    return written;
}

void NoteStore::reportWrite(const QString &path, bool written, const QString &reason)
{
    if (written) {
        // The last error is cleared only once no path is still failing, so a successful body write
        // does not hide a failing merki.ini.
        m_failedPaths.remove(path);
        if (m_failedPaths.isEmpty())
            m_lastWriteError.clear();
        return;
    }
    m_lastWriteError = reason;
    const bool first = !m_failedPaths.contains(path);
    m_failedPaths.insert(path);
    // flushFailed is emitted for every failure, and writeFailed only for the first failure since
    // that path last succeeded.
    Q_EMIT flushFailed(path);
    // Told once; the next write that succeeds makes the next failure news again.
    if (first)
        Q_EMIT writeFailed(path, reason);
}

// ---- Note numbers ----------------------------------------------------------------------------

int NoteStore::NextFreeNoteNumber() const
{
    // Scanning from 1 returns the lowest free number, or 0 when all 400 are taken.
    for (int n = 1; n <= MaxNoteNumber; ++n) {
        if (!m_used.testBit(n) && !hasNote(n) && !bodyEntryExists(n))
            return n;
    }
    return 0;
}

// A body file without a record is someone's note too (its record may be in a merki.ini that
// could not be read, or lost with a failed write): its number is not free. Any entry counts,
// also a dangling link or a folder.
bool NoteStore::bodyEntryExists(int number) const
{
    struct stat entry;
    // lstat does not follow links, so a dangling link counts as an entry too.
    return ::lstat(QFile::encodeName(bodyPath(number)).constData(), &entry) == 0;
}

int NoteStore::reserveNumber()
{
    // When no number is free this returns 0, and markNumberUsed() ignores 0 as an invalid number.
    const int number = NextFreeNoteNumber();
    markNumberUsed(number);
    return number;
}

void NoteStore::markNumberUsed(int number, bool used)
{
    if (validNumber(number))
        m_used.setBit(number, used);
}

bool NoteStore::isNumberUsed(int number) const
{
    return validNumber(number) && m_used.testBit(number);
}

int NoteStore::usedNumberCount() const
{
    return int(m_used.count(true));
}

void NoteStore::clearUsedNumbers()
{
    m_used.fill(false);
}

// ---- Sections --------------------------------------------------------------------------------

QList<int> NoteStore::numbers() const
{
    // Numbers come in ascending order; the section lookup ignores case.
    QList<int> found;
    for (int n = 1; n <= MaxNoteNumber; ++n) {
        if (m_image.hasSection(noteSection(n)))
            found.append(n);
    }
    return found;
}

bool NoteStore::hasNote(int number) const
{
    return validNumber(number) && m_image.hasSection(noteSection(number));
}

QStringList NoteStore::sectionsOf(int number) const
{
    if (!validNumber(number))
        return {};
    const QString record = noteSection(number);
    const QString font = noteFontSection(record);
    const QString alarms = noteAlarmSection(record);
    QStringList found;
    // For number 1 this collects "Notiz1", "Notiz1.JvAlarms1_Alarms", "Notiz1\lbNotizTitel_Font"
    // and its "\Style" section. The contains() test keeps each name once even when the image lists
    // it more than once.
    for (const QString &section : m_image.sections()) {
        // The record storage writes the font as nested sections below it; "Notiz1" must not
        // take "Notiz10" or "Notiz1x" with it.
        const bool belongs = section.compare(record, Qt::CaseInsensitive) == 0
            || section.compare(alarms, Qt::CaseInsensitive) == 0
            || section.compare(font, Qt::CaseInsensitive) == 0
            || section.startsWith(font + QLatin1Char('\\'), Qt::CaseInsensitive);
        if (belongs && !found.contains(section, Qt::CaseInsensitive))
            found.append(section);
    }
    return found;
}

// ---- Body file -------------------------------------------------------------------------------

QString NoteStore::bodyPath(int number) const
{
    return m_dataFolder + noteSection(number) + QStringLiteral(".rtf");
}

bool NoteStore::hasBody(int number) const
{
    // Unlike bodyEntryExists(), this needs a regular file.
    return QFileInfo(bodyPath(number)).isFile();
}

NoteStore::Body NoteStore::readBody(int number) const
{
    // The file is read only up to MaxBodyFileBytes. A refused read becomes Unreadable, and a
    // missing file gives a default Body.
    const BoundedRead read = readRegularFile(bodyPath(number), MaxBodyFileBytes);
    switch (read.status) {
    case BoundedRead::Status::Missing:
        return {};
    case BoundedRead::Status::Refused:
        return { BodyStatus::Unreadable, {} };
    case BoundedRead::Status::Read:
        break;
    }
    return { BodyStatus::Read, read.bytes };
}

bool NoteStore::writeBody(int number, const QByteArray &rtf)
{
    // An invalid number is refused without being reported.
    if (!validNumber(number))
        return false;
    if (!mayWrite(bodyPath(number)))
        return false;
    QString error;
    const bool written = writeFileAtomically(bodyPath(number), rtf, true, &error);
    reportWrite(bodyPath(number), written, error);
    return written;
}

QString NoteStore::plainText(int number) const
{
    const Body body = readBody(number);
    // A missing or unreadable body gives an empty text.
    return body.status == BodyStatus::Read ? Rtf::plainText(body.rtf) : QString();
}

// ---- Keys of the record ----------------------------------------------------------------------

void NoteStore::setFlag(int number, const QString &key, bool on)
{
    // Flags are stored as "1" or "0"; the readers below count any non-zero number as on.
    m_image.setValue(noteSection(number), key, on ? QStringLiteral("1") : QStringLiteral("0"));
}

ColorRef NoteStore::color(int number) const
{
    // -1 when the Color key is missing.
    return m_image.profileIntValue(noteSection(number), Color, -1);
}

void NoteStore::setColor(int number, ColorRef color)
{
    m_image.setInt(noteSection(number), Color, color);
}

bool NoteStore::isVisible(int number) const
{
    // A note without a Sichtbar key counts as visible.
    return m_image.profileIntValue(noteSection(number), Sichtbar, 1) != 0;
}

void NoteStore::setVisible(int number, bool visible)
{
    setFlag(number, Sichtbar, visible);
}

bool NoteStore::isMinimised(int number) const
{
    return m_image.profileIntValue(noteSection(number), Minimiert, 0) != 0;
}

void NoteStore::setMinimised(int number, bool minimised)
{
    setFlag(number, Minimiert, minimised);
}

int NoteStore::normalSize(int number) const
{
    return m_image.profileIntValue(noteSection(number), Normalsize, 100);
}

void NoteStore::setNormalSize(int number, int height)
{
    m_image.setInt(noteSection(number), Normalsize, height);
}

bool NoteStore::isAlwaysOnTop(int number) const
{
    return m_image.profileIntValue(noteSection(number), ImmerSichtbar, 0) != 0;
}

void NoteStore::setAlwaysOnTop(int number, bool onTop)
{
    setFlag(number, ImmerSichtbar, onTop);
}

bool NoteStore::hasCreated(int number) const
{
    return m_image.hasKey(noteSection(number), Erstelldatum);
}

QDateTime NoteStore::created(int number) const
{
    // profileValue() strips one pair of quotes before the text is parsed.
    return dateTimeFromText(m_image.profileValue(noteSection(number), Erstelldatum));
}

void NoteStore::setCreated(int number, const QDateTime &created)
{
    m_image.setValue(noteSection(number), Erstelldatum, dateTimeText(created));
}

void NoteStore::fillMissingCreated(int number)
{
    if (hasCreated(number))
        return;
    // The body's birth time is used, else its last change, else the current time. An existing key,
    // even one that does not parse, is left alone.
    QDateTime created = fileCreated(bodyPath(number));
    if (!created.isValid())
        created = QDateTime::currentDateTime();
    setCreated(number, created);
}

QString NoteStore::title(int number) const
{
    // value() keeps the quotes, so unquoteStoredText() can undo the quoting that writeProperties()
    // applies.
    return unquoteStoredText(m_image.value(noteSection(number), QStringLiteral("lbNotizTitel_Caption")));
}

// ---- Alarm -----------------------------------------------------------------------------------

bool NoteStore::isAlarmActive(int number) const
{
    // Compared in upper case, so "true" and "True" count too; a missing key falls back to "FALSE"
    // and reads as off.
    return m_image
               .profileValue(noteSection(number), QStringLiteral("JvAlarms1_Active"), QStringLiteral("FALSE"))
               .toUpper()
        == QLatin1String("TRUE");
}

bool NoteStore::hasAlarmItem(int number, int index) const
{
    // An item exists exactly when its Time key does.
    return m_image.hasKey(noteAlarmSection(noteSection(number)), itemKey(index, "Time"));
}

NoteStore::AlarmItem NoteStore::alarmItem(int number, int index) const
{
    const QString section = noteAlarmSection(noteSection(number));
    AlarmItem item;
    // Each field keeps the AlarmItem default when its key is missing; a missing or unparsable time
    // becomes 0.
    item.kind = m_image.profileValue(section, itemKey(index, "Kind"), item.kind);
    // The time is read as text so that a value of either era converts without the locale.
    item.time = timeFromText(m_image.profileValue(section, itemKey(index, "Time"), QStringLiteral("0")))
                    .value_or(0);
    // Read raw and then unquoted; the default stays when the key is absent or not a decimal.
    if (const auto repeat = m_image.valueIfPresent(section, itemKey(index, "CustomRepeat")))
        item.customRepeat = decimalFromText(unquoteStoredText(*repeat)).value_or(item.customRepeat);
    item.customUnit = m_image.profileValue(section, itemKey(index, "CustomUnit"), item.customUnit);
    item.customValue = m_image.profileIntValue(section, itemKey(index, "CustomValue"), item.customValue);
    return item;
}

void NoteStore::setAlarmItem(int number, int index, const AlarmItem &item)
{
    const QString section = noteAlarmSection(noteSection(number));
    // All five keys are written, defaults included, so hasAlarmItem() is true afterwards.
    m_image.setValue(section, itemKey(index, "Kind"), item.kind);
    m_image.setValue(section, itemKey(index, "Time"), decimalText(item.time));
    m_image.setValue(section, itemKey(index, "CustomRepeat"), decimalText(item.customRepeat));
    m_image.setValue(section, itemKey(index, "CustomUnit"), item.customUnit);
    m_image.setInt(section, itemKey(index, "CustomValue"), item.customValue);
}

void NoteStore::removeAlarmItem(int number, int index)
{
    const QString section = noteAlarmSection(noteSection(number));
    // Removes all five keys, so hasAlarmItem() turns false.
    for (const char *name : { "Kind", "Time", "CustomRepeat", "CustomUnit", "CustomValue" })
        m_image.removeKey(section, itemKey(index, name));
}

// ---- Every note ------------------------------------------------------------------------------

NoteStore::NoteInfo NoteStore::info(int number) const
{
    NoteInfo note;
    note.number = number;
    note.title = title(number);
    note.visible = isVisible(number);
    note.minimised = isMinimised(number);
    note.color = color(number);
    note.alarmActive = isAlarmActive(number);
    // Only item 0 supplies the alarm time shown in the list.
    note.alarmTime = alarmItem(number, 0).time;
    return note;
}

QList<NoteStore::NoteInfo> NoteStore::notes() const
{
    QList<NoteInfo> all;
    for (int number : numbers())
        all.append(info(number));
    return all;
}

namespace {

// The ordinal is the array index: tkOneShot is 0 and tkCustom is 12.
const char *const AlarmKindIdentifiers[] = { "tkOneShot", "tkEachSecond", "tkEachMinute", "tkEach30Minutes",
    "tkEachHour", "tkEachDay", "tkEachWorkDay", "tkEachWeek", "tkEach14Days", "tk4Weeks", "tkEachMonth",
    "tkEachYear", "tkCustom" };

} // namespace

QString NoteStore::alarmKindIdentifier(int ordinal)
{
    // Ordinals outside 0 to 12 give an empty string.
    if (ordinal < 0 || ordinal >= int(std::size(AlarmKindIdentifiers)))
        return {};
    return QString::fromLatin1(AlarmKindIdentifiers[ordinal]);
}

int NoteStore::alarmKindOrdinal(const QString &identifier)
{
    // The match ignores blanks around the text and its case, so " TKCUSTOM " gives 12; unknown
    // text gives -1.
    const QString trimmed = identifier.trimmed();
    for (int i = 0; i < int(std::size(AlarmKindIdentifiers)); ++i) {
        if (trimmed.compare(QLatin1String(AlarmKindIdentifiers[i]), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
