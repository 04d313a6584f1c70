#pragma once

#include "net/addressbook.h"

#include <QDialog>
#include <QVector>

class QTableWidget;
class QToolButton;

// Edits the recipient address book as a table of names and addresses. It takes the rows the
// book shows and gives back the rows as they stand; the caller stores them only when the
// dialog closed with OK. A table without entries shows one empty row.
class TNetzwerkEmpfaenger final : public QDialog
{
    Q_OBJECT

public:
    explicit TNetzwerkEmpfaenger(const QVector<Recipient> &rows, QWidget *parent = nullptr);

    // The rows as they stand, the one empty row of an empty table included.
    QVector<Recipient> rows() const;

    // The commands of the tool bar.
    void addEntry();
    void editEntry();
    void removeEntry();

private:
    void appendRow(const Recipient &entry);
    Recipient rowAt(int row) const;
    void setRow(int row, const Recipient &entry);
    int selectedRow() const;

    QTableWidget *NetzwerkEmpfaengerListe = nullptr;
};
