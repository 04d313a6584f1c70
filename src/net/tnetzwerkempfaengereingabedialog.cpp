#include "net/tnetzwerkempfaengereingabedialog.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Builds a fixed-size dialog with two line edits prefilled with the given name and address, plus
// OK and Cancel; the caller reads name() and address() after exec() returned Accepted.
TNetzwerkempfaengerEingabeDialog::TNetzwerkempfaengerEingabeDialog(
    const QString &caption, const QString &name, const QString &address, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TNetzwerkempfaengerEingabeDialog"));
    setWindowTitle(caption);

    EdName = new QLineEdit(name, this);
    EdName->setObjectName(QStringLiteral("EdName"));
    EdIPAdresse = new QLineEdit(address, this);
    EdIPAdresse->setObjectName(QStringLiteral("EdIPAdresse"));

    auto *ok = new QPushButton(QStringLiteral("&O.K."), this);
    ok->setObjectName(QStringLiteral("BtOK"));
    // As the default button, OK takes Enter pressed in either line edit.
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("BtAbbrechen"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Name:"), this));
    layout->addWidget(EdName);
    layout->addWidget(new QLabel(QStringLiteral("IP-Adresse / Rechnername:"), this));
    layout->addWidget(EdIPAdresse);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // With a fixed size the dialog takes its layout's size hint, so the minimum width set on
    // EdName below decides the dialog's width.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Wide enough for a host name, and for the window manager to show the whole caption (it
    // draws it in bold, beside its buttons).
    QFont captionFont = font();
    captionFont.setBold(true);
    // For example, a bold caption 200 pixels wide and a font 16 pixels high give 200 + 8 × 16 =
    // 328; with an average character width of 7 the lower bound is 210, so 328 wins.
    const int captionWidth
        = QFontMetrics(captionFont).horizontalAdvance(caption) + 8 * fontMetrics().height();
    EdName->setMinimumWidth(qMax(captionWidth, 30 * fontMetrics().averageCharWidth()));
    EdName->setFocus();
}

QString TNetzwerkempfaengerEingabeDialog::name() const
{
    return EdName->text();
}

QString TNetzwerkempfaengerEingabeDialog::address() const
{
    return EdIPAdresse->text();
}
