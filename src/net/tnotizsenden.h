#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QPushButton;

// Asks whom to send a note to: a computer name, an IP address or a name of the address book.
// It takes the names of the book and gives back the text as typed. The button for the address
// book asks the caller (editBookWanted), who edits and stores the book and hands the names
// back with setNames().
class TNotizSenden final : public QDialog
{
    Q_OBJECT

public:
    // bookButtonEnabled: the address book had at least one entry when the dialog opened.
    TNotizSenden(const QStringList &names, bool bookButtonEnabled, QWidget *parent = nullptr);

    QString enteredText() const;
    void setNames(const QStringList &names);

    static constexpr int HelpTopic = 1005;

Q_SIGNALS:
    void editBookWanted();
    void helpWanted(int topic);

private:
    QComboBox *EdEmpfaenger = nullptr;
};
