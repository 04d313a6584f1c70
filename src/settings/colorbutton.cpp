/*
 * Builds a tool button whose drop-down menu offers sixteen palette swatches and an entry for the
 * colour dialog. Every user choice goes through choose, which stores the value, repaints the icon
 * and emits colorChanged. setColor only stores and repaints, so a colour set from code raises no
 * signal.
 */
#include "settings/colorbutton.h"

#include "store/valueforms.h"

#include <QColorDialog>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace {

// Fills a pixmap of the given size with the colour and frames it in dark grey; the -1 adjustment
// keeps the frame's right and bottom edges inside the pixmap.
QIcon swatch(const QColor &color, const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

// The sixteen colours of the palette, as stored colour values (blue in the high byte).
const ColorRef Palette[] = { 0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF };

} // namespace

ColorButton::ColorButton(QWidget *parent)
    : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
    setIconSize(QSize(36, 14));
    auto *menu = new QMenu(this);
    for (const ColorRef color : Palette) {
        QAction *action = menu->addAction(swatch(colorRefToQColor(color), QSize(16, 16)), QString());
        connect(action, &QAction::triggered, this, [this, color] { choose(color); });
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("&Weitere...")), &QAction::triggered, this, &ColorButton::chooseInDialog);
    setMenu(menu);
    updateSwatch();
}

void ColorButton::setColor(ColorRef color)
{
    m_color = color;
    updateSwatch();
}

void ColorButton::choose(ColorRef color)
{
    setColor(color);
    Q_EMIT colorChanged(color);
}

void ColorButton::chooseInDialog()
{
    // A cancelled dialog returns an invalid colour, which leaves the stored value unchanged and
    // emits nothing.
    const QColor chosen = QColorDialog::getColor(colorRefToQColor(m_color), this);
    if (chosen.isValid())
        choose(colorRefFromQColor(chosen));
}

void ColorButton::updateSwatch()
{
    setIcon(swatch(colorRefToQColor(m_color), iconSize()));
}
