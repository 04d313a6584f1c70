/*
 * Converts millimetre margins into a printer's device pixels and fits the resulting rectangle into
 * the printable area, giving up when too little room is left.
 */
#include "settings/printarea.h"

#include <QtMath>

namespace {

int pixels(int dpi, int millimetres)
{
    // Millimetres to dots through inches: at 600 dpi, 20 mm gives 600 × 0.787… = 472.4, rounded to
    // 472.
    return qRound(dpi * (millimetres / 25.4));
}

} // namespace

std::optional<QRect> pageRectangle(const PrinterPage &page, const PrintMargins &margins)
{
    if (page.dpiX <= 0 || page.dpiY <= 0 || page.printable.isEmpty())
        return std::nullopt;
    const QPoint offset = page.printable.topLeft();
    // Subtracting the printable offset turns sheet coordinates into painter coordinates. A4 at 600
    // dpi (4960 × 7016, printable 4760 × 6816 at 100,100) with 20 mm margins: left = 472 − 100 =
    // 372, right = min(4760, 4960 − 472 − 100) = 4388, a width of 4016.
    const int left = qMax(0, pixels(page.dpiX, margins.left) - offset.x());
    const int top = qMax(0, pixels(page.dpiY, margins.top) - offset.y());
    const int right = qMin(page.printable.width(), page.paperWidth - pixels(page.dpiX, margins.right) - offset.x());
    const int bottom
        = qMin(page.printable.height(), page.paperHeight - pixels(page.dpiY, margins.bottom) - offset.y());
    // At 600 dpi the minimum is pixels(600, 10) = 236 device pixels each way.
    if (right - left < pixels(page.dpiX, MinPrintableMm) || bottom - top < pixels(page.dpiY, MinPrintableMm))
        return std::nullopt;
    return QRect(left, top, right - left, bottom - top);
}

QString noPrintableAreaMessage()
{
    return QStringLiteral("Die Notiz kann nicht gedruckt werden: Die Druckränder lassen auf dem Papier keinen "
                          "Platz für den Text.\n\nBitte verkleinern Sie die Ränder unter "
                          "Grundeinstellungen > Druckoptionen.");
}
