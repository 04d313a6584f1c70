#pragma once

#include "settings/printarea.h"

#include <QDialog>

class QCheckBox;
class QSpinBox;

// The print options: the four margins in whole millimetres and whether the title is printed.
// It takes the values and gives them back; the caller saves.
class Tdruckbereich final : public QDialog
{
    Q_OBJECT

public:
    Tdruckbereich(const PrintMargins &margins, bool printTitle, QWidget *parent = nullptr);

    PrintMargins margins() const;
    bool printTitle() const;

private:
    QSpinBox *marginField(const char *name, int value);

    QSpinBox *EdLinks = nullptr;
    QSpinBox *edOben = nullptr;
    QSpinBox *edRechts = nullptr;
    QSpinBox *edUnten = nullptr;
    QCheckBox *cbTitelAusdrucken = nullptr;
};
