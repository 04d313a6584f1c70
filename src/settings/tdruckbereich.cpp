/*
 * Builds the print options dialog: four spin boxes for the margins, two per row inside a group
 * box, a check box for printing the title, and save and cancel buttons that accept or reject. The
 * constructor fills the widgets from the values passed in. After exec() returns, margins() and
 * printTitle() read the widgets' current state back; nothing is stored here.
 */
#include "settings/tdruckbereich.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QLabel *label(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// One margin in the grid: caption, field and unit, from column on.
void addMargin(QGridLayout *grid, int row, int column, const char *captionName, const QString &caption,
    QSpinBox *field, const char *unitName)
{
    // The grid was created on the group box, so its parent widget is the group and the labels
    // become the group's children.
    QWidget *group = grid->parentWidget();
    grid->addWidget(label(captionName, caption, group), row, column);
    // The field was created on the dialog; adding it to the grid moves it into the group.
    grid->addWidget(field, row, column + 1);
    grid->addWidget(label(unitName, QStringLiteral("mm"), group), row, column + 2);
}

} // namespace

Tdruckbereich::Tdruckbereich(const PrintMargins &margins, bool printTitle, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("druckbereich"));
    setWindowTitle(QStringLiteral("Druckoptionen"));

    auto *group = new QGroupBox(QStringLiteral("Druckränder"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    EdLinks = marginField("EdLinks", margins.left);
    edOben = marginField("edOben", margins.top);
    edRechts = marginField("edRechts", margins.right);
    edUnten = marginField("edUnten", margins.bottom);
    auto *grid = new QGridLayout(group);
    // Each row holds two margins, in columns 0–2 and 3–5: left and top above, right and bottom
    // below.
    addMargin(grid, 0, 0, "LbLinks", QStringLiteral("Links:"), EdLinks, "Lbmm1");
    addMargin(grid, 0, 3, "LbOben", QStringLiteral("oben:"), edOben, "Lbmm3");
    addMargin(grid, 1, 0, "LbRechts", QStringLiteral("rechts:"), edRechts, "Lbmm2");
    addMargin(grid, 1, 3, "LbUnten", QStringLiteral("unten:"), edUnten, "Lbmm4");

    cbTitelAusdrucken = new QCheckBox(QStringLiteral("Titel ausdrucken"), this);
    cbTitelAusdrucken->setObjectName(QStringLiteral("cbTitelAusdrucken"));
    cbTitelAusdrucken->setChecked(printTitle);

    auto *save = new QPushButton(QStringLiteral("&speichern"), this);
    save->setObjectName(QStringLiteral("BtSpeichern"));
    save->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&abbrechen"), this);
    cancel->setObjectName(QStringLiteral("BtAbbrechen"));
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(cbTitelAusdrucken);
    layout->addLayout(buttons);
    // SetFixedSize keeps the dialog at its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QSpinBox *Tdruckbereich::marginField(const char *name, int value)
{
    auto *field = new QSpinBox(this);
    field->setObjectName(QLatin1String(name));
    // A value passed in outside 0 … 100 is clamped into that range by the spin box, so an accepted
    // dialog never gives back a margin beyond it.
    field->setRange(MinMarginMm, MaxMarginMm);
    field->setValue(value);
    return field;
}

PrintMargins Tdruckbereich::margins() const
{
    // The braces follow the struct's field order (left, right, top, bottom), not the order of the
    // grid; swapping two of them would silently swap margins.
    return { EdLinks->value(), edRechts->value(), edOben->value(), edUnten->value() };
}

bool Tdruckbereich::printTitle() const
{
    return cbTitelAusdrucken->isChecked();
}
