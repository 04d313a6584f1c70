#pragma once

#include <QDialog>

class QLineEdit;

// Asks for one entry of the recipient address book: a name and an address. The caller sets
// the caption ("Neuer Netzwerkempfänger", "Eintrag bearbeiten") and takes the values on OK.
class TNetzwerkempfaengerEingabeDialog final : public QDialog
{
    Q_OBJECT

public:
    TNetzwerkempfaengerEingabeDialog(
        const QString &caption, const QString &name, const QString &address, QWidget *parent = nullptr);

    QString name() const;
    QString address() const;

private:
    QLineEdit *EdName = nullptr;
    QLineEdit *EdIPAdresse = nullptr;
};
