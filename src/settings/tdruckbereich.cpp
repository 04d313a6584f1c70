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
    grid->addWidget(label("LbLinks", QStringLiteral("Links:"), group), 0, 0);
    grid->addWidget(EdLinks, 0, 1);
    grid->addWidget(label("Lbmm1", QStringLiteral("mm"), group), 0, 2);
    grid->addWidget(label("LbOben", QStringLiteral("oben:"), group), 0, 3);
    grid->addWidget(edOben, 0, 4);
    grid->addWidget(label("Lbmm3", QStringLiteral("mm"), group), 0, 5);
    grid->addWidget(label("LbRechts", QStringLiteral("rechts:"), group), 1, 0);
    grid->addWidget(edRechts, 1, 1);
    grid->addWidget(label("Lbmm2", QStringLiteral("mm"), group), 1, 2);
    grid->addWidget(label("LbUnten", QStringLiteral("unten:"), group), 1, 3);
    grid->addWidget(edUnten, 1, 4);
    grid->addWidget(label("Lbmm4", QStringLiteral("mm"), group), 1, 5);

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
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QSpinBox *Tdruckbereich::marginField(const char *name, int value)
{
    auto *field = new QSpinBox(this);
    field->setObjectName(QLatin1String(name));
    field->setRange(MinMarginMm, MaxMarginMm);
    field->setValue(value);
    return field;
}

PrintMargins Tdruckbereich::margins() const
{
    return { EdLinks->value(), edRechts->value(), edOben->value(), edUnten->value() };
}

bool Tdruckbereich::printTitle() const
{
    return cbTitelAusdrucken->isChecked();
}
