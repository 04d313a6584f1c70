/*
 * Tests the pure functions behind the notes overview. Store writes a merki.ini text into a
 * temporary folder, loads it into a NoteStore and marks every loaded number as used, and
 * readOverviewRows then turns it into table rows. searchOverviewRows, compareOverviewCells and
 * BodyTextCache are checked on rows or a store built in each test. The dates, placeholders and
 * status words in the expected rows are the texts the overview shows.
 */
#include "overview/overviewrows.h"
#include "store/notestore.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

using TestSupport::crlf;

namespace {

// A note store over merki.ini text, with every note of it in use.
class Store final
{
public:
    // The text is converted with crlf before writing, so the store reads Windows line endings. The
    // data folder is passed with a trailing slash.
    explicit Store(const QByteArray &merki)
    {
        TestSupport::writeFile(m_dir.path() + QStringLiteral("/merki.ini"), crlf(merki));
        m_notes.setDataFolder(m_dir.path() + QLatin1Char('/'));
        m_notes.load();
        // Every number the store loaded is marked used; rows() relies on this to get exactly one
        // row for [Notiz1].
        for (int n : m_notes.numbers())
            m_notes.markNumberUsed(n);
    }
    NoteStore &notes() { return m_notes; }

private:
    // Declared before m_notes, so the folder exists while the store is built and is removed only
    // after the store is destroyed.
    QTemporaryDir m_dir;
    NoteStore m_notes;
};

// Reduces rows to their note numbers, keeping their order, so a whole result can be compared as
// one list.
QVector<int> numbersOf(const QVector<OverviewRow> &rows)
{
    QVector<int> numbers;
    for (const OverviewRow &row : rows)
        numbers.append(row.number);
    return numbers;
}

} // namespace

// Tests the rows of the notes overview, its search and the order of its columns.
class OverviewRowsTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void rows_data();
    void rows();
    void rowsOnlyForNumbersInUse();
    void search_data();
    void search();
    void compareCells_data();
    void compareCells();
    void bodyTextFollowsTheFile();
};

void OverviewRowsTest::initTestCase()
{
    // Sets a German default locale before any test, so locale-dependent formatting or parsing in
    // the code under test sees the same locale as the expected texts.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void OverviewRowsTest::rows_data()
{
    QTest::addColumn<QByteArray>("record"); // lines of [Notiz1], then other sections
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("alarm");
    QTest::addColumn<QString>("status");

    // The alarm time lives in its own section after [Notiz1], and it only counts together with an
    // active flag in the note's section.
    const QByteArray alarm = "[Notiz1.JvAlarms1_Alarms]\nItem0_Time=40616.3541666667\n";
    QTest::newRow("plain") << QByteArray("lbNotizTitel_Caption=Einkauf\nErstelldatum=14.03.2011 08:30:00\n")
                           << "Einkauf" << "14.03.2011 08:30:00" << "-" << "sichtbar";
    // Without a title key, both title and creation date read "n/a". A missing alarm shows "-", and
    // a note with no status keys is "sichtbar".
    QTest::newRow("no title key") << QByteArray("Color=1\n") << "n/a" << "n/a" << "-" << "sichtbar";
    // An empty title is shown as "[ohne Titel]", unlike a missing one.
    QTest::newRow("empty title") << QByteArray("lbNotizTitel_Caption=\n") << "[ohne Titel]" << "n/a" << "-" << "sichtbar";
    // A pair of surrounding quotes is stripped and the spaces inside them are kept. A single
    // leading quote stays, as the next rows show.
    QTest::newRow("title in quotes") << QByteArray("lbNotizTitel_Caption=\" Einkauf \"\n") << " Einkauf " << "n/a"
                                     << "-" << "sichtbar";
    // The value """ keeps one quote: only the outer pair is removed.
    QTest::newRow("one quote") << QByteArray("lbNotizTitel_Caption=\"\"\"\n") << "\"" << "n/a" << "-" << "sichtbar";
    QTest::newRow("leading quote kept") << QByteArray("lbNotizTitel_Caption=\"Zitat\n") << "\"Zitat" << "n/a" << "-"
                                        << "sichtbar";
    // A stored date with no time is shown as the date alone, and an unparseable one as "n/a".
    QTest::newRow("created at midnight") << QByteArray("Erstelldatum=14.03.2011\n") << "n/a" << "14.03.2011" << "-"
                                         << "sichtbar";
    QTest::newRow("created unreadable") << QByteArray("Erstelldatum=gestern\n") << "n/a" << "n/a" << "-" << "sichtbar";
    // Only TRUE together with an Item0_Time yields an alarm text. FALSE, a missing flag or a
    // missing time all show "-".
    QTest::newRow("alarm active") << QByteArray("JvAlarms1_Active=TRUE\n" + alarm) << "n/a" << "n/a"
                                  << "14.03.2011 08:30" << "sichtbar";
    QTest::newRow("alarm inactive") << QByteArray("JvAlarms1_Active=FALSE\n" + alarm) << "n/a" << "n/a" << "-"
                                    << "sichtbar";
    QTest::newRow("alarm key missing") << QByteArray(alarm) << "n/a" << "n/a" << "-" << "sichtbar";
    QTest::newRow("alarm without time") << QByteArray("JvAlarms1_Active=TRUE\n") << "n/a" << "n/a" << "-"
                                        << "sichtbar";
    QTest::newRow("minimised") << QByteArray("Minimiert=1\n") << "n/a" << "n/a" << "-" << "minimiert";
    // Sichtbar=0 wins over Minimiert=1, so a hidden note reads "unsichtbar" even when minimised.
    QTest::newRow("hidden") << QByteArray("Sichtbar=0\n") << "n/a" << "n/a" << "-" << "unsichtbar";
    QTest::newRow("hidden and minimised") << QByteArray("Sichtbar=0\nMinimiert=1\n") << "n/a" << "n/a" << "-"
                                          << "unsichtbar";
}

void OverviewRowsTest::rows()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, title);
    QFETCH(QString, created);
    QFETCH(QString, alarm);
    QFETCH(QString, status);
    Store store("[Notiz1]\n" + record);
    const QVector<OverviewRow> rows = readOverviewRows(store.notes());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0], (OverviewRow { 1, title, created, alarm, status }));
}

void OverviewRowsTest::rowsOnlyForNumbersInUse()
{
    Store store("[Notiz10]\nlbNotizTitel_Caption=zehn\n[Notiz2]\nlbNotizTitel_Caption=zwei\n"
                "[Notiz401]\nlbNotizTitel_Caption=zu gross\n");
    // Number 7 has no section but is marked used, so it still gets a row.
    store.notes().markNumberUsed(7); // a new note whose record is not written yet
    // Rows come in ascending number order. 401 has a section and is marked used by Store, yet it
    // gets no row.
    QCOMPARE(numbersOf(readOverviewRows(store.notes())), QVector<int>({ 2, 7, 10 }));
}

void OverviewRowsTest::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVector<int>>("found");

    QTest::newRow("title, any case") << "EINKAUF" << QVector<int> { 1 };
    // Title hits come first (4), then text hits in row order (1 and 3). Matching is
    // case-insensitive.
    QTest::newRow("title before text") << "milch" << QVector<int> { 4, 1, 3 };
    // Note 2 matches in both title and text but appears once, in the title hits.
    QTest::newRow("listed once") << "brot" << QVector<int> { 2, 3 };
    QTest::newRow("umlaut same case") << "Äpfel" << QVector<int> { 5 };
    // The lower-case umlaut does not find "Äpfel", so case-insensitive matching is expected not to
    // cover this pair.
    QTest::newRow("umlaut other case") << "äpfel" << QVector<int> {};
    QTest::newRow("text only") << "quark" << QVector<int> { 1 };
    QTest::newRow("no hit") << "Wurst" << QVector<int> {};
    // An empty search text finds nothing rather than everything.
    QTest::newRow("empty") << "" << QVector<int> {};
}

void OverviewRowsTest::search()
{
    QFETCH(QString, text);
    QFETCH(QVector<int>, found);
    const QVector<OverviewRow> rows {
        { 1, QStringLiteral("Einkauf"), {}, {}, {} },
        { 2, QStringLiteral("Brot backen"), {}, {}, {} },
        { 3, QStringLiteral("Termine"), {}, {}, {} },
        { 4, QStringLiteral("Milchkanne"), {}, {}, {} },
        { 5, QStringLiteral("Obst"), {}, {}, {} },
        { 6, QStringLiteral("ohne Text"), {}, {}, {} },
    };
    const QHash<int, QString> bodies {
        { 1, QStringLiteral("Milch, Quark\nKäse") },
        { 2, QStringLiteral("Mehl und BROT") },
        { 3, QStringLiteral("Brot holen, dann MILCH") },
        { 5, QStringLiteral("Äpfel und Birnen") },
    };
    // Notes 4 and 6 have no body, and QHash::value gives them an empty text.
    const auto body = [&](int number) { return bodies.value(number); };
    QCOMPARE(numbersOf(searchOverviewRows(rows, text, body)), found);
}

void OverviewRowsTest::compareCells_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order"); // sign of the comparison

    const int number = int(OverviewColumn::Number);
    const int title = int(OverviewColumn::Title);
    const int created = int(OverviewColumn::Created);
    const int alarm = int(OverviewColumn::Alarm);
    const int status = int(OverviewColumn::Status);
    // Number cells compare as numbers, so "2" sorts before "10" even though it follows it as text.
    QTest::newRow("2 before 10") << number << "2" << "10" << -1;
    QTest::newRow("equal numbers") << number << "7" << "7" << 0;
    QTest::newRow("title ignores case") << title << "einkauf" << "EINKAUF" << 0;
    QTest::newRow("title order") << title << "apfel" << "Birne" << -1;
    // Status cells compare as plain text: "unsichtbar" sorts after "minimiert".
    QTest::newRow("status") << status << "unsichtbar" << "minimiert" << 1;
    // Creation dates compare as date-times, so 02.01.2011 is later than 01.02.2010 even though it
    // is smaller as text.
    QTest::newRow("date by day, not text") << created << "02.01.2011 10:00:00" << "01.02.2010 10:00:00" << 1;
    QTest::newRow("date by time") << created << "14.03.2011 08:30:00" << "14.03.2011 18:30:00" << -1;
    // A date without a time counts as midnight, one second before 00:00:01.
    QTest::newRow("midnight has no time") << created << "14.03.2011" << "14.03.2011 00:00:01" << -1;
    // "n/a" sorts before every real date, and "-" before every alarm.
    QTest::newRow("n/a earliest") << created << "n/a" << "01.01.1900 00:00:00" << -1;
    QTest::newRow("alarm") << alarm << "31.12.2010 23:59" << "01.01.2011 00:00" << -1;
    QTest::newRow("no alarm earliest") << alarm << "01.01.2011 00:00" << "-" << 1;
    QTest::newRow("no alarms equal") << alarm << "-" << "-" << 0;
}

void OverviewRowsTest::compareCells()
{
    QFETCH(int, column);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    const int result = compareOverviewCells(OverviewColumn(column), a, b);
    // Only the sign of the comparison is fixed, so the result is reduced to -1, 0 or 1 before
    // comparing.
    QCOMPARE((result > 0) - (result < 0), order);
}

void OverviewRowsTest::bodyTextFollowsTheFile()
{
    Store store("[Notiz1]\n[Notiz2]\n");
    // The cache is made once and asked three times, so each answer must reflect the body file as
    // it is at that moment.
    BodyTextCache cache(store.notes());
    QCOMPARE(cache.text(1), QString()); // no body file yet
    QVERIFY(store.notes().writeBody(1, "{\\rtf1\\ansi Erster Text\\par}"));
    // The RTF body is returned as plain text, with \par ending the line in "\n".
    QCOMPARE(cache.text(1), QStringLiteral("Erster Text\n"));
    QVERIFY(store.notes().writeBody(1, "{\\rtf1\\ansi Zweiter Text\\par}"));
    QCOMPARE(cache.text(1), QStringLiteral("Zweiter Text\n"));
    // With the body file removed, the cache gives an empty text again.
    QFile::remove(store.notes().bodyPath(1));
    QCOMPARE(cache.text(1), QString());
}

QTEST_GUILESS_MAIN(OverviewRowsTest)
#include "overviewrowstest.moc"
