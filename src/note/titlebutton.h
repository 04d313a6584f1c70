#pragma once

#include <QWidget>

// One of the three small square buttons of a note's title bar: a coloured face with a white
// symbol and a bevel that shows whether it is pressed or switched on.
class TitleButton final : public QWidget
{
    Q_OBJECT

public:
    enum class Glyph { Pin, Minimise, Restore, Close };

    TitleButton(const QColor &face, Glyph glyph, QWidget *parent = nullptr);

    Glyph glyph() const { return m_glyph; }
    void setGlyph(Glyph glyph);
    // Lowered bevel: the button is held down or its state is on.
    bool isLowered() const { return m_lowered; }
    void setLowered(bool lowered);
    // A button with a latched state keeps its bevel when released (the pin).
    void setLatching(bool latching) { m_latching = latching; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void drawGlyph(QPainter &painter, const QRect &box) const;

    QColor m_face;
    Glyph m_glyph;
    bool m_lowered = false;
    bool m_latching = false;
    bool m_pressed = false;
};
