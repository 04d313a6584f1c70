/*
 * Builds the window for a due quick reminder from a TQuickAlarm: the title as a bold headline at
 * 1.8 times the normal font size, the details in a read-only text box that takes the spare height,
 * and a centred O.K. button that accepts the dialog.
 */
#include "alarms/tquickerinnerungsanzeige.h"

#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TQuickErinnerungsAnzeige::TQuickErinnerungsAnzeige(const TQuickAlarm &reminder, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("QuickErinnerungsAnzeige"));
    setWindowTitle(QStringLiteral("Quick-Erinnerung"));
    auto *layout = new QVBoxLayout(this);

    lbErinnerungTitel = new QLabel(reminder.title, this);
    lbErinnerungTitel->setObjectName(QStringLiteral("lbErinnerungTitel"));
    // The title is the user's text, so it is never read as rich text.
    lbErinnerungTitel->setTextFormat(Qt::PlainText);
    lbErinnerungTitel->setAlignment(Qt::AlignCenter);
    lbErinnerungTitel->setWordWrap(true);
    QFont headline = lbErinnerungTitel->font();
    headline.setPointSizeF(headline.pointSizeF() * 1.8);
    headline.setBold(true);
    lbErinnerungTitel->setFont(headline);
    layout->addWidget(lbErinnerungTitel);

    MeDetails = new QPlainTextEdit(this);
    MeDetails->setObjectName(QStringLiteral("MeDetails"));
    MeDetails->setPlainText(reminder.details);
    MeDetails->setReadOnly(true);
    layout->addWidget(MeDetails, 1);

    auto *ok = new QPushButton(QStringLiteral("&O.K."), this);
    ok->setObjectName(QStringLiteral("BtOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);

    // The size is at least 428×164, and larger when a long wrapped title makes the size hint ask
    // for more.
    setFixedSize(sizeHint().expandedTo(QSize(428, 164)));
}
