/*
 * Paints tool-bar icons without image files: each standard icon name maps to a lambda that draws
 * with a QPainter on a 32-pixel transparent pixmap, and builtInIcon() wraps the result in a QIcon.
 * Every drawing starts with a 2-pixel Ink pen and the painter's default empty brush; helpers such
 * as page() change the brush, and that brush stays for whatever the same drawing paints next. A
 * name without a drawing gets a plain page.
 */
#include "note/builtinicons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

// Drawn on a 32 × 32 canvas, scaled down for the 16- and 22-pixel tool bars.
constexpr int Canvas = 32;
// Ink is the outline colour of the default pen; Paper fills the page shapes.
const QColor Ink(0x3c, 0x3c, 0x3c);
const QColor Paper(0xfa, 0xfa, 0xfa);

void page(QPainter &p, const QRectF &r)
{
    // The brush stays set to Paper afterwards, so later closed shapes of the same drawing are
    // filled with it unless they set a brush of their own.
    p.setBrush(Paper);
    p.drawRect(r);
}

void lines(QPainter &p, Qt::Alignment align)
{
    const int lengths[] = { 24, 16, 24, 12 };
    for (int i = 0; i < 4; ++i) {
        const int w = lengths[i];
        // Four lines at y = 7, 13, 19 and 25 inside a 4-pixel margin: a 16-pixel line starts at x
        // = 4 on the left, at (32 − 16) / 2 = 8 centred and at 28 − 16 = 12 on the right.
        const int x = align == Qt::AlignLeft ? 4 : align == Qt::AlignRight ? 28 - w : (Canvas - w) / 2;
        p.drawLine(x, 7 + i * 6, x + w, 7 + i * 6);
    }
}

void letter(QPainter &p, QChar c, const QRectF &r)
{
    QFont font = p.font();
    // The glyph's pixel size is taken from the rectangle's height, so the letter is sized to its
    // box whatever the default font size.
    font.setPixelSize(int(r.height()));
    font.setBold(true);
    p.setFont(font);
    p.drawText(r, Qt::AlignCenter, QString(c));
}

using Drawing = std::function<void(QPainter &)>;

const QHash<QString, Drawing> &drawings()
{
    // A function-local static, so the table is built once on first use and shared by all later
    // calls.
    static const QHash<QString, Drawing> table {
        { QStringLiteral("document-new"),
            [](QPainter &p) {
                page(p, QRectF(7, 3, 18, 26));
                p.drawLine(16, 10, 16, 22);
                p.drawLine(10, 16, 22, 16);
            } },
        { QStringLiteral("document-edit"),
            [](QPainter &p) {
                p.setPen(QPen(Ink, 4, Qt::SolidLine, Qt::FlatCap));
                p.drawLine(9, 23, 25, 7);
                p.setPen(QPen(Ink, 2));
                p.drawLine(5, 27, 8, 24);
            } },
        { QStringLiteral("document-save"),
            [](QPainter &p) {
                page(p, QRectF(4, 4, 24, 24));
                p.drawRect(QRectF(9, 4, 14, 8));
                p.drawRect(QRectF(8, 17, 16, 11));
            } },
        { QStringLiteral("edit-copy"),
            [](QPainter &p) {
                page(p, QRectF(4, 4, 16, 20));
                // The second page is drawn after the first and, being filled with Paper, covers
                // the part of the first that it overlaps.
                page(p, QRectF(12, 9, 16, 20));
            } },
        { QStringLiteral("edit-cut"),
            [](QPainter &p) {
                p.drawLine(9, 4, 21, 20);
                p.drawLine(23, 4, 11, 20);
                p.drawEllipse(QRectF(5, 20, 8, 8));
                p.drawEllipse(QRectF(19, 20, 8, 8));
            } },
        { QStringLiteral("edit-paste"),
            [](QPainter &p) {
                page(p, QRectF(6, 6, 20, 23));
                p.setBrush(Ink);
                p.drawRect(QRectF(11, 3, 10, 6));
            } },
        { QStringLiteral("edit-undo"),
            [](QPainter &p) {
                QPainterPath arc;
                arc.moveTo(8, 14);
                arc.cubicTo(14, 6, 28, 8, 26, 24);
                p.drawPath(arc);
                p.drawLine(8, 14, 8, 6);
                p.drawLine(8, 14, 16, 14);
            } },
        { QStringLiteral("color-select"),
            [](QPainter &p) {
                const QColor colours[] = { Qt::red, QColor(0xf0, 0xc0, 0), QColor(0, 0xa0, 0), Qt::blue };
                for (int i = 0; i < 4; ++i) {
                    p.setBrush(colours[i]);
                    // Angles are in sixteenths of a degree: quarter i starts at i × 90° and spans
                    // 90°, giving four coloured quarters of one circle.
                    p.drawPie(QRectF(4, 4, 24, 24), i * 90 * 16, 90 * 16);
                }
            } },
        { QStringLiteral("font-select"), [](QPainter &p) { letter(p, QLatin1Char('A'), QRectF(2, 2, 28, 28)); } },
        { QStringLiteral("format-text-rich"),
            [](QPainter &p) {
                letter(p, QLatin1Char('T'), QRectF(4, 1, 24, 24));
                p.setPen(QPen(Qt::red, 3));
                p.drawLine(6, 28, 26, 28);
            } },
        { QStringLiteral("insert-text"), [](QPainter &p) { letter(p, QLatin1Char('T'), QRectF(2, 2, 28, 28)); } },
        { QStringLiteral("format-justify-left"), [](QPainter &p) { lines(p, Qt::AlignLeft); } },
        { QStringLiteral("format-justify-center"), [](QPainter &p) { lines(p, Qt::AlignHCenter); } },
        { QStringLiteral("format-justify-right"), [](QPainter &p) { lines(p, Qt::AlignRight); } },
        { QStringLiteral("view-list-bullet"),
            [](QPainter &p) {
                for (int i = 0; i < 3; ++i) {
                    p.setBrush(Ink);
                    p.drawEllipse(QRectF(4, 6 + i * 9, 4, 4));
                    p.drawLine(12, 8 + i * 9, 28, 8 + i * 9);
                }
            } },
        { QStringLiteral("insert-image"),
            [](QPainter &p) {
                page(p, QRectF(3, 6, 26, 20));
                p.setBrush(Ink);
                p.drawPolygon(QPolygonF({ QPointF(6, 24), QPointF(14, 13), QPointF(20, 20), QPointF(23, 16),
                    QPointF(27, 24) }));
                p.drawEllipse(QRectF(20, 8, 5, 5));
            } },
        { QStringLiteral("mail-send"),
            [](QPainter &p) {
                page(p, QRectF(3, 8, 26, 17));
                p.drawPolyline(QPolygonF({ QPointF(3, 8), QPointF(16, 18), QPointF(29, 8) }));
            } },
    };
    return table;
}

} // namespace

QIcon builtInIcon(const QString &name)
{
    QPixmap pixmap(Canvas, Canvas);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Ink, 2));
        const auto found = drawings().constFind(name);
        // Unknown names fall back to a blank page rather than an empty icon.
        if (found != drawings().cend())
            (*found)(painter);
        else
            page(painter, QRectF(6, 6, 20, 20));
    }
    return QIcon(pixmap);
}
