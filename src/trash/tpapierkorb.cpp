/*
 * Shows the entries of a TrashStore in a three-column list and carries out restore, final deletion
 * and preview on the selected rows. The constructor only builds the widgets. The list is filled
 * and sorted by the stored column on the first show, and later header clicks resort the items in
 * place. Each command reads the identifier from the row's ID column and asks the store; it removes
 * the row only when the store reports success, and the first failure is shown in a warning and
 * ends the command. Restored notes, sort changes and help requests leave through signals for the
 * owner.
 */
#include "trash/tpapierkorb.h"

#include "store/valueforms.h"
#include "trash/tpapierkorbvorschau.h"

#include <QAction>
#include <QCollator>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

// Context number sent with helpRequested by both the help button and the help-key shortcut.
constexpr int HelpContext = 1006;
// Column indices of the list; ColumnCount bounds the stored and clicked columns that sorting
// accepts.
enum Column { TitleColumn, DeletedColumn, IdColumn, ColumnCount };

QString shownTitle(const QString &title)
{
    return title.isEmpty() ? QStringLiteral("[ohne Titel]") : title;
}

// Sort key of the deletion column: milliseconds since the epoch of the parsed text. Text that
// dateTimeFromText cannot read gets minus infinity, so such rows come first when ascending and
// last when descending.
double dateKey(const QString &text)
{
    const QDateTime when = dateTimeFromText(text);
    return when.isValid() ? double(when.toMSecsSinceEpoch()) : -std::numeric_limits<double>::infinity();
}

// Takes the desktop theme's icon of that name and falls back to the style's standard pixmap when
// the theme has none.
QIcon icon(const QWidget *widget, const char *themeName, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QLatin1String(themeName), widget->style()->standardIcon(fallback));
}

} // namespace

TPapierkorb::TPapierkorb(TrashStore &trash, const RestoreDefaults &defaults, int sortColumn, QWidget *parent)
    : QDialog(parent)
    , m_trash(trash)
    , m_defaults(defaults)
    , m_storedColumn(sortColumn)
{
    buildWindow();
}

void TPapierkorb::buildWindow()
{
    setObjectName(QStringLiteral("TPapierkorb"));
    setWindowTitle(QStringLiteral("Merkflitzer-Papierkorb"));

    m_restoreAction = new QAction(icon(this, "edit-undo", QStyle::SP_ArrowBack), QStringLiteral("Notiz wiederherstellen"), this);
    m_restoreAction->setObjectName(QStringLiteral("MnWiederherstellen"));
    QFont bold = m_restoreAction->font();
    bold.setBold(true);
    m_restoreAction->setFont(bold); // the default item
    m_deleteAction = new QAction(icon(this, "edit-delete", QStyle::SP_TrashIcon), QStringLiteral("Notiz endgültig löschen"), this);
    m_deleteAction->setObjectName(QStringLiteral("mnLoeschen"));
    m_previewAction = new QAction(QStringLiteral("Notiz anzeigen"), this);
    m_previewAction->setObjectName(QStringLiteral("MnVorschau"));
    m_menu = new QMenu(this);
    m_menu->addAction(m_restoreAction);
    m_menu->addAction(m_deleteAction);
    m_menu->addAction(m_previewAction);

    m_restoreButton = new QToolButton(this);
    m_restoreButton->setObjectName(QStringLiteral("SbNotizWiederherstellen"));
    m_restoreButton->setIcon(m_restoreAction->icon());
    m_restoreButton->setToolTip(QStringLiteral("Notiz wiederherstellen"));
    m_restoreButton->setAutoRaise(true);
    m_deleteButton = new QToolButton(this);
    m_deleteButton->setObjectName(QStringLiteral("sbLoeschen"));
    m_deleteButton->setIcon(m_deleteAction->icon());
    m_deleteButton->setToolTip(QStringLiteral("Notiz löschen"));
    m_deleteButton->setAutoRaise(true);
    m_helpButton = new QPushButton(QStringLiteral("Hilfe..."), this);
    m_helpButton->setObjectName(QStringLiteral("BtHilfe"));
    // The help button does not become the dialog's default button, even while it has focus.
    m_helpButton->setAutoDefault(false);
    auto *top = new QHBoxLayout;
    top->addWidget(m_restoreButton);
    top->addWidget(m_deleteButton);
    top->addStretch(1);
    top->addWidget(m_helpButton);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("JvListView1"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setHeaderLabels({ QStringLiteral("Titel"), QStringLiteral("Löschdatum"), QStringLiteral("ID") });
    m_list->setColumnWidth(TitleColumn, 300);
    m_list->setColumnWidth(DeletedColumn, 120);
    m_list->setColumnWidth(IdColumn, 80);
    m_list->header()->setSectionsClickable(true);
    // Grid lines between the cells, as the list has always had them. Styled cells no longer
    // take the selection's colours from the style: the selected row names them itself, or its
    // text may vanish in the selection's colour.
    m_list->setStyleSheet(QStringLiteral(
        "QTreeWidget::item { border-right: 1px solid palette(mid); border-bottom: 1px solid palette(mid); }"
        "QTreeWidget::item:selected { background: palette(highlight); color: palette(highlighted-text); }"));

    m_closeButton = new QPushButton(QStringLiteral("Fenster schließen"), this);
    m_closeButton->setObjectName(QStringLiteral("BtFensterSchliessen"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    layout->addLayout(bottom);
    // The dialog cannot be resized; the list gets the space left between the two button rows.
    setFixedSize(553, 392);

    connect(m_restoreAction, &QAction::triggered, this, &TPapierkorb::NotizWiederherstellen);
    connect(m_restoreButton, &QToolButton::clicked, this, &TPapierkorb::NotizWiederherstellen);
    connect(m_deleteAction, &QAction::triggered, this, &TPapierkorb::NotizAusPapierkorbLoeschen);
    connect(m_deleteButton, &QToolButton::clicked, this, &TPapierkorb::NotizAusPapierkorbLoeschen);
    connect(m_previewAction, &QAction::triggered, this, &TPapierkorb::MnVorschauClick);
    connect(m_helpButton, &QPushButton::clicked, this, [this] { Q_EMIT helpRequested(HelpContext); });
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
        [this] { Q_EMIT helpRequested(HelpContext); });
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
    // The clicked item is ignored: a double click restores the whole selection, the same as the
    // button.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { NotizWiederherstellen(); });
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &TPapierkorb::JvListView1ColumnClick);
    connect(m_list, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { m_menu->popup(m_list->viewport()->mapToGlobal(at)); });
}

// Qt sends a show event each time the dialog appears, and m_shown limits filling and the first
// sort to the first one. A stored column outside 0 to 2, such as -1, leaves the rows in the order
// the store lists them. Setting m_lastColumn and m_lastAscending makes the next click on that
// header sort descending. The stored column is not reported again through sortColumnChanged.
void TPapierkorb::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    AktualisierePapierkorb();
    // The stored column, as if its header had been clicked once.
    if (m_storedColumn >= 0 && m_storedColumn < ColumnCount) {
        m_lastColumn = m_storedColumn;
        m_lastAscending = true;
        sortList(m_storedColumn, true);
    }
}

void TPapierkorb::AktualisierePapierkorb()
{
    // Rebuilds all rows from the store. An empty title is shown as "[ohne Titel]", and the
    // deletion text stays as the store gives it.
    m_list->clear();
    QList<QTreeWidgetItem *> items;
    for (const TrashEntry &entry : m_trash.entries())
        items.append(new QTreeWidgetItem({ shownTitle(entry.title), entry.deleted, entry.id }));
    m_list->addTopLevelItems(items);
    // A date and time is read whole; a column the user made wider stays so.
    const QAbstractItemView *view = m_list;
    m_list->setColumnWidth(
        DeletedColumn, qMax(m_list->columnWidth(DeletedColumn), view->sizeHintForColumn(DeletedColumn)));
}

// Trace: a first click on Titel sorts ascending. A second click on Titel finds it last sorted
// ascending and sorts descending. A third sorts ascending again, since m_lastAscending is then
// false. A click on another column always starts ascending, and every accepted click is reported
// so the owner can store it.
void TPapierkorb::JvListView1ColumnClick(int column)
{
    if (column < 0 || column >= ColumnCount)
        return;
    const bool ascending = !(column == m_lastColumn && m_lastAscending);
    m_lastColumn = column;
    m_lastAscending = ascending;
    sortList(column, ascending);
    Q_EMIT sortColumnChanged(column);
}

// Sorts by hand rather than through the tree: all items are taken out, an index permutation is
// ordered, and the items go back in that order.
void TPapierkorb::sortList(int column, bool ascending)
{
    QList<QTreeWidgetItem *> items;
    while (m_list->topLevelItemCount() > 0)
        items.append(m_list->takeTopLevelItem(0));
    // Date keys are parsed once per row before sorting, not in every comparison; for other columns
    // the zeros are never read.
    QVector<double> dates;
    for (const QTreeWidgetItem *item : items)
        dates.append(column == DeletedColumn ? dateKey(item->text(DeletedColumn)) : 0);
    // Text in the user's language, letter case aside.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QVector<int> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    const auto less = [&](int a, int b) {
        if (column == DeletedColumn)
            return dates[a] < dates[b];
        return collator.compare(items[a]->text(column), items[b]->text(column)) < 0;
    };
    // Both directions use stable_sort, and descending swaps the arguments rather than reversing
    // the result. Rows with equal keys therefore keep their previous relative order either way;
    // for example, two untitled rows stay in the order of the last sort.
    if (ascending)
        std::stable_sort(order.begin(), order.end(), less);
    else
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(b, a); });
    QList<QTreeWidgetItem *> sorted;
    for (int index : order)
        sorted.append(items[index]);
    m_list->addTopLevelItems(sorted);
    // The header shows the column and direction of this manual sort.
    m_list->header()->setSortIndicatorShown(true);
    m_list->header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

QStringList TPapierkorb::rowIds() const
{
    QStringList ids;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row)
        ids.append(idOfRow(row));
    return ids;
}

QString TPapierkorb::idOfRow(int row) const
{
    return m_list->topLevelItem(row)->text(IdColumn);
}

// Descending row numbers let a command take rows out one by one. Removing a row only shifts the
// rows below it, and those have already been handled. Example: rows 1 and 3 selected give 3, 1;
// taking row 3 leaves row 1 in place.
QList<int> TPapierkorb::selectedRowsLastFirst() const
{
    QList<int> rows;
    for (QTreeWidgetItem *item : m_list->selectedItems())
        rows.append(m_list->indexOfTopLevelItem(item));
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    return rows;
}

// Modal warning under the dialog's title that shows the store's message.
void TPapierkorb::report(const TrashResult &result)
{
    // The message may quote a note's title: plain text.
    QMessageBox box(QMessageBox::Warning, windowTitle(), result.message, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void TPapierkorb::NotizWiederherstellen()
{
    // A refused restore keeps its row and ends the command: with no free number, the rows
    // after it would be refused for the same reason.
    for (int row : selectedRowsLastFirst()) {
        const TrashResult result = m_trash.restore(idOfRow(row), m_defaults);
        if (!result.ok) {
            report(result);
            return;
        }
        // Only a row the store has restored leaves the list. Each success is announced with the
        // note number the store chose.
        delete m_list->takeTopLevelItem(row);
        Q_EMIT noteRestored(result.number);
    }
}

void TPapierkorb::NotizAusPapierkorbLoeschen()
{
    for (int row : selectedRowsLastFirst()) {
        const TrashResult result = m_trash.deleteForGood(idOfRow(row));
        // Rows deleted before a failure stay deleted; the failed row and the selected rows above
        // it stay listed.
        if (!result.ok) {
            report(result);
            return;
        }
        delete m_list->takeTopLevelItem(row);
    }
}

void TPapierkorb::MnVorschauClick()
{
    QList<int> rows = selectedRowsLastFirst();
    if (rows.isEmpty())
        return;
    // Rows come bottom to top, so the last one is the topmost selected row.
    const int row = rows.last();
    const QString id = idOfRow(row);
    TrashPreview preview;
    // The store fills the TrashPreview; false means there is nothing to show.
    if (!m_trash.preview(id, preview)) {
        QMessageBox::warning(this, windowTitle(),
            QStringLiteral("Die Notiz kann nicht angezeigt werden: Ihre Dateien im Papierkorb fehlen "
                           "oder können nicht gelesen werden."));
        return;
    }
    TPapierkorbVorschau window(preview, this);
    // Closing the preview any way other than its delete button leaves the entry in the trash.
    if (window.exec() != TPapierkorbVorschau::DeleteResult)
        return;
    // Only the entry that was shown, never other selected rows the user did not see.
    const TrashResult result = m_trash.deleteForGood(id);
    if (!result.ok) {
        report(result);
        return;
    }
    // The row is found by its identifier, and the first row with that identifier is removed.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        if (idOfRow(i) == id) {
            delete m_list->takeTopLevelItem(i);
            break;
        }
    }
}
