/*
 * Reads and writes the recipient address book held in an IniImage, and turns the text a user typed
 * into an address. There are two read views: the list the send command uses and the table the
 * address-book dialog edits. Both cap the stored count at MaxRecipients and take entry i from key
 * i of the name and address sections. Writing replaces both sections first and sets the count
 * last.
 */
#include "net/addressbook.h"

#include "store/inimage.h"

namespace {

const QString Settings = QStringLiteral("Grundeinstellungen");
const QString CountKey = QStringLiteral("Netzwerkempfaenger");
const QString Names = QStringLiteral("NetzwerkEmpfaengerNamen");
const QString Addresses = QStringLiteral("NetzwerkEmpfaengerAdressen");

int storedCount(const IniImage &image)
{
    // A count above MaxRecipients becomes MaxRecipients, but a negative count passes through
    // unchanged, so the readers' loops then run no times.
    return qMin(image.intValue(Settings, CountKey, 0), MaxRecipients);
}

Recipient entry(const IniImage &image, int index)
{
    const QString key = QString::number(index);
    return { image.value(Names, key), image.value(Addresses, key) };
}

} // namespace

QVector<Recipient> readRecipients(const IniImage &image)
{
    QVector<Recipient> entries;
    const int count = storedCount(image);
    for (int i = 0; i < count; ++i)
        entries.append(entry(image, i));
    return entries;
}

QVector<Recipient> readRecipientTable(const IniImage &image)
{
    QVector<Recipient> rows;
    const int count = storedCount(image);
    for (int i = 0; i <= count; ++i) { // from a negative count: nothing
        Recipient row = entry(image, i);
        // With a stored count of 2, entries 0, 1 and 2 are read, and only those with a name are
        // kept.
        if (!row.name.isEmpty())
            rows.append(std::move(row));
    }
    return rows;
}

void writeRecipients(IniImage &image, const QVector<Recipient> &entries)
{
    image.removeSection(Names);
    image.removeSection(Addresses);
    for (int i = 0; i < entries.size(); ++i) {
        image.setValue(Names, QString::number(i), entries[i].name);
        image.setValue(Addresses, QString::number(i), entries[i].address);
    }
    // The count is always left in this spelling, whatever spelling it was read in.
    const QStringList keys = image.keys(Settings);
    for (const QString &key : keys) {
        // This runs only when Settings holds a key that equals CountKey ignoring case but is
        // spelled differently.
        if (key.compare(CountKey, Qt::CaseInsensitive) == 0 && key != CountKey) {
            image.removeKey(Settings, CountKey);
            break;
        }
    }
    image.setInt(Settings, CountKey, int(entries.size()));
}

void writeRecipientTable(IniImage &image, const QVector<Recipient> &rows)
{
    // An empty table is saved as one default Recipient, so the book is left with count 1 and not
    // 0.
    writeRecipients(image, rows.isEmpty() ? QVector<Recipient>(1) : rows);
}

RecipientChoice chooseRecipient(const QVector<Recipient> &book, const QString &entered)
{
    for (const Recipient &recipient : book) {
        if (recipient.name.compare(entered, Qt::CaseInsensitive) == 0)
            return { recipient.address, false };
    }
    bool known = false;
    for (const Recipient &recipient : book)
        known = known || recipient.address.compare(entered, Qt::CaseInsensitive) == 0;
    return { entered, !known && !entered.trimmed().isEmpty() };
}
