/*
 * Checks the address book functions of net/addressbook against INI images that imageOf builds from
 * text. Each reading case runs two readers over one image. readRecipients gives the send list: it
 * reads the indices below the stored count, keeps entries without a name and is capped at
 * MaxRecipients. readRecipientTable gives the dialog's rows: it reads one index more and drops
 * entries without a name. The writing cases compare serialize output byte for byte, including
 * where the count lands and which stale keys go, and chooseRecipient is checked for the address it
 * picks and for when it offers to save.
 */
#include "net/addressbook.h"
#include "store/inimage.h"
#include "testsupport.h"

#include <QTest>

// Registered so that QVector<Recipient> can serve as a column type of the data tables.
Q_DECLARE_METATYPE(QVector<Recipient>)

namespace {

IniImage imageOf(const QByteArray &text)
{
    IniImage image;
    image.parse(TestSupport::crlf(text));
    return image;
}

// Builds a list from braces so the rows stay short; book({}) is an empty list.
QVector<Recipient> book(std::initializer_list<Recipient> entries)
{
    return QVector<Recipient>(entries);
}

} // namespace

// Tests the recipient address book in merki.ini: both spellings of the count, the extra index
// of the dialog's load, the empty table's row, and the send command's choice of an address.
class AddressBookTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reads_data();
    void reads();
    void writesTheExactText();
    void emptyTableIsWrittenAsOneEmptyRow();
    void clearedNameStaysInTheFileUntilSaved();
    void choosesTheAddress_data();
    void choosesTheAddress();
};

void AddressBookTest::reads_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QVector<Recipient>>("sendList");
    QTest::addColumn<QVector<Recipient>>("table");
    const QByteArray entries = "[NetzwerkEmpfaengerNamen]\n0=Chef\n1=Lager\n\n"
                               "[NetzwerkEmpfaengerAdressen]\n0=192.168.0.7\n1=lager-pc\n";
    const auto two = book({ { "Chef", "192.168.0.7" }, { "Lager", "lager-pc" } });
    // The count key is matched in either spelling, and the entries are read from index 0 up.
    QTest::newRow("count as written")
        << "[Grundeinstellungen]\nNetzwerkempfaenger=2\n" + entries << two << two;
    QTest::newRow("count in the other spelling")
        << "[Grundeinstellungen]\nNetzwerkEmpfaenger=2\n" + entries << two << two;
    QTest::newRow("sections in any case")
        << QByteArray("[grundeinstellungen]\nNETZWERKEMPFAENGER=1\n"
                      "[NETZWERKEMPFAENGERNAMEN]\n0=Chef\n"
                      "[netzwerkempfaengeradressen]\n0=1.2.3.4\n")
        << book({ { "Chef", "1.2.3.4" } }) << book({ { "Chef", "1.2.3.4" } });
    // Without a count the send list is empty, while the table still reads index 0, one more than
    // the missing count of 0.
    QTest::newRow("no count") << entries << book({}) << book({ { "Chef", "192.168.0.7" } });
    // With count 1 the send list takes only index 0, and the table takes indices 0 and 1.
    QTest::newRow("the table reads one index more")
        << "[Grundeinstellungen]\nNetzwerkempfaenger=1\n" + entries << book({ { "Chef", "192.168.0.7" } })
        << two;
    // A negative count gives nothing, not even the table's extra index.
    QTest::newRow("negative count") << "[Grundeinstellungen]\nNetzwerkempfaenger=-1\n" + entries << book({})
                                    << book({});
    // An entry with an empty name and address is one item in the send list but no row in the
    // table.
    QTest::newRow("the empty table's row")
        << QByteArray("[Grundeinstellungen]\nNetzwerkempfaenger=1\n[NetzwerkEmpfaengerNamen]\n0=\n"
                      "[NetzwerkEmpfaengerAdressen]\n0=\n")
        << book({ { "", "" } }) << book({});
    // Index 1 has only an address, so the send list keeps it as a nameless entry and the table
    // drops it. Duplicate names stay, and a value is split at its first '=' only, as a2=x shows.
    QTest::newRow("entry without a name, duplicates")
        << QByteArray("[Grundeinstellungen]\nNetzwerkempfaenger=3\n[NetzwerkEmpfaengerNamen]\n0=A\n2=A\n"
                      "[NetzwerkEmpfaengerAdressen]\n0=a1\n1=ohne-name\n2=a2=x\n")
        << book({ { "A", "a1" }, { "", "ohne-name" }, { "A", "a2=x" } })
        << book({ { "A", "a1" }, { "A", "a2=x" } });
    // A count that is no number counts as 0, like a missing one.
    QTest::newRow("count that is no number") << "[Grundeinstellungen]\nNetzwerkempfaenger=zwei\n" + entries
                                             << book({}) << book({ { "Chef", "192.168.0.7" } });
}

void AddressBookTest::reads()
{
    QFETCH(QByteArray, file);
    QFETCH(QVector<Recipient>, sendList);
    QFETCH(QVector<Recipient>, table);
    const IniImage image = imageOf(file);
    QCOMPARE(readRecipients(image), sendList);
    QCOMPARE(readRecipientTable(image), table);

    // A damaged count does not make thousands of empty entries out of nothing.
    const IniImage huge = imageOf("[Grundeinstellungen]\nNetzwerkempfaenger=2000000000\n");
    // A huge count is capped at MaxRecipients entries, and the table gets none because none of
    // those indices has a name.
    QCOMPARE(readRecipients(huge).size(), MaxRecipients);
    QVERIFY(readRecipientTable(huge).isEmpty());
}

void AddressBookTest::writesTheExactText()
{
    IniImage image = imageOf("[Grundeinstellungen]\nNetzwerkEmpfaenger=5\nNetzwerkport=5000\n"
                             "[NetzwerkempfaengerNamen]\n0=alt\n4=alt4\n"
                             "[Notiz1]\nColor=1\n"
                             "[NetzwerkempfaengerAdressen]\n0=alt\n");
    // The count in the other spelling goes, and so do the stale index 4 and the old address. The
    // count is written as Netzwerkempfaenger at the end of Grundeinstellungen, and both lists
    // become new sections after Notiz1. Every entry gets its address key even when that key is
    // empty, and Müller is stored with the single byte 0xFC.
    writeRecipients(image, book({ { "Chef", "192.168.0.7" }, { "Müller", "" } }));
    QCOMPARE(image.serialize(),
        TestSupport::crlf("[Grundeinstellungen]\nNetzwerkport=5000\nNetzwerkempfaenger=2\n\n"
                          "[Notiz1]\nColor=1\n\n"
                          "[NetzwerkEmpfaengerNamen]\n0=Chef\n1=M\xfcller\n\n"
                          "[NetzwerkEmpfaengerAdressen]\n0=192.168.0.7\n1=\n\n"));
    // Written in its own spelling, the count keeps its place.
    writeRecipients(image, book({ { "Chef", "192.168.0.7" } }));
    QVERIFY(image.serialize().startsWith(
        TestSupport::crlf("[Grundeinstellungen]\nNetzwerkport=5000\nNetzwerkempfaenger=1\n\n")));
    QCOMPARE(readRecipients(image), book({ { "Chef", "192.168.0.7" } }));
}

void AddressBookTest::emptyTableIsWrittenAsOneEmptyRow()
{
    IniImage image = imageOf("[Grundeinstellungen]\nNetzwerkempfaenger=1\n"
                             "[NetzwerkEmpfaengerNamen]\n0=Chef\n[NetzwerkEmpfaengerAdressen]\n0=1.2.3.4\n");
    // An empty table is stored as count 1 with an empty row at index 0, which the two reads below
    // turn into no row and one empty item.
    writeRecipientTable(image, {});
    QCOMPARE(image.value(QStringLiteral("Grundeinstellungen"), QStringLiteral("Netzwerkempfaenger")),
        QStringLiteral("1"));
    QVERIFY(image.hasKey(QStringLiteral("NetzwerkEmpfaengerNamen"), QStringLiteral("0")));
    QVERIFY(readRecipientTable(image).isEmpty()); // the dialog shows an empty table again
    QCOMPARE(readRecipients(image), book({ { "", "" } })); // the send dialog one empty item
    writeRecipientTable(image, book({ { "a", "b" } }));
    QCOMPARE(readRecipients(image), book({ { "a", "b" } }));
}

void AddressBookTest::clearedNameStaysInTheFileUntilSaved()
{
    IniImage image;
    // A row without a name is still written, so the send list sees all three entries.
    writeRecipientTable(image, book({ { "Chef", "1.2.3.4" }, { "", "geleert" }, { "Lager", "lager-pc" } }));
    QCOMPARE(readRecipients(image).size(), 3);
    const QVector<Recipient> shown = readRecipientTable(image);
    QCOMPARE(shown, book({ { "Chef", "1.2.3.4" }, { "Lager", "lager-pc" } }));
    // Saving the shown rows rewrites the lists, and the old index 2 is removed rather than left
    // behind.
    writeRecipientTable(image, shown);
    QCOMPARE(readRecipients(image), shown);
    QVERIFY(!image.hasKey(QStringLiteral("NetzwerkEmpfaengerNamen"), QStringLiteral("2")));
}

void AddressBookTest::choosesTheAddress_data()
{
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("offer");
    // A name matches in any letter case and yields its saved address, without an offer to save.
    QTest::newRow("saved name in capitals")
        << QStringLiteral("CHEF") << QStringLiteral("192.168.0.7") << false;
    // Lager and lager both match, and the first one in the book wins.
    QTest::newRow("first of two equal names")
        << QStringLiteral("lager") << QStringLiteral("lager-pc") << false;
    // A saved address also matches in any case and is used exactly as typed.
    QTest::newRow("saved address") << QStringLiteral("LAGER-PC") << QStringLiteral("LAGER-PC") << false;
    // An unknown text is used as the address and offered for saving.
    QTest::newRow("new address") << QStringLiteral("10.0.0.9") << QStringLiteral("10.0.0.9") << true;
    // Nothing entered gives an empty address and no offer.
    QTest::newRow("nothing entered") << QString() << QString() << false;
}

void AddressBookTest::choosesTheAddress()
{
    QFETCH(QString, entered);
    QFETCH(QString, address);
    QFETCH(bool, offer);
    const auto saved
        = book({ { "Chef", "192.168.0.7" }, { "Lager", "lager-pc" }, { "lager", "zweites-lager" } });
    const RecipientChoice choice = chooseRecipient(saved, entered);
    QCOMPARE(choice.address, address);
    QCOMPARE(choice.offerToSave, offer);
}

QTEST_GUILESS_MAIN(AddressBookTest)
#include "addressbooktest.moc"
