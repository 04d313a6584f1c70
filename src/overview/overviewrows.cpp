/*
 * Turns the note store into one text row per used note number, searches those rows first by title
 * and then by body text, and orders the cells of a column for sorting. Date cells sort by the
 * moment they name, and "-" and "n/a" sort below every real date. BodyTextCache keeps each body's
 * plain text by note number and reads it again only when the file's stat stamp differs from the
 * one stored with it.
 */
#include "overview/overviewrows.h"

#include "store/notestore.h"
#include "store/valueforms.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <limits>
#include <sys/stat.h>

namespace {

const QString NotAvailable = QStringLiteral("n/a");
const QString NoAlarm = QStringLiteral("-");

QString alarmText(const NoteStore &notes, int number)
{
    if (!notes.isAlarmActive(number))
        return NoAlarm;
    // The time comes from the note's alarm section under the Item0_Time key. An empty value counts
    // as no alarm, and so does a text timeFromText cannot read or a day count that gives no valid
    // date.
    const QString time = notes.image().value(noteAlarmSection(noteSection(number)), QStringLiteral("Item0_Time"));
    if (time.isEmpty())
        return NoAlarm;
    const auto days = timeFromText(time);
    const QDateTime when = days ? dateTimeFromDayCount(*days) : QDateTime();
    return when.isValid() ? when.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : NoAlarm;
}

QString statusText(const NoteStore &notes, int number)
{
    if (!notes.isVisible(number))
        return OverviewStatus::Hidden;
    return notes.isMinimised(number) ? OverviewStatus::Minimised : OverviewStatus::Visible;
}

template<typename T> int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

QString overviewTitle(const QString &stored)
{
    const QString title = unquoteStoredText(stored);
    return title.isEmpty() ? QStringLiteral("[ohne Titel]") : title;
}

QVector<OverviewRow> readOverviewRows(const NoteStore &notes)
{
    QVector<OverviewRow> rows;
    // Numbers are tried from 1 to MaxNoteNumber in turn, so the rows come out ascending and unused
    // numbers leave no gap row.
    for (int number = 1; number <= MaxNoteNumber; ++number) {
        if (!notes.isNumberUsed(number))
            continue;
        const QString section = noteSection(number);
        const QDateTime created = notes.created(number);
        // A creation time that is invalid or converts to day count 0 shows as "n/a" rather than as
        // a date.
        rows.append({ number,
            overviewTitle(notes.image().value(section, QStringLiteral("lbNotizTitel_Caption"), NotAvailable)),
            created.isValid() && dayCountFromDateTime(created) != 0 ? dateTimeText(created) : NotAvailable,
            alarmText(notes, number), statusText(notes, number) });
    }
    return rows;
}

QString asciiLower(const QString &text)
{
    QString lower = text;
    // Only A to Z are lowered, so "Ä" stays "Ä" and a search for "ä" does not find it. The result
    // always has the length of the input.
    for (QChar &c : lower) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return lower;
}

QVector<OverviewRow> searchOverviewRows(
    const QVector<OverviewRow> &rows, const QString &text, const std::function<QString(int)> &bodyText)
{
    QVector<OverviewRow> found;
    if (text.isEmpty())
        return found;
    const QString wanted = asciiLower(text);
    // byTitle marks the title hits so the second pass neither adds a row twice nor reads the body
    // of a row already found. For example, rows 1, 2 and 3 with a title hit on 3 and a body hit on
    // 1 come out as 3, 1.
    QVector<bool> byTitle(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        byTitle[i] = asciiLower(rows[i].title).contains(wanted);
        if (byTitle[i])
            found.append(rows[i]);
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!byTitle[i] && asciiLower(bodyText(rows[i].number)).contains(wanted))
            found.append(rows[i]);
    }
    return found;
}

int compareOverviewCells(OverviewColumn column, const QString &a, const QString &b)
{
    switch (column) {
    case OverviewColumn::Number:
        // toLongLong gives 0 for a text that is not a number, so such cells compare equal to each
        // other.
        return threeWay(a.toLongLong(), b.toLongLong());
    case OverviewColumn::Created:
    case OverviewColumn::Alarm:
        return threeWay(overviewDateKey(a), overviewDateKey(b));
    default:
        return a.compare(b, Qt::CaseInsensitive);
    }
}

double overviewDateKey(const QString &text)
{
    // A text with no digit is not parsed at all, so "-" and "n/a" go straight to minus infinity
    // and come before every valid date.
    const bool hasDigit = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    const QDateTime when = hasDigit ? dateTimeFromText(text) : QDateTime();
    return when.isValid() ? double(when.toMSecsSinceEpoch()) : -std::numeric_limits<double>::infinity();
}

BodyTextCache::BodyTextCache(const NoteStore &notes)
    : m_notes(notes)
{ }

QString BodyTextCache::text(int number)
{
    // An atomic write gives the body file a new inode, so the stamp changes with every write.
    struct stat info {};
    const QByteArray path = QFile::encodeName(m_notes.bodyPath(number));
    // A body file that stat cannot reach drops its cached entry and yields empty text.
    if (::stat(path.constData(), &info) != 0) {
        m_entries.remove(number);
        return {};
    }
    QByteArray stamp;
    // The stamp is device, inode, size and modification time in seconds and nanoseconds, each as 8
    // bytes (40 bytes in all). Any difference in any of them counts as a change.
    for (const auto value : { qint64(info.st_dev), qint64(info.st_ino), qint64(info.st_size),
             qint64(info.st_mtim.tv_sec), qint64(info.st_mtim.tv_nsec) })
        stamp.append(reinterpret_cast<const char *>(&value), sizeof(value));
    const auto it = m_entries.constFind(number);
    if (it != m_entries.cend() && it->stamp == stamp)
        return it->text;
    // On a miss or a changed stamp, the text is read through the store and kept together with the
    // new stamp.
    const QString text = m_notes.plainText(number);
    m_entries.insert(number, { stamp, text });
    return text;
}
