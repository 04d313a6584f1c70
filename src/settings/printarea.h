#pragma once

#include <QRect>
#include <QString>

#include <optional>

// The print margins in whole millimetres (section "Druckbereich") and the page rectangle they
// give on a printer.
struct PrintMargins
{
    int left = 20;
    int right = 20;
    int top = 20;
    int bottom = 20;
};

// The margins the print options dialog offers, in millimetres.
constexpr int MinMarginMm = 0;
constexpr int MaxMarginMm = 100;
// The smallest printable rectangle, in millimetres each way: less would put a line or two on
// each of hundreds of pages.
constexpr int MinPrintableMm = 10;

// What a printer tells about its page, in device pixels.
struct PrinterPage
{
    int dpiX = 0;
    int dpiY = 0;
    int paperWidth = 0; // the whole sheet
    int paperHeight = 0;
    QRect printable; // the printable area, relative to the sheet's top left corner
};

// The rectangle to print into, in the coordinates of the printable area (where a printer's
// painter starts). Each margin is measured from the sheet's edge (millimetres × resolution /
// 25.4, rounded) and the rectangle is kept inside the printable area, so margins of 0 print up
// to its edge. Nothing when the margins leave less than MinPrintableMm each way, or the
// printer reports no resolution.
std::optional<QRect> pageRectangle(const PrinterPage &page, const PrintMargins &margins);

// The message shown when pageRectangle() gives nothing.
QString noPrintableAreaMessage();
