/*
 * A non-modal window that lists every note as one row of a QTreeWidget, built from the OverviewRow
 * values that OverviewActions supplies. Data goes from readNotes into m_master, and from there or
 * from a search result into the list through showRows. Sorting reads the list back with
 * visibleRows, reorders it and fills it again. Each item carries its note number in the UserRole
 * of column 0, which is how selection, status updates and actions find notes after a refill. The
 * stored sort is applied on each full fill, and only header clicks change it and report it through
 * sortChanged.
 */
#include "overview/tnotizenuebersicht.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace {

constexpr int HelpContext = 1007;
constexpr int ColumnCount = int(OverviewColumn::Count);

struct ColumnInfo
{
    const char *caption;
    int width;
};
// Captions and start widths follow the order of OverviewColumn. The Repeat column gets width 0 and
// is hidden as well.
const ColumnInfo Columns[ColumnCount] = {
    { "Nr", 30 },
    { "Notiz-Titel", 200 },
    { "Erstelldatum", 100 },
    { "Alarm", 100 },
    { "Status", 100 },
    { "Alarmwiederholung", 0 },
};

// Repeat and Count fall to the default case and give empty text.
QString cell(const OverviewRow &row, OverviewColumn column)
{
    switch (column) {
    case OverviewColumn::Number:
        return QString::number(row.number);
    case OverviewColumn::Title:
        return row.title;
    case OverviewColumn::Created:
        return row.created;
    case OverviewColumn::Alarm:
        return row.alarm;
    case OverviewColumn::Status:
        return row.status;
    default:
        return {};
    }
}

constexpr int NumberRole = Qt::UserRole;

QTreeWidgetItem *itemFor(const OverviewRow &row)
{
    auto *item = new QTreeWidgetItem;
    for (int c = 0; c < ColumnCount; ++c)
        item->setText(c, cell(row, OverviewColumn(c)));
    // The number is kept apart from the "Nr" text, so lookups never have to parse a cell.
    item->setData(0, NumberRole, row.number);
    return item;
}

OverviewRow rowOf(const QTreeWidgetItem *item)
{
    // Rebuilds a row from the item's cell texts and its stored number. This is the inverse of
    // itemFor for the five shown fields.
    return { item->data(0, NumberRole).toInt(), item->text(int(OverviewColumn::Title)),
        item->text(int(OverviewColumn::Created)), item->text(int(OverviewColumn::Alarm)),
        item->text(int(OverviewColumn::Status)) };
}

// The order of rows by one column: a stable sort, so that equal cells keep their order.
QVector<int> sortedOrder(const QVector<OverviewRow> &rows, OverviewColumn column, bool ascending)
{
    QVector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    // Date keys are computed once per row before sorting, so the comparison does not parse two
    // dates at each step.
    const bool byDate = column == OverviewColumn::Created || column == OverviewColumn::Alarm;
    QVector<double> dates;
    if (byDate) {
        dates.reserve(rows.size());
        for (const OverviewRow &row : rows)
            dates.append(overviewDateKey(cell(row, column)));
    }
    // Date columns compare the precomputed keys. Every other column goes through
    // compareOverviewCells, which parses "Nr" as a number and compares the rest as text.
    const auto less = [&](int a, int b) {
        if (byDate)
            return dates[a] < dates[b];
        return compareOverviewCells(column, cell(rows[a], column), cell(rows[b], column)) < 0;
    };
    // Descending swaps the arguments rather than reversing the result, so rows with equal cells
    // keep their current order in both directions. For example, two "sichtbar" rows at positions 2
    // and 5 stay 2 before 5 either way.
    if (ascending)
        std::stable_sort(order.begin(), order.end(), less);
    else
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(b, a); });
    return order;
}

} // namespace

TNotizenUebersicht::TNotizenUebersicht(
    OverviewActions &actions, int sortColumn, int sortDirection, QWidget *parent)
    : QDialog(parent)
    , m_actions(actions)
    , m_storedColumn(sortColumn)
    , m_storedDirection(sortDirection)
{
    // Every column starts ascending, so the first click on any column sorts it ascending.
    std::fill(std::begin(m_ascending), std::end(m_ascending), true);
    buildWindow();
    ZeigeAlleEintraege();
    // The window opens wide enough for every column as filled.
    const QMargins margins = layout()->contentsMargins();
    // The needed width is the header length (date columns already widened by the first fill), the
    // frame on both sides, the scroll bar and the layout margins. The window only grows beyond its
    // start width of 534, never shrinks.
    const int columns = m_list->header()->length() + 2 * m_list->frameWidth()
        + m_list->verticalScrollBar()->sizeHint().width() + margins.left() + margins.right();
    resize(qMax(width(), columns), height());
    m_search->setFocus();
}

void TNotizenUebersicht::buildWindow()
{
    setObjectName(QStringLiteral("TNotizenUebersicht"));
    setWindowTitle(QStringLiteral("Notizenübersicht"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
        | Qt::WindowCloseButtonHint);
    setModal(false);
    resize(534, 401);

    auto *label = new QLabel(QStringLiteral("Suchen nach Notiz:"), this);
    label->setObjectName(QStringLiteral("LbSucheNachNotiztitel"));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("EdTitelSuchbegriff"));
    m_search->setToolTip(QStringLiteral("Geben Sie hier den Suchbegriff ein!"));
    label->setBuddy(m_search);
    m_searchButton = new QPushButton(QStringLiteral("&Suchen"), this);
    m_searchButton->setObjectName(QStringLiteral("BtSuchen"));
    // The search button is the default, so Return in the search field starts a search. The other
    // buttons have autoDefault off so they never take Return.
    m_searchButton->setDefault(true);
    m_resetButton = new QPushButton(QStringLiteral("&Zurücksetzen"), this);
    m_resetButton->setObjectName(QStringLiteral("btZuruecksetzen"));
    m_resetButton->setAutoDefault(false);
    auto *top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(m_search, 1);
    top->addWidget(m_searchButton);
    top->addWidget(m_resetButton);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("LvNotizUebersicht"));
    // A flat list whose rows are selected whole, several at a time with Shift or Ctrl, and never
    // edited in place.
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setColumnCount(ColumnCount);
    QStringList captions;
    for (const ColumnInfo &column : Columns)
        captions.append(QString::fromUtf8(column.caption));
    m_list->setHeaderLabels(captions);
    for (int c = 0; c < ColumnCount; ++c)
        m_list->setColumnWidth(c, Columns[c].width);
    m_list->setColumnHidden(int(OverviewColumn::Repeat), true);
    m_list->header()->setSectionsClickable(true);
    // The header's clicks go to LvNotizUebersichtColumnClick, which sorts by hand. The indicator
    // stays hidden until the first sortList shows it.
    m_list->header()->setSortIndicatorShown(false);
    // Grid lines between the cells, as the list has always had them. Styled cells no longer
    // take the selection's colours from the style: the selected row names them itself, or its
    // text may vanish in the selection's colour.
    m_list->setStyleSheet(QStringLiteral(
        "QTreeWidget::item { border-right: 1px solid palette(mid); border-bottom: 1px solid palette(mid); }"
        "QTreeWidget::item:selected { background: palette(highlight); color: palette(highlighted-text); }"));

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    m_showAction = m_popup->addAction(QStringLiteral("Notiz anzeigen"));
    m_showAction->setObjectName(QStringLiteral("MnNotizAnzeigen"));
    m_deleteAction = m_popup->addAction(QStringLiteral("Notiz löschen"));
    m_deleteAction->setObjectName(QStringLiteral("MnNotizLoeschen"));

    m_closeButton = new QPushButton(QStringLiteral("Schließen"), this);
    m_closeButton->setObjectName(QStringLiteral("BtSchliessen"));
    m_closeButton->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    layout->addLayout(bottom);

    connect(m_searchButton, &QPushButton::clicked, this, &TNotizenUebersicht::BtSuchenClick);
    connect(m_resetButton, &QPushButton::clicked, this, &TNotizenUebersicht::btZuruecksetzenClick);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::close);
    // A double-click takes the same path as the menu's show entry, including the warning when
    // nothing is selected.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { NotizAnzeigen(); });
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &TNotizenUebersicht::LvNotizUebersichtColumnClick);
    // The entries are enabled for the current selection first; then the menu opens at the click
    // point, mapped from viewport to screen coordinates.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        PopupMenu1Popup();
        m_popup->popup(m_list->viewport()->mapToGlobal(at));
    });
    connect(m_showAction, &QAction::triggered, this, &TNotizenUebersicht::NotizAnzeigen);
    connect(m_deleteAction, &QAction::triggered, this, &TNotizenUebersicht::MnNotizLoeschenClick);
    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    // The help key emits the overview's context 1007 for whoever handles helpRequested.
    connect(help, &QShortcut::activated, this, [this] { Q_EMIT helpRequested(HelpContext); });
}

void TNotizenUebersicht::LeseNotizDaten()
{
    // Replaces only m_master; the list keeps showing the old rows until copyMasterToList.
    m_master = m_actions.readNotes();
}

void TNotizenUebersicht::copyMasterToList()
{
    showRows(m_master);
}

void TNotizenUebersicht::showRows(const QVector<OverviewRow> &rows)
{
    // clear deletes every item, which also drops the selection; sortList restores it by number
    // afterwards.
    m_list->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(rows.size());
    for (const OverviewRow &row : rows)
        items.append(itemFor(row));
    m_list->addTopLevelItems(items);
    // A date and time is read whole; a column the user made wider stays so.
    const QAbstractItemView *view = m_list;
    for (const OverviewColumn column : { OverviewColumn::Created, OverviewColumn::Alarm }) {
        const int c = int(column);
        // Each date column becomes at least as wide as its filled cells ask for, but is never
        // narrowed.
        m_list->setColumnWidth(c, qMax(m_list->columnWidth(c), view->sizeHintForColumn(c)));
    }
}

QVector<OverviewRow> TNotizenUebersicht::visibleRows() const
{
    QVector<OverviewRow> rows;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        rows.append(rowOf(m_list->topLevelItem(i)));
    return rows;
}

void TNotizenUebersicht::ZeigeAlleEintraege()
{
    LeseNotizDaten();
    copyMasterToList();
    // The order matters: sorting reads back the list that the fill has just produced.
    applyStoredSort();
}

void TNotizenUebersicht::reReadAndShow()
{
    LeseNotizDaten();
    // No sort is applied, so the rows stay in the order readNotes gives.
    copyMasterToList();
}

void TNotizenUebersicht::applyStoredSort()
{
    // Applying the stored order stores nothing. A column outside the visible ones (the
    // invisible "Alarmwiederholung", or a value no version wrote) leaves the note order.
    if (m_storedColumn < 0 || m_storedColumn > int(OverviewColumn::Status))
        return;
    // Any non-zero stored direction counts as ascending: 1 or 2 sort ascending, only 0 descending.
    const bool ascending = m_storedDirection != 0;
    m_ascending[m_storedColumn] = ascending;
    // Recording the column means a later click on the same header reverses the stored direction.
    m_lastColumn = m_storedColumn;
    sortList(m_storedColumn, ascending);
}

void TNotizenUebersicht::LvNotizUebersichtColumnClick(int column)
{
    if (column < 0 || column >= ColumnCount)
        return;
    // Only a click on the last sorted column flips its direction. Any other column always starts
    // ascending: Title gives ascending, Title again descending, then Status ascending, then Title
    // ascending again.
    const bool ascending = column == m_lastColumn ? !m_ascending[column] : true;
    m_ascending[column] = ascending;
    m_lastColumn = column;
    sortList(column, ascending);
    // Unlike applyStoredSort, a click stores the new order and reports it to the owner.
    m_storedColumn = column;
    m_storedDirection = ascending ? 1 : 0;
    Q_EMIT sortChanged(column, m_storedDirection);
}

void TNotizenUebersicht::sortList(int column, bool ascending)
{
    // The sort works on what the list shows, so a search result stays a search result when sorted.
    const QVector<OverviewRow> rows = visibleRows();
    QSet<int> selected;
    // The selection is remembered by note number, because showRows replaces every item.
    for (const QTreeWidgetItem *item : m_list->selectedItems())
        selected.insert(item->data(0, NumberRole).toInt());
    QVector<OverviewRow> sorted;
    sorted.reserve(rows.size());
    for (int index : sortedOrder(rows, OverviewColumn(column), ascending))
        sorted.append(rows[index]);
    showRows(sorted);
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        item->setSelected(selected.contains(item->data(0, NumberRole).toInt()));
    }
    m_list->header()->setSortIndicatorShown(true);
    m_list->header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TNotizenUebersicht::setStatus(int number, const QString &status)
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (item->data(0, NumberRole).toInt() == number)
            item->setText(int(OverviewColumn::Status), status);
    }
}

void TNotizenUebersicht::BtSuchenClick()
{
    // The wait cursor covers the whole search, including reading every body text.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Each search starts from freshly read data with the stored sort applied. A hit list then
    // appears in the order searchOverviewRows gives, title hits first, not in sorted order. With
    // empty text, the full sorted list remains.
    ZeigeAlleEintraege();
    const QString text = m_search->text();
    if (!text.isEmpty())
        showRows(searchOverviewRows(m_master, text, [this](int number) { return m_actions.bodyText(number); }));
    QApplication::restoreOverrideCursor();
}

void TNotizenUebersicht::btZuruecksetzenClick()
{
    m_search->clear();
    ZeigeAlleEintraege();
}

QList<int> TNotizenUebersicht::selectedRowIndexes() const
{
    QList<int> rows;
    for (const QTreeWidgetItem *item : m_list->selectedItems())
        rows.append(m_list->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)));
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TNotizenUebersicht::warnNothingSelected()
{
    QMessageBox::warning(this, QStringLiteral("Warnung"),
        QStringLiteral("Kein Eintrag ausgewählt! Bitte wählen Sie eine Notiz aus der Liste aus."));
}

void TNotizenUebersicht::NotizAnzeigen()
{
    const QList<int> rows = selectedRowIndexes();
    if (rows.isEmpty()) {
        warnNothingSelected();
        return;
    }
    // With several rows selected, for example through a double-click, the topmost one is shown.
    QTreeWidgetItem *item = m_list->topLevelItem(rows.first());
    const int number = item->data(0, NumberRole).toInt();
    const QString status = m_actions.showNote(number);
    // An empty status means the note could not be reached. The error box stays on top of other
    // windows, and the row's status is left as it was.
    if (status.isEmpty()) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Fehler"),
            QStringLiteral("Fehler beim Zugriff auf die Notiz."), QMessageBox::Ok, this);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.exec();
        return;
    }
    // The list may have been filled again meanwhile: look the row up by its number.
    setStatus(number, status);
}

void TNotizenUebersicht::MnNotizLoeschenClick()
{
    const QList<int> rows = selectedRowIndexes();
    if (rows.isEmpty()) {
        warnNothingSelected();
        return;
    }
    // The numbers are all taken from the items before the first deleteNote, so the deletion loop
    // no longer reads the list.
    QList<int> numbers;
    for (int row : rows)
        numbers.append(m_list->topLevelItem(row)->data(0, NumberRole).toInt());
    // From the last row to the first, without a question.
    for (auto it = numbers.crbegin(); it != numbers.crend(); ++it)
        m_actions.deleteNote(*it);
    // The list is read and sorted anew so deleted notes vanish. A shown hit list is replaced by
    // all notes, while the search text stays in its field.
    ZeigeAlleEintraege();
}

void TNotizenUebersicht::PopupMenu1Popup()
{
    const int selected = int(m_list->selectedItems().size());
    // Showing needs exactly one selected row. Deleting works for one or more, with the plural menu
    // text from two rows on.
    m_showAction->setEnabled(selected == 1);
    m_deleteAction->setEnabled(selected > 0);
    m_deleteAction->setText(selected > 1 ? QStringLiteral("Notizen löschen") : QStringLiteral("Notiz löschen"));
}

void TNotizenUebersicht::reject()
{
    // Escape and every other reject close the window through closeEvent, the same way the close
    // button does, so closed is emitted.
    close();
}

void TNotizenUebersicht::closeEvent(QCloseEvent *event)
{
    // Not QDialog's handler: it would call reject(), which closes.
    event->accept();
    // Tells the owner the overview has been closed.
    Q_EMIT closed();
}
