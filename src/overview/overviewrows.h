#pragma once

#include <QHash>
#include <QString>
#include <QVector>

#include <functional>

class NoteStore;

// The rows of the notes overview, read from the note store, and the search over them.

// One note as the overview lists it: every field is the text of its column.
struct OverviewRow
{
    int number = 0; // "Nr"
    QString title; // "Notiz-Titel"
    QString created; // "Erstelldatum": date-time text, or "n/a"
    QString alarm; // "Alarm": "dd.mm.yyyy hh:nn", or "-"
    QString status; // "Status": "sichtbar", "minimiert" or "unsichtbar"

    bool operator==(const OverviewRow &other) const
    {
        return number == other.number && title == other.title && created == other.created
            && alarm == other.alarm && status == other.status;
    }
};

namespace OverviewStatus {
inline const QString Visible = QStringLiteral("sichtbar");
inline const QString Minimised = QStringLiteral("minimiert");
inline const QString Hidden = QStringLiteral("unsichtbar");
} // namespace OverviewStatus

// The columns of the list, in order; "Alarmwiederholung" is never filled.
enum class OverviewColumn { Number, Title, Created, Alarm, Status, Repeat, Count };

// The title as the list shows it: the stored text without its enclosing quotes (the rule of
// the record storage), "[ohne Titel]" when empty.
QString overviewTitle(const QString &stored);

// Every note whose number is in use, ascending.
QVector<OverviewRow> readOverviewRows(const NoteStore &notes);

// Lower case for the search: the letters A to Z only; umlauts and every other character stay.
QString asciiLower(const QString &text);

// The search: first every row whose title contains the text, then every other row whose body
// text does, each in the given order. Letter case counts only outside A to Z. An empty text
// finds nothing.
QVector<OverviewRow> searchOverviewRows(
    const QVector<OverviewRow> &rows, const QString &text, const std::function<QString(int)> &bodyText);

// The order of two cells of a column: numbers for "Nr", text without regard to case for the
// title and the status, date and time for the creation date and the alarm, where a text that is
// no date ("-", "n/a") comes first. Negative, zero or positive.
int compareOverviewCells(OverviewColumn column, const QString &a, const QString &b);
// The moment a date cell names, as a number that sorts; the earliest value for "-" and "n/a".
double overviewDateKey(const QString &text);

// The plain text of note bodies, read again only when a body file has changed since.
class BodyTextCache final
{
public:
    explicit BodyTextCache(const NoteStore &notes);
    QString text(int number);

private:
    struct Entry
    {
        QByteArray stamp; // file identity and modification time
        QString text;
    };
    const NoteStore &m_notes;
    QHash<int, Entry> m_entries;
};
