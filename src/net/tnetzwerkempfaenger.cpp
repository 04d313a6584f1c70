/*
 * Shows the recipient address book as a two-column table of name and address and changes it only
 * through three tool-bar commands, each opening a modal dialog: the entry dialog for adding or
 * editing, a yes/no question for removing. The table never has zero rows; an empty book and the
 * last removal both leave one empty row, which addEntry() fills instead of appending and
 * removeEntry() refuses to delete. rowAt() reads missing cells as empty strings, so such a row
 * compares equal to an empty Recipient.
 */
#include "net/tnetzwerkempfaenger.h"

#include "net/tnetzwerkempfaengereingabedialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The icon is looked up in the current icon theme by its standard name, so it is empty where the
// theme lacks that name; the tool tip still names the command.
QToolButton *makeToolButton(QWidget *parent, const char *name, const char *icon, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon::fromTheme(QLatin1String(icon)));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

} // namespace

TNetzwerkEmpfaenger::TNetzwerkEmpfaenger(const QVector<Recipient> &rows, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TNetzwerkEmpfaenger"));
    setWindowTitle(QStringLiteral("Netzwerk-Empfänger bearbeiten"));

    auto *bar = new QHBoxLayout;
    QToolButton *add
        = makeToolButton(this, "SbNeuerEintrag", "list-add", QStringLiteral("Eintrag hinzufügen"));
    QToolButton *remove
        = makeToolButton(this, "SbEintragEntfernen", "list-remove", QStringLiteral("Eintrag entfernen"));
    QToolButton *edit
        = makeToolButton(this, "SpeedButton1", "document-edit", QStringLiteral("Eintrag bearbeiten"));
    connect(add, &QToolButton::clicked, this, &TNetzwerkEmpfaenger::addEntry);
    connect(remove, &QToolButton::clicked, this, &TNetzwerkEmpfaenger::removeEntry);
    connect(edit, &QToolButton::clicked, this, &TNetzwerkEmpfaenger::editEntry);
    bar->addWidget(add);
    bar->addWidget(remove);
    bar->addWidget(edit);
    bar->addStretch();

    NetzwerkEmpfaengerListe = new QTableWidget(0, 2, this);
    NetzwerkEmpfaengerListe->setObjectName(QStringLiteral("NetzwerkEmpfaengerListe"));
    NetzwerkEmpfaengerListe->setHorizontalHeaderLabels(
        { QStringLiteral("Name"), QStringLiteral("IP-Adresse oder Rechnername") });
    NetzwerkEmpfaengerListe->setColumnWidth(0, 150);
    NetzwerkEmpfaengerListe->setColumnWidth(1, 308);
    // The address column takes any width beyond the two set widths, so it grows with the dialog.
    NetzwerkEmpfaengerListe->horizontalHeader()->setStretchLastSection(true);
    NetzwerkEmpfaengerListe->verticalHeader()->hide();
    NetzwerkEmpfaengerListe->setSelectionBehavior(QAbstractItemView::SelectRows);
    NetzwerkEmpfaengerListe->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const Recipient &entry : rows)
        appendRow(entry);
    // An empty book still gets one row, keeping the table from ever being empty, and row 0 is
    // selected so the tool-bar commands have a target from the start.
    if (rows.isEmpty())
        appendRow({});
    NetzwerkEmpfaengerListe->selectRow(0);

    auto *save = new QPushButton(QStringLiteral("&Speichern"), this);
    save->setObjectName(QStringLiteral("BtSpeichern"));
    auto *cancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("BtAbbrechen"));
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(NetzwerkEmpfaengerListe);
    layout->addLayout(buttons);
    resize(480, 300);
}

QVector<Recipient> TNetzwerkEmpfaenger::rows() const
{
    QVector<Recipient> result;
    for (int row = 0; row < NetzwerkEmpfaengerListe->rowCount(); ++row)
        result.append(rowAt(row));
    return result;
}

void TNetzwerkEmpfaenger::addEntry()
{
    TNetzwerkempfaengerEingabeDialog dialog(QStringLiteral("Neuer Netzwerkempfänger"), {}, {}, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const Recipient entry { dialog.name(), dialog.address() };
    // An empty row (the one row of an empty table, say) takes the values instead of a new row.
    const int row = selectedRow();
    // Only the selected row is checked; an empty row elsewhere stays as it is and the entry is
    // appended after the last row.
    if (row >= 0 && rowAt(row) == Recipient {}) {
        setRow(row, entry);
        return;
    }
    appendRow(entry);
    // The new row is selected, so an edit or removal that follows acts on it.
    NetzwerkEmpfaengerListe->selectRow(NetzwerkEmpfaengerListe->rowCount() - 1);
}

void TNetzwerkEmpfaenger::editEntry()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    const Recipient current = rowAt(row);
    TNetzwerkempfaengerEingabeDialog dialog(
        QStringLiteral("Eintrag bearbeiten"), current.name, current.address, this);
    if (dialog.exec() == QDialog::Accepted)
        setRow(row, { dialog.name(), dialog.address() });
}

void TNetzwerkEmpfaenger::removeEntry()
{
    const int row = selectedRow();
    // The one empty row of an empty table is no entry.
    if (row < 0 || (NetzwerkEmpfaengerListe->rowCount() == 1 && rowAt(0) == Recipient {}))
        return;
    QMessageBox question(QMessageBox::Question, QStringLiteral("Eintrag löschen"),
        QStringLiteral("Wollen Sie den Eintrag wirklich löschen?"), QMessageBox::Yes | QMessageBox::No, this);
    question.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (question.exec() != QMessageBox::Yes)
        return;
    NetzwerkEmpfaengerListe->removeRow(row);
    // Removing the last entry restores the one empty row.
    if (NetzwerkEmpfaengerListe->rowCount() == 0)
        appendRow({});
    // Selects the row that moved into the removed one's place, or the new last row: removing row 2
    // of three leaves two rows and selects min(2, 1) = 1.
    NetzwerkEmpfaengerListe->selectRow(qMin(row, NetzwerkEmpfaengerListe->rowCount() - 1));
}

void TNetzwerkEmpfaenger::appendRow(const Recipient &entry)
{
    const int row = NetzwerkEmpfaengerListe->rowCount();
    NetzwerkEmpfaengerListe->insertRow(row);
    setRow(row, entry);
}

Recipient TNetzwerkEmpfaenger::rowAt(int row) const
{
    const auto text = [this, row](int column) {
        const QTableWidgetItem *item = NetzwerkEmpfaengerListe->item(row, column);
        // A row made by insertRow() has no items until setRow() runs, so absent cells read as
        // empty text.
        return item ? item->text() : QString();
    };
    return { text(0), text(1) };
}

void TNetzwerkEmpfaenger::setRow(int row, const Recipient &entry)
{
    // The table takes ownership of the new items, which replace whatever stood in those cells.
    NetzwerkEmpfaengerListe->setItem(row, 0, new QTableWidgetItem(entry.name));
    NetzwerkEmpfaengerListe->setItem(row, 1, new QTableWidgetItem(entry.address));
}

int TNetzwerkEmpfaenger::selectedRow() const
{
    const QModelIndexList selected = NetzwerkEmpfaengerListe->selectionModel()->selectedRows();
    // With no selected row the current row is used; it is -1 when there is none, which the
    // commands treat as having no target.
    return selected.isEmpty() ? NetzwerkEmpfaengerListe->currentRow() : selected.first().row();
}
