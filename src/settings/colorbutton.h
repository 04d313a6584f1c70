#pragma once

#include "store/noterecord.h"

#include <QToolButton>

// A button that shows a colour and lets the user choose another: a drop-down palette and
// "&Weitere..." for the full colour dialog. It holds the stored colour value itself, so that a
// system colour stays what it was until the user picks another.
class ColorButton final : public QToolButton
{
    Q_OBJECT

public:
    explicit ColorButton(QWidget *parent = nullptr);

    ColorRef color() const { return m_color; }
    void setColor(ColorRef color);

Q_SIGNALS:
    // The user chose a colour.
    void colorChanged(ColorRef color);

private:
    void choose(ColorRef color);
    void chooseInDialog();
    void updateSwatch();

    ColorRef m_color = 0;
};
