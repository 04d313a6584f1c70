/*
 * Tests the notes overview window against FakeNotes, which stands in for the program behind
 * OverviewActions. The window is built with a stored sort column and direction (1 ascending, 0
 * descending, as the data rows show), and reads its rows through readNotes. It asks for bodies
 * during a search and calls showNote and deleteNote for the user's actions. FakeNotes records each
 * call and changes its rows as the program would, so a later re-read sees the effect. Message
 * boxes are answered from a zero-time timer that runs inside the box's own event loop.
 */
#include "overview/tnotizenuebersicht.h"
#include "readablecell.h"

#include <QAction>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

namespace {

// The program as the overview sees it: notes with their texts; showing and deleting change
// them as the window layer would.
class FakeNotes final : public OverviewActions
{
public:
    // In note order, as the note store gives them.
    QVector<OverviewRow> readNotes() override
    {
        // The rows are held unsorted (2, 10, 3), so this sort is what gives the overview note
        // order.
        QVector<OverviewRow> sorted = rows;
        std::sort(sorted.begin(), sorted.end(), [](const OverviewRow &a, const OverviewRow &b) { return a.number < b.number; });
        return sorted;
    }
    QString bodyText(int number) override { return bodies.value(number); }
    // Every request is recorded in shown, even when it fails.
    QString showNote(int number) override
    {
        shown.append(number);
        // An unreachable note returns an empty status, which the overview is expected to treat as
        // an access error.
        if (unreachable.contains(number))
            return {};
        for (OverviewRow &row : rows) {
            if (row.number == number)
                row.status = QStringLiteral("sichtbar");
        }
        return QStringLiteral("sichtbar");
    }
    void deleteNote(int number) override
    {
        // The note leaves rows, so the next readNotes no longer lists it.
        deleted.append(number);
        rows.erase(std::remove_if(rows.begin(), rows.end(), [number](const OverviewRow &r) { return r.number == number; }),
            rows.end());
    }

    // Three notes with different titles, dates, alarms and statuses, so each column gives its own
    // order. Only note 3 has a body, and it contains "Einkauf".
    QVector<OverviewRow> rows {
        { 2, QStringLiteral("Einkauf"), QStringLiteral("14.03.2011 08:30:00"), QStringLiteral("-"), QStringLiteral("sichtbar") },
        { 10, QStringLiteral("arbeit"), QStringLiteral("n/a"), QStringLiteral("01.04.2011 09:00"), QStringLiteral("unsichtbar") },
        { 3, QStringLiteral("Zahnarzt"), QStringLiteral("01.01.2011"), QStringLiteral("-"), QStringLiteral("minimiert") },
    };
    QHash<int, QString> bodies { { 3, QStringLiteral("Termin: Einkauf danach") } };
    QList<int> shown;
    QList<int> deleted;
    QList<int> unreachable;
};

QVector<int> numbers(const TNotizenUebersicht &overview)
{
    QVector<int> out;
    for (const OverviewRow &row : overview.visibleRows())
        out.append(row.number);
    return out;
}

// The indices are positions in the list as currently shown, not note numbers.
void selectRows(TNotizenUebersicht &overview, std::initializer_list<int> rows)
{
    overview.LvNotizUebersicht()->clearSelection();
    for (int row : rows)
        overview.LvNotizUebersicht()->topLevelItem(row)->setSelected(true);
}

// Answers the next message box with OK and remembers its text.
void answerMessageBox(QString *text)
{
    // The timer fires only once an event loop runs, which is the loop of the modal box the next
    // call opens. If no modal box is active by then, text stays unchanged.
    QTimer::singleShot(0, [text] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            *text = box->windowTitle() + QLatin1Char('|') + box->text();
            box->accept();
        }
    });
}

} // namespace

// Tests the notes overview window: sorting, search, show, delete, status and its menu.
class TNotizenUebersichtTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowAndColumns();
    void selectedRowAndDatesCanBeRead();
    void storedSortIsApplied_data();
    void storedSortIsApplied();
    void headerClicksToggleAndAreReported();
    void searchListsTitleHitsThenTextHits();
    void resetAndFillsKeepTheStoredOrder();
    void showTakesTheStatusFromTheProgram();
    void showAndDeleteWithoutSelectionWarn();
    void deleteRemovesEverySelectedNoteLastFirst();
    void statusUpdates();
    void popupRules_data();
    void popupRules();
    void closingReportsOnce();
};

void TNotizenUebersichtTest::windowAndColumns()
{
    FakeNotes notes;
    // Arguments after the actions are the stored sort column and direction, here column 0
    // ascending.
    TNotizenUebersicht overview(notes, 0, 1);
    QCOMPARE(overview.windowTitle(), QStringLiteral("Notizenübersicht"));
    QTreeWidget *list = overview.LvNotizUebersicht();
    QStringList captions;
    for (int c = 0; c < list->columnCount(); ++c)
        captions.append(list->headerItem()->text(c));
    QCOMPARE(captions, QStringList({ "Nr", "Notiz-Titel", "Erstelldatum", "Alarm", "Status", "Alarmwiederholung" }));
    // The sixth column, Alarmwiederholung, exists but is hidden.
    QVERIFY(list->isColumnHidden(5));
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("2"));
    QVERIFY(overview.BtSuchen()->isDefault());
    QCOMPARE(overview.EdTitelSuchbegriff()->toolTip(), QStringLiteral("Geben Sie hier den Suchbegriff ein!"));
    QVERIFY(!overview.isModal());
}

// The selected row shows its text in the window in front and behind another one; a date and
// time is shown whole.
void TNotizenUebersichtTest::selectedRowAndDatesCanBeRead()
{
    FakeNotes notes;
    TNotizenUebersicht overview(notes, 0, 1);
    overview.show();
    overview.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&overview));
    QTreeWidget *list = overview.LvNotizUebersicht();
    QTreeWidgetItem *row = list->topLevelItem(0);
    const int title = int(OverviewColumn::Title);
    // The helper's pixel count for the title cell. The selected row must keep more than half of
    // it, both in the active window and once another window is in front.
    const int unselected = TestSupport::readablePixels(list, row, title);
    QVERIFY(unselected > 0);
    row->setSelected(true);
    QVERIFY2(TestSupport::readablePixels(list, row, title) > unselected / 2, "selected in the active window");
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY2(
        TestSupport::readablePixels(list, row, title) > unselected / 2, "selected behind another window");

    // All columns fit inside the viewport, yet both date columns are at least as wide as their
    // widest content.
    QVERIFY(list->header()->length() <= list->viewport()->width());
    for (const OverviewColumn column : { OverviewColumn::Created, OverviewColumn::Alarm })
        QVERIFY(list->columnWidth(int(column))
            >= static_cast<const QAbstractItemView *>(list)->sizeHintForColumn(int(column)));
}

void TNotizenUebersichtTest::storedSortIsApplied_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QVector<int>>("order");
    QTest::newRow("number ascending") << 0 << 1 << QVector<int> { 2, 3, 10 };
    QTest::newRow("number descending") << 0 << 0 << QVector<int> { 10, 3, 2 };
    // Titles sort case-insensitively: arbeit (10), Einkauf (2), Zahnarzt (3).
    QTest::newRow("title ignores case") << 1 << 1 << QVector<int> { 10, 2, 3 };
    // Note 10 has "n/a" and sorts first, then 01.01.2011 (3) and 14.03.2011 (2).
    QTest::newRow("created, n/a first") << 2 << 1 << QVector<int> { 10, 3, 2 };
    // Descending puts note 10, the only one with an alarm, first. Notes 2 and 3 tie on "-" and
    // stay in note order.
    QTest::newRow("alarm descending") << 3 << 0 << QVector<int> { 10, 2, 3 };
    // Ascending text order: minimiert (3), sichtbar (2), unsichtbar (10).
    QTest::newRow("status") << 4 << 1 << QVector<int> { 3, 2, 10 };
    // The hidden column, an index past the end and a negative index all leave the rows in note
    // order.
    QTest::newRow("invisible column: note order") << 5 << 1 << QVector<int> { 2, 3, 10 };
    QTest::newRow("out of range: note order") << 99 << 1 << QVector<int> { 2, 3, 10 };
    QTest::newRow("negative: note order") << -1 << 0 << QVector<int> { 2, 3, 10 };
}

void TNotizenUebersichtTest::storedSortIsApplied()
{
    QFETCH(int, column);
    QFETCH(int, direction);
    QFETCH(QVector<int>, order);
    FakeNotes notes;
    TNotizenUebersicht overview(notes, column, direction);
    QSignalSpy stored(&overview, &TNotizenUebersicht::sortChanged);
    QCOMPARE(numbers(overview), order);
    // Showing all entries again must keep the stored order, not fall back to note order.
    overview.ZeigeAlleEintraege();
    QCOMPARE(numbers(overview), order);
    QCOMPARE(stored.count(), 0); // applying the stored order stores nothing
}

void TNotizenUebersichtTest::headerClicksToggleAndAreReported()
{
    FakeNotes notes;
    TNotizenUebersicht overview(notes, 0, 0); // stored: "Nr" descending
    QSignalSpy stored(&overview, &TNotizenUebersicht::sortChanged);
    // Clicking the stored column flips its direction, and the new sort is reported as (column,
    // direction).
    overview.LvNotizUebersichtColumnClick(0); // the same column: ascending now
    QCOMPARE(numbers(overview), QVector<int>({ 2, 3, 10 }));
    // A newly clicked column starts ascending. Each further click on it toggles the direction, and
    // every click emits sortChanged once.
    overview.LvNotizUebersichtColumnClick(1); // another column: ascending
    QCOMPARE(numbers(overview), QVector<int>({ 10, 2, 3 }));
    overview.LvNotizUebersichtColumnClick(1);
    QCOMPARE(numbers(overview), QVector<int>({ 3, 2, 10 }));
    overview.LvNotizUebersichtColumnClick(1);
    QCOMPARE(numbers(overview), QVector<int>({ 10, 2, 3 }));
    QCOMPARE(stored.count(), 4);
    QCOMPARE(stored.at(0), QVariantList({ 0, 1 }));
    QCOMPARE(stored.at(2), QVariantList({ 1, 0 }));
    QCOMPARE(stored.at(3), QVariantList({ 1, 1 }));
}

void TNotizenUebersichtTest::searchListsTitleHitsThenTextHits()
{
    FakeNotes notes;
    // Stored sort is title descending.
    TNotizenUebersicht overview(notes, 1, 0);
    overview.show();
    overview.EdTitelSuchbegriff()->setText(QStringLiteral("EINKAUF"));
    // Return in the search field presses the default search button. Note 2 matches by title and
    // note 3 only by its body text.
    QTest::keyClick(overview.EdTitelSuchbegriff(), Qt::Key_Return); // the default button
    QCOMPARE(numbers(overview), QVector<int>({ 2, 3 }));

    // A note added meanwhile is found: the search reads the notes again.
    notes.rows.append({ 1, QStringLiteral("Einkaufsliste"), {}, {}, QStringLiteral("sichtbar") });
    overview.BtSuchenClick();
    // Both title hits (1 and 2) come before the text hit (3).
    QCOMPARE(numbers(overview), QVector<int>({ 1, 2, 3 }));

    overview.EdTitelSuchbegriff()->clear();
    overview.BtSuchenClick();
    // An empty search lists every note by the stored title-descending order: Zahnarzt,
    // Einkaufsliste, Einkauf, arbeit.
    QCOMPARE(numbers(overview), QVector<int>({ 3, 1, 2, 10 })); // everything, in the stored order
}

void TNotizenUebersichtTest::resetAndFillsKeepTheStoredOrder()
{
    FakeNotes notes;
    TNotizenUebersicht overview(notes, 1, 1);
    // A header click replaces the stored sort, here with column 0 ascending.
    overview.LvNotizUebersichtColumnClick(0); // the user sorts by "Nr": that is stored now
    overview.EdTitelSuchbegriff()->setText(QStringLiteral("zahn"));
    overview.BtSuchenClick();
    QCOMPARE(numbers(overview), QVector<int>({ 3 }));
    // Reset empties the search field and lists every note in the order set by the last click.
    overview.btZuruecksetzenClick();
    QVERIFY(overview.EdTitelSuchbegriff()->text().isEmpty());
    QCOMPARE(numbers(overview), QVector<int>({ 2, 3, 10 }));
    // A re-read after a deletion elsewhere shows note order.
    overview.LvNotizUebersichtColumnClick(0);
    QCOMPARE(numbers(overview), QVector<int>({ 10, 3, 2 }));
    // reReadAndShow gives note order even after the descending click.
    overview.reReadAndShow();
    QCOMPARE(numbers(overview), QVector<int>({ 2, 3, 10 }));
}

void TNotizenUebersichtTest::showTakesTheStatusFromTheProgram()
{
    FakeNotes notes;
    TNotizenUebersicht overview(notes, 0, 1); // 2, 3, 10
    overview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&overview));
    // Rows 2 and 0 are selected in that order, but showing takes the first selected row in list
    // order, which is note 2.
    selectRows(overview, { 2, 0 });
    overview.NotizAnzeigen(); // the first selected row
    QCOMPARE(notes.shown, QList<int>({ 2 }));

    selectRows(overview, { 2 });
    QTreeWidget *list = overview.LvNotizUebersicht();
    // A double-click shows the clicked note (10), and its row then shows the status showNote
    // returned.
    Q_EMIT list->itemDoubleClicked(list->topLevelItem(2), 1);
    QCOMPARE(notes.shown, QList<int>({ 2, 10 }));
    QCOMPARE(overview.visibleRows()[2].status, QStringLiteral("sichtbar"));

    // Note 3 now fails to show: an error box appears and its row keeps "minimiert".
    notes.unreachable = { 3 };
    selectRows(overview, { 1 });
    QString message;
    answerMessageBox(&message);
    overview.NotizAnzeigen();
    QCOMPARE(message, QStringLiteral("Fehler|Fehler beim Zugriff auf die Notiz."));
    QCOMPARE(overview.visibleRows()[1].status, QStringLiteral("minimiert"));
}

void TNotizenUebersichtTest::showAndDeleteWithoutSelectionWarn()
{
    FakeNotes notes;
    TNotizenUebersicht overview(notes, 0, 1);
    overview.LvNotizUebersicht()->clearSelection();
    // Both showing and deleting with nothing selected give this warning and call nothing in
    // FakeNotes.
    const QString warning
        = QStringLiteral("Warnung|Kein Eintrag ausgewählt! Bitte wählen Sie eine Notiz aus der Liste aus.");
    QString message;
    answerMessageBox(&message);
    overview.NotizAnzeigen();
    QCOMPARE(message, warning);
    message.clear();
    answerMessageBox(&message);
    overview.MnNotizLoeschenClick();
    QCOMPARE(message, warning);
    QVERIFY(notes.shown.isEmpty());
    QVERIFY(notes.deleted.isEmpty());
}

void TNotizenUebersichtTest::deleteRemovesEverySelectedNoteLastFirst()
{
    FakeNotes notes;
    TNotizenUebersicht overview(notes, 0, 1); // 2, 3, 10
    // The search "e" hits all three notes, two by title and one by body, so the listed order is
    // read back from the window rather than assumed.
    overview.EdTitelSuchbegriff()->setText(QStringLiteral("e"));
    overview.BtSuchenClick();
    selectRows(overview, { 0, 2 });
    const QVector<int> listed = numbers(overview);
    overview.MnNotizLoeschenClick();
    // Deletion runs from the last selected row to the first, here row 2 and then row 0.
    QCOMPARE(notes.deleted, QList<int>({ listed[2], listed[0] }));
    // The full list follows, a search result or not.
    QCOMPARE(numbers(overview).size(), 1);
}

void TNotizenUebersichtTest::statusUpdates()
{
    FakeNotes notes;
    TNotizenUebersicht overview(notes, 0, 1);
    // setStatus finds the row by note number: note 3 is row 1 in number order.
    overview.setStatus(3, QStringLiteral("unsichtbar"));
    QCOMPARE(overview.visibleRows()[1].status, QStringLiteral("unsichtbar"));
    QCOMPARE(overview.visibleRows()[0].status, QStringLiteral("sichtbar"));
    overview.setStatus(99, QStringLiteral("minimiert")); // no such row: nothing changes
    QCOMPARE(numbers(overview), QVector<int>({ 2, 3, 10 }));
}

void TNotizenUebersichtTest::popupRules_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("showEnabled");
    QTest::addColumn<bool>("deleteEnabled");
    QTest::addColumn<QString>("deleteText");
    // Showing is enabled only with exactly one row selected. Deleting is enabled with one or more.
    QTest::newRow("none") << 0 << false << false << "Notiz löschen";
    QTest::newRow("one") << 1 << true << true << "Notiz löschen";
    // With more than one row selected, the delete item uses the plural text.
    QTest::newRow("two") << 2 << false << true << "Notizen löschen";
}

void TNotizenUebersichtTest::popupRules()
{
    QFETCH(int, selected);
    QFETCH(bool, showEnabled);
    QFETCH(bool, deleteEnabled);
    QFETCH(QString, deleteText);
    FakeNotes notes;
    TNotizenUebersicht overview(notes, 0, 1);
    overview.LvNotizUebersicht()->clearSelection();
    for (int row = 0; row < selected; ++row)
        overview.LvNotizUebersicht()->topLevelItem(row)->setSelected(true);
    overview.PopupMenu1Popup();
    QCOMPARE(overview.MnNotizAnzeigen()->isEnabled(), showEnabled);
    QCOMPARE(overview.MnNotizLoeschen()->isEnabled(), deleteEnabled);
    QCOMPARE(overview.MnNotizLoeschen()->text(), deleteText);
    QCOMPARE(overview.MnNotizAnzeigen()->text(), QStringLiteral("Notiz anzeigen"));
}

void TNotizenUebersichtTest::closingReportsOnce()
{
    FakeNotes notes;
    TNotizenUebersicht overview(notes, 0, 1);
    QSignalSpy closed(&overview, &TNotizenUebersicht::closed);
    overview.show();
    // Escape and the close button each hide the window and emit closed exactly once.
    QTest::keyClick(&overview, Qt::Key_Escape);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!overview.isVisible());
    overview.show();
    overview.BtSchliessen()->click();
    QCOMPARE(closed.count(), 2);
}

QTEST_MAIN(TNotizenUebersichtTest)
#include "tnotizenuebersichttest.moc"
