#pragma once

#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QTreeWidget>

#include <cstdlib>

namespace TestSupport {

// The pixels of a list cell, as drawn, whose brightness stands clearly apart from the cell's
// background (its most common colour): the text's, where it can be read. None where the text
// is drawn in a colour too close to the background, or not at all.
inline int readablePixels(QTreeWidget *list, QTreeWidgetItem *item, int column)
{
    QRect cell = list->visualItemRect(item);
    cell.setLeft(list->header()->sectionViewportPosition(column));
    cell.setWidth(list->columnWidth(column));
    const QImage image = list->viewport()->grab(cell).toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    int readable = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (std::abs(qGray(it.key()) - qGray(background)) > 96)
            readable += it.value();
    }
    return readable;
}

} // namespace TestSupport
