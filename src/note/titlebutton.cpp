/*
 * Draws a 15-pixel title-bar button: the face is darker when lowered, its one-pixel bevel is
 * reversed, and the white glyph shifts by a pixel. A left press lowers it and the release raises
 * it, except on a latching button, whose bevel only setLowered changes. clicked fires for a
 * release inside the button after a press on it.
 */
#include "titlebutton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

TitleButton::TitleButton(const QColor &face, Glyph glyph, QWidget *parent)
    : QWidget(parent)
    , m_face(face)
    , m_glyph(glyph)
{
    setFixedSize(15, 15);
    // Uses its own arrow cursor instead of inheriting its parent's.
    setCursor(Qt::ArrowCursor);
}

void TitleButton::setGlyph(Glyph glyph)
{
    m_glyph = glyph;
    update();
}

void TitleButton::setLowered(bool lowered)
{
    m_lowered = lowered;
    update();
}

void TitleButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    if (!m_latching)
        setLowered(true);
}

void TitleButton::mouseReleaseEvent(QMouseEvent *event)
{
    // A release with another button, or one without a press that began here, is ignored.
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    if (!m_latching)
        setLowered(false);
    // Dragging off the button before releasing cancels the click; the bevel has already been
    // restored above.
    if (rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void TitleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, m_lowered ? m_face.darker(125) : m_face);
    // One-pixel bevel: light top-left and dark bottom-right when raised, the other way round
    // when lowered.
    const QColor light = m_face.lighter(160);
    const QColor dark = m_face.darker(170);
    painter.setPen(m_lowered ? dark : light);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(m_lowered ? light : dark);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    // When lowered, the glyph's 9-by-9 box moves from 3,3 to 4,4.
    const int shift = m_lowered ? 1 : 0;
    drawGlyph(painter, QRect(3 + shift, 3 + shift, 9, 9));
}

void TitleButton::drawGlyph(QPainter &painter, const QRect &box) const
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const int x = box.x(), y = box.y();
    switch (m_glyph) {
    case Glyph::Close: {
        QPen pen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(pen);
        // Offsets of 0.5 put the round-capped cross on pixel centres, from corner to corner of the
        // box.
        painter.drawLine(QPointF(x + 0.5, y + 0.5), QPointF(x + 8.5, y + 8.5));
        painter.drawLine(QPointF(x + 8.5, y + 0.5), QPointF(x + 0.5, y + 8.5));
        break;
    }
    case Glyph::Minimise:
        painter.drawRect(x + 1, y + 7, 7, 2);
        break;
    case Glyph::Restore:
        // Two overlapping window outlines, each with a thick top edge.
        painter.drawRect(x + 3, y, 6, 2);
        painter.drawRect(x + 8, y + 2, 1, 3);
        painter.drawRect(x, y + 3, 6, 2);
        painter.drawRect(x, y + 5, 1, 4);
        painter.drawRect(x + 5, y + 5, 1, 4);
        painter.drawRect(x, y + 8, 6, 1);
        break;
    case Glyph::Pin: {
        painter.setRenderHint(QPainter::Antialiasing);
        // Three rectangles form the head; below it, a 1.2-pixel stem runs from y+6 to y+9.
        QPainterPath head;
        head.addRect(QRectF(x + 2.5, y, 4, 1.5));
        head.addRect(QRectF(x + 3, y + 1.5, 3, 3));
        head.addRect(QRectF(x + 1, y + 4.5, 7, 1.5));
        painter.drawPath(head);
        painter.setPen(QPen(Qt::white, 1.2));
        painter.drawLine(QPointF(x + 4.5, y + 6), QPointF(x + 4.5, y + 9));
        break;
    }
    }
}
