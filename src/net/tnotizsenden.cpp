#include "net/tnotizsenden.h"

#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

TNotizSenden::TNotizSenden(const QStringList &names, bool bookButtonEnabled, QWidget *parent)
    : QDialog(parent,
        Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TNotizSenden"));
    setWindowTitle(QStringLiteral("Notiz senden"));

    auto *label
        = new QLabel(QStringLiteral("Empfänger (Rechnername, IP-Adresse oder gespeicherter Name):"), this);
    label->setObjectName(QStringLiteral("LbEmpfaenger"));
    EdEmpfaenger = new QComboBox(this);
    EdEmpfaenger->setObjectName(QStringLiteral("EdEmpfaenger"));
    EdEmpfaenger->setEditable(true);
    // Enter sends; the combo box must not take the text as a new item of its own.
    EdEmpfaenger->setInsertPolicy(QComboBox::NoInsert);
    // Completed in place, so that Enter after a saved name sends at once (a completion popup
    // would take that Enter for itself); the whole book is in the drop-down list.
    EdEmpfaenger->completer()->setCompletionMode(QCompleter::InlineCompletion);
    // Case-sensitive, so that leaving the field never replaces the typed text by a name spelt
    // differently: the text as typed is what the messages show.
    EdEmpfaenger->completer()->setCaseSensitivity(Qt::CaseSensitive);
    setNames(names);
    label->setBuddy(EdEmpfaenger);

    auto *send = new QPushButton(QStringLiteral("Notiz &senden"), this);
    send->setObjectName(QStringLiteral("BtNotizSenden"));
    send->setDefault(true);
    auto *book = new QPushButton(QStringLiteral("gespeicherte Empfängeradressen..."), this);
    book->setObjectName(QStringLiteral("BtEmpfaengerBearbeiten"));
    book->setEnabled(bookButtonEnabled);
    auto *cancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("Button1"));
    auto *help = new QToolButton(this);
    help->setObjectName(QStringLiteral("SbHilfe"));
    help->setIcon(QIcon::fromTheme(QStringLiteral("help-contents")));
    help->setToolTip(QStringLiteral("Hilfe"));
    help->setAutoRaise(true);
    connect(send, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(book, &QPushButton::clicked, this, &TNotizSenden::editBookWanted);
    connect(help, &QToolButton::clicked, this, [this] { Q_EMIT helpWanted(HelpTopic); });
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
        [this] { Q_EMIT helpWanted(HelpTopic); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addWidget(book);
    buttons->addStretch();
    buttons->addWidget(send);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(EdEmpfaenger);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    EdEmpfaenger->setFocus();
}

QString TNotizSenden::enteredText() const
{
    return EdEmpfaenger->currentText();
}

void TNotizSenden::setNames(const QStringList &names)
{
    const QString typed = EdEmpfaenger->currentText();
    EdEmpfaenger->clear();
    EdEmpfaenger->addItems(names);
    EdEmpfaenger->setEditText(typed);
}
