#pragma once

#include "store/noterecord.h"

#include <QDialog>

class ColorButton;
class GradientPanel;
class QComboBox;
class QLabel;
class QLineEdit;

// The title dialog of a note: the title text, its colour, the two background colours and the
// kind of colour transition, with a live preview of the title bar. It takes the note's title
// look and gives back the edited one; the note window applies and stores it.
class TTitelOptionen final : public QDialog
{
    Q_OBJECT

public:
    explicit TTitelOptionen(const StoredProperties &look, QWidget *parent = nullptr);

    // The note's look with the dialog's choices (what OK applies).
    StoredProperties look() const;

    static constexpr int HelpContext = 1010;

    QLineEdit *EdTitel = nullptr;
    ColorButton *JvColorButton1 = nullptr;
    ColorButton *JvColorButton2 = nullptr;
    QLabel *LbHintergrundFarbe2 = nullptr;
    ColorButton *JvColorButton3 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    GradientPanel *GrTitelVorschau = nullptr;
    QLabel *lbTitelVorschau = nullptr;

Q_SIGNALS:
    void helpRequested(int context);

private:
    void ComboBox1Change();
    void updatePreview();

    StoredProperties m_look;
};
