/*
 * Reads and writes the quick reminder file and keeps the in-memory list behind it. write() turns
 * each reminder into a block of marker, field and details lines and encodes the whole in
 * Windows-1252. read() decodes the bytes, splits them into lines and walks them, recovering from
 * damaged input. QuickAlarmList wraps both: load() fills the list through a bounded read, and
 * save() writes it back atomically unless the load refused the file. Each entry carries an id from
 * a counter that only grows, and due(), find() and remove() work by that id.
 */
#include "alarms/quickalarms.h"

#include "store/atomicfile.h"
#include "rtf/cp1252.h"
#include "store/valueforms.h"

#include <QFile>
#include <QStringList>

#include <iterator>

namespace {

const char *const RepeatTypeNames[]
    = { "whEinmalig", "whMinuten", "whStunden", "whTage", "whWochen", "whMonate", "whJahre" };
constexpr int FieldLines = 7; // time … title

// The lines of the file, whatever their line ends (CR LF, LF or CR), each cut to the limit.
QStringList splitLines(const QString &text, int maxLength)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    // The loop runs one step past the last character so that a last line without a line end is
    // still taken. The text a, CR LF, b, CR, c gives a, b and c; a, CR LF, CR LF gives a and one
    // empty line; empty text gives no line.
    for (qsizetype i = 0; i <= size; ++i) {
        const bool end = i == size;
        const QChar c = end ? QChar() : text.at(i);
        if (!end && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        if (end && start == size)
            break; // no empty line after the last line end
        lines.append(text.mid(start, qMin<qsizetype>(i - start, maxLength)));
        // CR LF is one line end, not two.
        if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    return lines;
}

bool boolFromText(const QString &text, bool fallback)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    // Any integer counts: " 2 " is true and "0" false; anything else, such as "yes", gives the
    // fallback.
    const qlonglong number = trimmed.toLongLong(&ok);
    return ok ? number != 0 : fallback;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

TWiederholungstyp repeatTypeFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // A name's position in the table is its enum value, so the table order must follow
    // TWiederholungstyp. An unknown name reads as whEinmalig.
    for (int i = 0; i < int(std::size(RepeatTypeNames)); ++i) {
        if (trimmed.compare(QLatin1String(RepeatTypeNames[i]), Qt::CaseInsensitive) == 0)
            return TWiederholungstyp(i);
    }
    return TWiederholungstyp::whEinmalig;
}

std::optional<double> timeFromLine(QString text)
{
    // Written with the decimal separator of the moment: "." or ",".
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<double> time = decimalFromText(text);
    // "46094,375" reads as 46094.375. A number that is no usable alarm time gives nothing, and
    // read() then drops the reminder.
    if (!time || !isUsableAlarmTime(*time))
        return std::nullopt;
    return time;
}

bool isMarker(const QString &line)
{
    // Only an exact match counts, so a line with one trailing blank is plain text; write() relies
    // on this.
    return line == QuickAlarms::BeginLine || line == QuickAlarms::EndLine;
}

// The lines of the details, a line break at the end giving an empty last line.
QStringList detailsLines(QString details)
{
    details.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Empty details give one empty line, and a, LF, b, LF gives a, b and an empty line.
    return details.split(QLatin1Char('\n'));
}

} // namespace

QString repeatTypeName(TWiederholungstyp type)
{
    const int index = int(type);
    // An out-of-range value is written as the first name.
    return index >= 0 && index < int(std::size(RepeatTypeNames)) ? QString::fromLatin1(RepeatTypeNames[index])
                                                                 : QString::fromLatin1(RepeatTypeNames[0]);
}

namespace QuickAlarms {

QByteArray write(const QVector<TQuickAlarm> &reminders)
{
    QStringList lines;
    for (const TQuickAlarm &r : reminders) {
        lines.append(BeginLine);
        lines.append(decimalText(r.time));
        lines.append(boolText(r.noOldAlarm));
        lines.append(boolText(r.sound));
        lines.append(repeatTypeName(r.repeatType));
        lines.append(QString::number(r.repeatCount));
        QString days;
        // One character per weekday, 1 for a set day, Monday first.
        for (int day = Montag; day <= Sonntag; ++day)
            days.append(r.weekdays.contains(TWochentagNamen(day)) ? QLatin1Char('1') : QLatin1Char('0'));
        lines.append(days);
        // Line breaks in the title become blanks so that it stays on its single field line.
        QString title = r.title;
        title.replace(QLatin1String("\r\n"), QLatin1String(" "))
            .replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
        // A marker here would split the reminder when read back.
        lines.append(title == BeginLine ? title + QLatin1Char(' ') : title);
        for (const QString &line : detailsLines(r.details))
            lines.append(isMarker(line) ? line + QLatin1Char(' ') : line);
        lines.append(EndLine);
        lines.append(QString());
    }
    lines.append(EofLine);
    // Every line, the EOF line included, ends with CR LF; an empty list gives only the EOF line.
    return encodeCp1252(lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n"));
}

QVector<TQuickAlarm> read(const QByteArray &bytes, const Limits &limits)
{
    // Never so short that a marker line would no longer be recognised.
    const int maxLineLength = qMax(limits.maxLineLength, int(BeginLine.size()));
    const QStringList lines = splitLines(decodeCp1252(bytes), maxLineLength);
    QVector<TQuickAlarm> reminders;
    qsizetype i = 0;
    // Stops at the EOF line, at the end of the lines, or once maxReminders reminders are kept;
    // dropped reminders do not count.
    while (i < lines.size() && reminders.size() < limits.maxReminders) {
        if (lines[i] == EofLine)
            break;
        if (lines[i] != BeginLine) {
            ++i; // anything between reminders is skipped
            continue;
        }
        // The seven field lines; a BEGIN among them means this reminder was cut off.
        qsizetype restart = -1;
        for (qsizetype k = i + 1; k <= i + FieldLines && k < lines.size(); ++k) {
            if (lines[k] == BeginLine) {
                restart = k;
                break;
            }
        }
        if (restart >= 0) {
            i = restart;
            continue;
        }
        // The title sits at i + 7, so with BEGIN at i, fewer than seven lines after it ends the
        // reading.
        if (i + FieldLines >= lines.size())
            break; // cut off before its title
        TQuickAlarm r;
        const std::optional<double> time = timeFromLine(lines[i + 1]);
        r.noOldAlarm = boolFromText(lines[i + 2], false);
        r.sound = boolFromText(lines[i + 3], true);
        r.repeatType = repeatTypeFromText(lines[i + 4]);
        bool ok = false;
        r.repeatCount = lines[i + 5].trimmed().toInt(&ok);
        if (!ok)
            r.repeatCount = 0;
        TWochentage days;
        const QString &dayText = lines[i + 6];
        // A weekday string shorter than seven characters sets only the days it covers; the others
        // keep what a default TWochentage holds.
        for (int day = Montag; day <= Sonntag && day < dayText.size(); ++day)
            days.set(TWochentagNamen(day), dayText.at(day) == QLatin1Char('1'));
        r.weekdays = days;
        r.title = lines[i + 7];

        qsizetype k = i + FieldLines + 1;
        int detailLines = 0;
        for (; k < lines.size() && !isMarker(lines[k]); ++k) {
            // Lines beyond maxDetailsLines are still passed over, so the scan reaches the marker
            // that ends the reminder.
            if (++detailLines > limits.maxDetailsLines)
                continue;
            // Leading empty lines are dropped: no line break while the details are empty.
            if (!r.details.isEmpty())
                r.details.append(QLatin1Char('\n'));
            r.details.append(lines[k]);
        }
        // A BEGIN that ends the details is left in place, so the next round starts the next
        // reminder there.
        if (k < lines.size() && lines[k] == EndLine)
            ++k; // the empty line after it is skipped as text between reminders
        i = k;
        // A reminder with an unusable time has still been consumed up to its end.
        if (time) {
            r.time = *time;
            reminders.append(r);
        }
    }
    return reminders;
}

std::optional<QString> detailsProblem(const QString &details)
{
    for (const QString &line : detailsLines(details)) {
        if (isMarker(line))
            return QStringLiteral("Die Erinnerungs-Details dürfen keine Zeile \"%1\" enthalten.").arg(line);
    }
    return std::nullopt;
}

} // namespace QuickAlarms

QuickAlarmList::QuickAlarmList(const QString &path, const QuickAlarms::Limits &limits)
    : m_path(path)
    , m_limits(limits)
{ }

QuickAlarmList::LoadResult QuickAlarmList::load()
{
    // Ids go on from m_nextId rather than restarting, so an id from before a reload never names a
    // new entry.
    m_entries.clear();
    // Only a regular file is read, without blocking: a FIFO in its place must not hold up the start.
    const BoundedRead read = readRegularFile(m_path, m_limits.maxFileBytes);
    // Only a refused file blocks saving; a missing file is an empty list that may be written.
    m_refuseSave = read.status == BoundedRead::Status::Refused;
    if (read.status == BoundedRead::Status::Missing)
        return LoadResult::Missing;
    if (m_refuseSave)
        return LoadResult::Unreadable;
    for (const TQuickAlarm &reminder : QuickAlarms::read(read.bytes, m_limits))
        m_entries.append({ m_nextId++, reminder });
    return LoadResult::Loaded;
}

bool QuickAlarmList::save()
{
    if (m_refuseSave)
        return false;
    return writeFileAtomically(m_path, QuickAlarms::write(reminders()));
}

std::optional<quint64> QuickAlarmList::append(const TQuickAlarm &reminder)
{
    if (QuickAlarms::detailsProblem(reminder.details))
        return std::nullopt;
    m_entries.append({ m_nextId, reminder });
    // Ids start at 1 and grow by one per entry: the first reminder gets 1, the next 2.
    return m_nextId++;
}

bool QuickAlarmList::remove(quint64 id)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].id == id) {
            m_entries.remove(i);
            return true;
        }
    }
    return false;
}

const TQuickAlarm *QuickAlarmList::find(quint64 id) const
{
    for (const Entry &entry : m_entries) {
        if (entry.id == id)
            return &entry.reminder;
    }
    return nullptr;
}

int QuickAlarmList::count() const
{
    return int(m_entries.size());
}

QVector<TQuickAlarm> QuickAlarmList::reminders() const
{
    QVector<TQuickAlarm> list;
    list.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        list.append(entry.reminder);
    return list;
}

QVector<QuickAlarmList::Due> QuickAlarmList::due(qint64 now) const
{
    QVector<Due> due;
    for (auto it = m_entries.crbegin(); it != m_entries.crend(); ++it) {
        const TQuickAlarm &r = it->reminder;
        const std::optional<qint64> time = wallMsFromDayCount(r.time);
        // Only one-time reminders count, and only strictly after their time: for a time of
        // 10:00:00, now at 10:00:00 is not due and 10:00:01 is.
        if (r.repeatType != TWiederholungstyp::whEinmalig || !time || !(now > *time))
            continue;
        // show turns false only with noOldAlarm and more than a minute late. A reminder due at
        // 10:00:00 is still shown at 10:01:00 exactly, but not a millisecond later.
        due.append({ it->id, !(r.noOldAlarm && now > *time + MsPerMinute) });
    }
    return due;
}
