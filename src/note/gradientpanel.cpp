#include "gradientpanel.h"

#include <QCache>
#include <QPainter>
#include <QtMath>

namespace {

// Notes of the same look share their title-bar picture.
struct GradientKey
{
    GradientStyle style;
    GradientDirection direction;
    QRgb start, end;
    QSize size;
    bool operator==(const GradientKey &o) const
    {
        return style == o.style && direction == o.direction && start == o.start && end == o.end
            && size == o.size;
    }
};

size_t qHash(const GradientKey &key, size_t seed = 0)
{
    return qHashMulti(
        seed, int(key.style), int(key.direction), key.start, key.end, key.size.width(), key.size.height());
}

QImage sharedGradient(GradientStyle style, GradientDirection direction, const QColor &start,
    const QColor &end, const QSize &size)
{
    // Bounded, so that resizing a note through many widths does not pile up pictures.
    static QCache<GradientKey, QImage> cache(4 << 20);
    const GradientKey key { style, direction, start.rgb(), end.rgb(), size };
    if (const QImage *image = cache.object(key))
        return *image;
    const QImage image = GradientPanel::render(style, direction, start, end, size);
    cache.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
    return image;
}

} // namespace

// Each shape is one function from a pixel to its place on the way from the start colour to the
// end colour. The gradient is drawn smooth: at today's colour depths the six-pixel colour
// steps of a 256-colour display would only show as stripes.

GradientPanel::GradientPanel(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GradientPanel::setStyle(GradientStyle style)
{
    m_style = style;
    invalidate();
}

void GradientPanel::setDirection(GradientDirection direction)
{
    m_direction = direction;
    invalidate();
}

void GradientPanel::setStartColor(const QColor &color)
{
    m_start = color;
    invalidate();
}

void GradientPanel::setEndColor(const QColor &color)
{
    m_end = color;
    invalidate();
}

void GradientPanel::invalidate()
{
    m_cache = QImage();
    update();
}

qreal GradientPanel::position(GradientStyle style, qreal x, qreal y, qreal w, qreal h)
{
    const qreal u = w > 1 ? x / (w - 1) : 0; // 0 … 1 from left to right
    const qreal v = h > 1 ? y / (h - 1) : 0; // 0 … 1 from top to bottom
    const auto corner = [](qreal du, qreal dv) { return qMin(1.0, qSqrt(du * du + dv * dv) / M_SQRT2); };
    switch (style) {
    case GradientStyle::CornerTopLeft:
        return corner(u, v);
    case GradientStyle::CornerTopRight:
        return corner(1 - u, v);
    case GradientStyle::CornerBottomRight:
        return corner(1 - u, 1 - v);
    case GradientStyle::CornerBottomLeft:
        return corner(u, 1 - v);
    case GradientStyle::DiagonalRising:
        return (u + (1 - v)) / 2;
    case GradientStyle::DiagonalFalling:
        return (u + v) / 2;
    case GradientStyle::Ellipse:
        return qMin(1.0, qSqrt((2 * u - 1) * (2 * u - 1) + (2 * v - 1) * (2 * v - 1)) / M_SQRT2);
    case GradientStyle::Horizontal:
        return u;
    case GradientStyle::Pyramid:
        return qMax(qAbs(2 * u - 1), qAbs(2 * v - 1));
    case GradientStyle::Vertical:
        return v;
    }
    return 0;
}

QImage GradientPanel::render(GradientStyle style, GradientDirection direction, const QColor &start,
    const QColor &end, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    if (size.isEmpty())
        return image;
    // The shapes run from the start colour at their origin; "down right" turns them round.
    const QColor from = direction == GradientDirection::UpLeft ? start : end;
    const QColor to = direction == GradientDirection::UpLeft ? end : start;
    const auto mix = [](int a, int b, qreal t) { return qRound(a + (b - a) * t); };
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const qreal t = position(style, x, y, size.width(), size.height());
            line[x] = qRgb(mix(from.red(), to.red(), t), mix(from.green(), to.green(), t),
                mix(from.blue(), to.blue(), t));
        }
    }
    return image;
}

void GradientPanel::paintEvent(QPaintEvent *)
{
    if (m_cache.size() != size())
        m_cache = sharedGradient(m_style, m_direction, m_start, m_end, size());
    QPainter painter(this);
    painter.drawImage(0, 0, m_cache);
}
