/*
 * Tests the trash window against a real trash store in a temporary folder. Each test builds a
 * Fixture, which writes a trash index and an .ini and .rtf file per entry, opens the window on it
 * and drives it through its slots and buttons. It then checks the rows shown, the signals sent and
 * the entries left in the store. Dialogs the window opens modally are handled by whenModal, which
 * queues its action before the call that opens them blocks.
 */
#include "trash/tpapierkorb.h"
#include "readablecell.h"
#include "store/notestore.h"
#include "testsupport.h"
#include "trash/tpapierkorbvorschau.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using TestSupport::crlf;
using TestSupport::writeFile;

namespace {

// A data folder whose trash holds three entries, and no notes.
class Fixture final
{
public:
    // Members are built in declaration order, dir first, so dir.path() is valid here; the trash
    // lives in a subfolder of the same temporary folder.
    Fixture()
        : notes(dir.path() + QLatin1Char('/'))
        , trash(notes, dir.path() + QStringLiteral("/Papierkorb/"))
    {
        notes.load();
        // Three entries in the order AAA1, CCC3, BBB2. CCC3 has no title and the oldest date, and
        // the dates are chosen so that sorting them as text ("01.06.2012" first) differs from
        // sorting them by date (2010, 2011, 2012).
        writeFile(trash.indexPath(),
            crlf("[AAA1]\nTitel=beta\nLoeschdatum=02.01.2011 10:00:00\n"
                 "[CCC3]\nTitel=\nLoeschdatum=11.02.2010 10:00:00\n"
                 "[BBB2]\nTitel=Alpha\nLoeschdatum=01.06.2012 08:00:00\n"));
        // Colours given as a number, as a name and not at all.
        addEntry("AAA1", "beta", "255");
        addEntry("CCC3", "", "");
        addEntry("BBB2", "Alpha", "clSkyBlue");
    }

    void addEntry(const char *id, const char *title, const char *color)
    {
        const QString stem = trash.folder() + QLatin1String(id);
        QByteArray record = "[Notiz]\nlbNotizTitel_Caption=" + QByteArray(title) + "\n";
        // An empty colour writes no Color key.
        if (*color)
            record += "Color=" + QByteArray(color) + "\n";
        writeFile(stem + QStringLiteral(".ini"), crlf(record));
        // Each note text reads "Text von " plus the id, so a preview shows which entry it is.
        writeFile(stem + QStringLiteral(".rtf"), "{\\rtf1\\ansi Text von " + QByteArray(id) + "\\par}");
    }
    QStringList trashIds() const
    {
        QStringList ids;
        // Ids in the order entries() gives them.
        for (const TrashEntry &entry : trash.entries())
            ids.append(entry.id);
        return ids;
    }

    QTemporaryDir dir;
    NoteStore notes;
    TrashStore trash;
};

void selectIds(TPapierkorb &window, const QStringList &ids)
{
    QTreeWidget *list = window.JvListView1();
    list->clearSelection();
    // Rows are matched by the ID column; ids that appear in no row are ignored.
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        list->topLevelItem(row)->setSelected(ids.contains(list->topLevelItem(row)->text(2)));
}

// Runs action on the next modal window once it is open.
template<typename Window> void whenModal(std::function<void(Window *)> action)
{
    // A zero timer fires inside the modal dialog's own event loop, once the call under test has
    // opened it. If no modal window of that type is active then, the action is skipped and the
    // checks that rely on it fail.
    QTimer::singleShot(0, [action] {
        if (auto *window = qobject_cast<Window *>(QApplication::activeModalWidget()))
            action(window);
    });
}

} // namespace

// Tests the trash window: its list, sorting, restore, delete and the preview.
class TPapierkorbTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected dates and texts are German; the default locale is set to match, whatever the
    // machine's.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void listsEveryEntry();
    void selectedRowAndDatesCanBeRead();
    void sorting_data();
    void sorting();
    void restoresSelectedRowsLastFirst();
    void refusedRestoreKeepsTheRow();
    void deletesSelectedRowsForGood();
    void previewShowsTheEntry();
    void previewDeletesOnlyTheEntryShown();
};

void TPapierkorbTest::listsEveryEntry()
{
    Fixture f;
    // The third argument is the stored sort column; 99 is no column, so the rows keep the index
    // file's order.
    TPapierkorb window(f.trash, {}, 99);
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("Merkflitzer-Papierkorb"));
    QTreeWidget *list = window.JvListView1();
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("Titel"));
    QCOMPARE(list->headerItem()->text(1), QStringLiteral("Löschdatum"));
    QCOMPARE(list->headerItem()->text(2), QStringLiteral("ID"));
    QCOMPARE(list->columnWidth(0), 300);
    QCOMPARE(window.rowIds(), QStringList({ "AAA1", "CCC3", "BBB2" })); // file order
    // CCC3's empty title is shown as a placeholder.
    QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("[ohne Titel]"));
    QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("11.02.2010 10:00:00"));
    QCOMPARE(window.SbNotizWiederherstellen()->toolTip(), QStringLiteral("Notiz wiederherstellen"));
    QCOMPARE(window.MnWiederherstellen()->text(), QStringLiteral("Notiz wiederherstellen"));
    QCOMPARE(window.mnLoeschen()->text(), QStringLiteral("Notiz endgültig löschen"));
    QCOMPARE(window.MnVorschau()->text(), QStringLiteral("Notiz anzeigen"));
}

// The selected row shows its text in the window in front and behind another one, so the user
// reads what will be deleted; the date and time of deletion is shown whole.
void TPapierkorbTest::selectedRowAndDatesCanBeRead()
{
    Fixture f;
    TPapierkorb window(f.trash, {}, 99);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTreeWidget *list = window.JvListView1();
    QTreeWidgetItem *row = list->topLevelItem(0);
    // Counts the pixels that stand out from the title cell's background; selected, at least half
    // of them must remain, so the highlight does not hide the text.
    const int unselected = TestSupport::readablePixels(list, row, 0);
    QVERIFY(unselected > 0);
    row->setSelected(true);
    QVERIFY2(TestSupport::readablePixels(list, row, 0) > unselected / 2, "selected in the active window");
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY2(TestSupport::readablePixels(list, row, 0) > unselected / 2, "selected behind another window");

    // The date column is at least as wide as its widest text needs.
    QVERIFY(list->columnWidth(1) >= static_cast<const QAbstractItemView *>(list)->sizeHintForColumn(1));
    // All three columns fit the fixed window.
    QVERIFY(list->header()->length() <= list->viewport()->width());
}

void TPapierkorbTest::sorting_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QList<int>>("reported");

    // Sorted by title ascending: the untitled CCC3, then Alpha (BBB2), then beta (AAA1).
    QTest::newRow("stored title") << 0 << QList<int> {} << QStringList { "CCC3", "BBB2", "AAA1" } << QList<int> {};
    // Dates 2010, 2011, 2012 give CCC3, AAA1, BBB2; sorted as text, BBB2's "01.06.2012" would come
    // first.
    QTest::newRow("stored date, by date not text")
        << 1 << QList<int> {} << QStringList { "CCC3", "AAA1", "BBB2" } << QList<int> {};
    // Stored ID column; the first click on Titel sorts ascending, the second descending: beta,
    // Alpha, untitled. Each click is reported.
    QTest::newRow("title twice: descending") << 2 << QList<int> { 0, 0 } << QStringList { "AAA1", "BBB2", "CCC3" }
                                             << QList<int> { 0, 0 };
    QTest::newRow("stored column clicked: descending")
        << 1 << QList<int> { 1 } << QStringList { "BBB2", "AAA1", "CCC3" } << QList<int> { 1 };
    QTest::newRow("stored column twice: ascending again")
        << 2 << QList<int> { 2, 2 } << QStringList { "AAA1", "BBB2", "CCC3" } << QList<int> { 2, 2 };
    // The first click on ID sorts it descending; switching to the date column starts ascending
    // again.
    QTest::newRow("other column ascending") << 2 << QList<int> { 2, 1 } << QStringList { "CCC3", "AAA1", "BBB2" }
                                            << QList<int> { 2, 1 };
}

void TPapierkorbTest::sorting()
{
    QFETCH(int, stored);
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, order);
    QFETCH(QList<int>, reported);
    Fixture f;
    TPapierkorb window(f.trash, {}, stored);
    // The spy exists before show, so no signal is missed; each emission's column is compared in
    // order.
    QSignalSpy spy(&window, &TPapierkorb::sortColumnChanged);
    window.show();
    for (int column : clicks)
        window.JvListView1ColumnClick(column);
    QCOMPARE(window.rowIds(), order);
    QList<int> columns;
    for (const QVariantList &args : spy)
        columns.append(args.at(0).toInt());
    QCOMPARE(columns, reported);
}

void TPapierkorbTest::restoresSelectedRowsLastFirst()
{
    Fixture f;
    // Number 1 is taken, so restoring starts from 2.
    f.notes.markNumberUsed(1);
    TPapierkorb window(f.trash, {}, 99);
    QSignalSpy restored(&window, &TPapierkorb::noteRestored);
    window.show();
    selectIds(window, { "AAA1", "CCC3", "BBB2" });
    window.NotizWiederherstellen();
    QCOMPARE(restored.count(), 3);
    QCOMPARE(restored.at(0).at(0).toInt(), 2);
    // Rows go back last first: BBB2 gets 2, CCC3 gets 3 and AAA1 gets 4.
    QCOMPARE(restored.at(2).at(0).toInt(), 4);
    // The last row got the lowest free number.
    QCOMPARE(f.notes.title(2), QStringLiteral("Alpha"));
    QCOMPARE(f.notes.title(3), QString()); // an empty stored title stays empty
    QCOMPARE(f.notes.title(4), QStringLiteral("beta"));
    QVERIFY(window.rowIds().isEmpty());
    QVERIFY(f.trashIds().isEmpty());
}

void TPapierkorbTest::refusedRestoreKeepsTheRow()
{
    Fixture f;
    // Every number but 1 is in use, so only one entry can come back.
    for (int n = 2; n <= MaxNoteNumber; ++n)
        f.notes.markNumberUsed(n);
    TPapierkorb window(f.trash, {}, 99);
    QSignalSpy restored(&window, &TPapierkorb::noteRestored);
    window.show();
    selectIds(window, { "AAA1", "BBB2" });
    QString message;
    Qt::TextFormat format = Qt::AutoText;
    // Set up before NotizWiederherstellen, which blocks while the message box is open.
    whenModal<QMessageBox>([&message, &format](QMessageBox *box) {
        message = box->text();
        format = box->textFormat();
        box->accept();
    });
    window.NotizWiederherstellen();
    // Messages of the trash may quote a title, which is never taken for markup.
    QCOMPARE(format, Qt::PlainText);
    // BBB2, the last row, took number 1; AAA1 found no free number and stays.
    QCOMPARE(restored.count(), 1);
    QCOMPARE(restored.at(0).at(0).toInt(), 1);
    QVERIFY2(message.contains(QStringLiteral("alle 400 Notizplätze sind belegt")), qPrintable(message));
    // CCC3 was never selected; AAA1 stays because it found no number.
    QCOMPARE(window.rowIds(), QStringList({ "AAA1", "CCC3" }));
    QCOMPARE(f.trashIds(), QStringList({ "AAA1", "CCC3" }));
}

void TPapierkorbTest::deletesSelectedRowsForGood()
{
    Fixture f;
    TPapierkorb window(f.trash, {}, 99);
    window.show();
    selectIds(window, { "AAA1", "BBB2" });
    // Clicking the button also checks that it is wired to deleting.
    window.sbLoeschen()->click();
    QCOMPARE(window.rowIds(), QStringList({ "CCC3" }));
    QCOMPARE(f.trashIds(), QStringList({ "CCC3" }));
    QVERIFY(!QFile::exists(f.trash.folder() + QStringLiteral("AAA1.rtf")));
    // Deleting for good creates no notes.
    QVERIFY(f.notes.numbers().isEmpty());
}

void TPapierkorbTest::previewShowsTheEntry()
{
    Fixture f;
    // Stored column 0 sorts by title, so BBB2 (Alpha) comes before AAA1 (beta) in the list.
    TPapierkorb window(f.trash, {}, 0); // [ohne Titel], Alpha, beta
    window.show();
    selectIds(window, { "AAA1", "BBB2" });
    QString caption;
    QString text;
    QColor background;
    whenModal<TPapierkorbVorschau>([&](TPapierkorbVorschau *preview) {
        caption = preview->windowTitle();
        text = preview->JvRichEdit1()->toPlainText();
        background = preview->JvRichEdit1()->palette().color(QPalette::Base);
        // A failed check here leaves the lambda only, but QTest still records the failure for this
        // test.
        QVERIFY(preview->JvRichEdit1()->isReadOnly());
        QVERIFY(preview->Button1()->isDefault());
        preview->Button1()->click();
    });
    window.MnVorschauClick();
    // The first selected row in the list's order.
    QCOMPARE(caption, QStringLiteral("Vorschau - Alpha"));
    QCOMPARE(text, QStringLiteral("Text von BBB2"));
    // The named colour clSkyBlue is shown as RGB A6 CA F0.
    QCOMPARE(background, QColor(0xA6, 0xCA, 0xF0)); // clSkyBlue
    // Closing with Button1 deletes nothing.
    QCOMPARE(f.trashIds().size(), 3);

    selectIds(window, { "CCC3" });
    whenModal<TPapierkorbVorschau>([&](TPapierkorbVorschau *preview) {
        background = preview->JvRichEdit1()->palette().color(QPalette::Base);
        preview->reject();
    });
    window.MnVorschauClick();
    // An entry without a Color key is shown on white.
    QCOMPARE(background, QColor(Qt::white));
}

void TPapierkorbTest::previewDeletesOnlyTheEntryShown()
{
    Fixture f;
    TPapierkorb window(f.trash, {}, 99);
    window.show();
    // In file order AAA1 comes first, so it is the one shown; BBB2 is selected too.
    selectIds(window, { "AAA1", "BBB2" });
    whenModal<TPapierkorbVorschau>([](TPapierkorbVorschau *preview) {
        QCOMPARE(preview->Button2()->text(), QStringLiteral("Schließen und Notiz endgültig &löschen"));
        preview->Button2()->click();
    });
    window.MnVorschauClick();
    // Only AAA1 goes, although BBB2 was also selected; the order CCC3, BBB2 is kept.
    QCOMPARE(window.rowIds(), QStringList({ "CCC3", "BBB2" }));
    QCOMPARE(f.trashIds(), QStringList({ "CCC3", "BBB2" }));
}

QTEST_MAIN(TPapierkorbTest)
#include "tpapierkorbtest.moc"
