/*
 * Builds the update question dialog in code: a question icon, the message, the auto-check box and
 * three buttons, laid out at a fixed size. The packaged flag decides text and buttons. A packaged
 * install hides Ja, labels the close button "schließen" and makes it the default; otherwise Ja is
 * the default. Ja accepts, the close button rejects, and "Was ist neu?" only emits
 * whatsNewRequested, leaving the dialog open.
 */
#include "update/tupdatefrage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Sets the object name and hands the widget back, so creating and naming fit in one expression;
// findChild can then look the widget up by that name.
template<typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

QString TUpdateFrage::questionText()
{
    return QStringLiteral(
        "Eine neue Version von Merkflitzer ist verfügbar. Soll die Download-Seite der neuen "
        "Version im Browser geöffnet werden?");
}

QString TUpdateFrage::packagedText()
{
    return QStringLiteral("Eine neue Version von Merkflitzer ist verfügbar. Merkflitzer wurde über die "
                          "Paketverwaltung Ihres Systems installiert; die neue Version erhalten Sie dort, "
                          "sobald Ihre Distribution sie anbietet.");
}

TUpdateFrage::TUpdateFrage(bool packaged, bool autoUpdate, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TUpdateFrage"));
    setWindowTitle(QStringLiteral("Merkflitzer - Update"));
    // The dialog appears without taking focus from the active window, although it stays on top.
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto *icon = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);

    LbInfotext = named(new QLabel(packaged ? packagedText() : questionText(), this), "LbInfotext");
    // Plain text: the message is shown literally and never read as rich text.
    LbInfotext->setTextFormat(Qt::PlainText);
    LbInfotext->setWordWrap(true);
    LbInfotext->setMinimumWidth(320);
    CbAutomatischesUpdate
        = named(new QCheckBox(QStringLiteral("Beim Starten automatisch auf Updates prüfen"), this),
            "CbAutomatischesUpdate");
    CbAutomatischesUpdate->setChecked(autoUpdate);

    btJa = named(new QPushButton(QStringLiteral("Ja"), this), "btJa");
    btWasIstNeu = named(new QPushButton(QStringLiteral("Was ist neu?"), this), "btWasIstNeu");
    btNein = named(
        new QPushButton(packaged ? QStringLiteral("schließen") : QStringLiteral("nein"), this), "btNein");
    btJa->setDefault(!packaged);
    btJa->setVisible(!packaged);
    btNein->setDefault(packaged);
    connect(btJa, &QPushButton::clicked, this, &QDialog::accept);
    connect(btNein, &QPushButton::clicked, this, &QDialog::reject);
    connect(btWasIstNeu, &QPushButton::clicked, this, &TUpdateFrage::whatsNewRequested);

    auto *text = new QVBoxLayout;
    text->addWidget(LbInfotext);
    text->addSpacing(8);
    text->addWidget(CbAutomatischesUpdate);
    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addLayout(text, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btJa);
    buttons->addWidget(btWasIstNeu);
    buttons->addWidget(btNein);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // SetFixedSize sizes the dialog to its layout and keeps it from being resized, so the size
    // also follows a hidden Ja button.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool TUpdateFrage::automatischesUpdate() const
{
    // Reads the box live, so it is valid only while the dialog exists; UpdateCheck reads it in its
    // finished handler.
    return CbAutomatischesUpdate->isChecked();
}
