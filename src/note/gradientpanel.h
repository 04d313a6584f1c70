#pragma once

#include "store/noterecord.h"

#include <QColor>
#include <QImage>
#include <QWidget>

// The title-bar background of a note: a two-colour gradient in one of ten shapes, drawn into a
// cached image so that a repaint only blits.
class GradientPanel final : public QWidget
{
    Q_OBJECT

public:
    explicit GradientPanel(QWidget *parent = nullptr);

    GradientStyle style() const { return m_style; }
    void setStyle(GradientStyle style);
    GradientDirection direction() const { return m_direction; }
    void setDirection(GradientDirection direction);
    QColor startColor() const { return m_start; }
    void setStartColor(const QColor &color);
    QColor endColor() const { return m_end; }
    void setEndColor(const QColor &color);

    // Where a pixel lies between the start colour (0) and the end colour (1) for a style, in an
    // area of w × h pixels. Public so that the shapes can be checked without a screen.
    static qreal position(GradientStyle style, qreal x, qreal y, qreal w, qreal h);
    static QImage render(GradientStyle style, GradientDirection direction, const QColor &start,
        const QColor &end, const QSize &size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void invalidate();

    GradientStyle m_style = GradientStyle::DiagonalRising;
    GradientDirection m_direction = GradientDirection::UpLeft;
    QColor m_start = Qt::yellow;
    QColor m_end = Qt::red;
    QImage m_cache;
};
