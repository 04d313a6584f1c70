/*
 * Decodes picture data gathered by the reader into a QImage for display and a shown size in twips.
 * decodePicture picks a path by kind: PNG and JPEG go through QImageReader at their display size
 * and keep their original bytes; DIBs become BMP files by prefixing a file header; Windows and
 * enhanced metafiles are scanned record by record for the first embedded DIB; bare
 * device-dependent bitmaps are copied line by line. Each path checks sizes against Limits before
 * decoding and returns a null image on failure, whereupon decodePicture returns false with no
 * original bytes. placeholderPicture draws a framed grey box at the shown size instead.
 */
#include "rtf/rtfpicture.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace Rtf {
namespace {

quint32 u32(const QByteArray &b, qsizetype at)
{
    // No bounds check: callers check the sizes before reading.
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint16 u16(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

bool pixelsAllowed(qint64 width, qint64 height, const Limits &limits)
{
    // Sides of at most 65535 and a product within maxPicturePixels: 6000 × 5000 (30 million) fails
    // the default 25 million.
    return width > 0 && height > 0 && width <= 65535 && height <= 65535
        && width * height <= limits.maxPicturePixels;
}

// The size to decode a picture at: its own, or smaller where it is shown smaller (twice the
// shown size, for screens of more pixels) or would break the budget of pixels.
QSize displaySize(QSize natural, int goalWidth, int goalHeight, const Limits &limits)
{
    // An empty or invalid size returns an empty size, which readImage treats as failure.
    if (natural.isEmpty() || natural.width() > 65535 || natural.height() > 65535
        || limits.maxPicturePixels <= 0)
        return {};
    const double width = natural.width();
    const double height = natural.height();
    double factor = 1.0;
    if (goalWidth > 0 && goalHeight > 0)
        factor = std::min(1.0, std::max(goalWidth / 15.0 * 2 / width, goalHeight / 15.0 * 2 / height));
    const double pixels = width * height * factor * factor;
    if (pixels > double(limits.maxPicturePixels))
        factor *= std::sqrt(double(limits.maxPicturePixels) / pixels);
    return QSize(std::max(1, int(width * factor)), std::max(1, int(height * factor)));
}

// Decodes PNG, JPEG or BMP bytes at their display size; natural gets their own size.
QImage readImage(const QByteArray &bytes, const char *format, const Limits &limits, int goalWidth = 0,
    int goalHeight = 0, QSize *natural = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The named format is used whatever the bytes look like.
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    // The declared size is checked before any decoding; an unreadable size (-1 × -1) passes here
    // and fails in displaySize.
    if (qint64(size.width()) * size.height() > limits.maxDecodedPixels)
        return {};
    const QSize shown = displaySize(size, goalWidth, goalHeight, limits);
    if (shown.isEmpty())
        return {};
    if (shown != size)
        reader.setScaledSize(shown);
    if (natural)
        *natural = size;
    return reader.read();
}

// A packed DIB (header, colour table, bits) becomes a BMP file by putting the file header
// in front of it; the offset of the bits follows from the header.
QImage readDib(const QByteArray &dib, const Limits &limits)
{
    if (dib.size() < 12)
        return {};
    const quint32 headerSize = u32(dib, 0);
    qint64 width = 0;
    qint64 height = 0;
    int bitCount = 0;
    qint64 paletteBytes = 0;
    // A 12-byte core header has 16-bit sizes and 3-byte palette entries; longer headers have
    // 32-bit signed sizes, 4-byte entries and a used-colour count at offset 32.
    if (headerSize == 12) {
        width = u16(dib, 4);
        height = u16(dib, 6);
        bitCount = u16(dib, 10);
        paletteBytes = bitCount <= 8 ? 3 * (qint64(1) << bitCount) : 0;
    } else if (headerSize >= 40 && dib.size() >= 40 && headerSize <= quint32(dib.size())) {
        width = qint32(u32(dib, 4));
        height = qint32(u32(dib, 8));
        bitCount = u16(dib, 14);
        const quint32 compression = u32(dib, 16);
        const quint32 used = u32(dib, 32);
        // Without a used-colour count, 8 bits per pixel gives 256 entries, 1024 bytes.
        paletteBytes = 4 * (used != 0 ? qint64(used) : bitCount <= 8 ? qint64(1) << bitCount : 0);
        // Compression 3 adds three 4-byte masks after a 40-byte header, compression 6 four.
        if (headerSize == 40 && compression == 3)
            paletteBytes += 12;
        else if (headerSize == 40 && compression == 6)
            paletteBytes += 16;
    } else {
        return {};
    }
    // A negative height marks a top-down bitmap, so sizes are checked by absolute value.
    if (bitCount > 32 || !pixelsAllowed(qAbs(width), qAbs(height), limits))
        return {};
    // File header, info header and palette: a 40-byte header at 8 bits per pixel puts the bits at
    // 14 + 40 + 1024 = 1078.
    const qint64 bitsOffset = 14 + qint64(headerSize) + paletteBytes;
    if (bitsOffset > 14 + dib.size())
        return {};
    QByteArray bmp(14, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    // File size at offset 2, offset of the bits at offset 10, both little-endian.
    qToLittleEndian<quint32>(quint32(14 + dib.size()), bmp.data() + 2);
    qToLittleEndian<quint32>(quint32(bitsOffset), bmp.data() + 10);
    bmp += dib;
    return readImage(bmp, "bmp", limits);
}

// Windows metafile: the bitmap of the first record that draws one (StretchDIBits,
// DIBStretchBlt, DIBBitBlt, SetDIBitsToDevice).
QImage readWindowsMetafile(const QByteArray &wmf, const Limits &limits)
{
    qsizetype at = 0;
    if (wmf.size() >= 22 && u32(wmf, 0) == 0x9AC6CDD7u)
        at = 22; // placeable header
    if (wmf.size() < at + 18)
        return {};
    // The header length is given in 16-bit words; records follow it.
    const quint32 headerWords = u16(wmf, at + 2);
    at += qsizetype(headerWords) * 2;
    while (at >= 0 && at + 6 <= wmf.size()) {
        // Each record starts with its size in words and its function; a size under 6 bytes or
        // function 0 ends the scan.
        const qint64 recordBytes = qint64(u32(wmf, at)) * 2;
        const quint16 function = u16(wmf, at + 4);
        if (recordBytes < 6 || function == 0)
            break;
        // A record reaching past the data is cut at its end.
        const qint64 end = qMin<qint64>(at + recordBytes, wmf.size());
        qsizetype dibAt = -1;
        switch (function) {
        case 0x0F43:
            dibAt = at + 28;
            break; // StretchDIBits
        case 0x0B41:
            dibAt = at + 26;
            break; // DIBStretchBlt
        case 0x0940:
            dibAt = at + 22;
            break; // DIBBitBlt
        case 0x0D33:
            dibAt = at + 24;
            break; // SetDIBitsToDevice
        default:
            break;
        }
        // DIBStretchBlt and DIBBitBlt without a bitmap are shorter and carry none.
        const bool hasBitmap = recordBytes / 2 != (function >> 8) + 3;
        // dibAt stays -1 for every function but the four above.
        if (dibAt > 0 && hasBitmap && dibAt < end) {
            const QImage image = readDib(wmf.mid(dibAt, end - dibAt), limits);
            if (!image.isNull())
                return image;
        }
        at += recordBytes;
    }
    return {};
}

// Enhanced metafile: the bitmap of the first StretchDIBits record.
QImage readEnhancedMetafile(const QByteArray &emf, const Limits &limits)
{
    qsizetype at = 0;
    while (at >= 0 && at + 8 <= emf.size()) {
        const quint32 type = u32(emf, at);
        const qint64 size = u32(emf, at + 4);
        // Sizes must be at least 8 and a multiple of 4; type 14 ends the scan.
        if (size < 8 || (size & 3) != 0 || type == 14 /* EOF */)
            break;
        const qint64 end = qMin<qint64>(at + size, emf.size());
        // Type 81 records need 80 bytes for the offsets read below, which count from the record's
        // start.
        if (type == 81 && at + 80 <= end) {
            const qint64 infoAt = at + qint64(u32(emf, at + 48));
            const qint64 infoSize = u32(emf, at + 52);
            const qint64 bitsAt = at + qint64(u32(emf, at + 56));
            const qint64 bitsSize = u32(emf, at + 60);
            // Header and bits must both lie within the record, and the header must reach the 12
            // bytes readDib needs.
            if (infoAt + infoSize <= end && bitsAt + bitsSize <= end && infoSize >= 12) {
                // Header and bits are joined into a packed DIB, the bits following the header and
                // palette as readDib expects.
                const QByteArray dib = emf.mid(infoAt, infoSize) + emf.mid(bitsAt, bitsSize);
                const QImage image = readDib(dib, limits);
                if (!image.isNull())
                    return image;
            }
        }
        at += size;
    }
    return {};
}

// A device-dependent bitmap: bare scan lines, top line first.
QImage readWBitmap(const RawPicture &raw, const Limits &limits)
{
    const int width = raw.pixelWidth;
    const int height = raw.pixelHeight;
    const int bpp = raw.bitsPerPixel;
    if (!pixelsAllowed(width, height, limits) || (bpp != 1 && bpp != 24 && bpp != 32))
        return {};
    const qint64 minLine = (qint64(width) * bpp + 7) / 8;
    // Without a given line length, lines are rounded up to an even number of bytes: width 11 at 24
    // bits per pixel gives 33, hence 34.
    const qint64 line = raw.bytesPerLine > 0 ? raw.bytesPerLine : ((minLine + 1) / 2) * 2;
    if (line < minLine || line * height > raw.data.size())
        return {};
    QImage image(width, height, bpp == 1 ? QImage::Format_Mono : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    if (bpp == 1) {
        // In 1-bit pictures 0 is black and 1 white.
        image.setColorCount(2);
        image.setColor(0, qRgb(0, 0, 0));
        image.setColor(1, qRgb(255, 255, 255));
    }
    for (int y = 0; y < height; ++y) {
        const auto *src = reinterpret_cast<const uchar *>(raw.data.constData() + line * y);
        if (bpp == 1) {
            memcpy(image.scanLine(y), src, size_t(minLine));
            continue;
        }
        auto *dst = reinterpret_cast<QRgb *>(image.scanLine(y));
        const int step = bpp / 8;
        for (int x = 0; x < width; ++x)
            dst[x] = qRgb(src[x * step + 2], src[x * step + 1], src[x * step]);
    }
    return image;
}

int twips(int goal, int scale, int fallback)
{
    // The goal is scaled by percent, the scale clamped to 1–10000: goal 1440 at scale 50 gives
    // 720. Without a goal the fallback is used; the result is clamped to 1–126720.
    const qint64 value = goal > 0 ? qint64(goal) * qBound(1, scale, 10000) / 100 : fallback;
    return int(std::clamp<qint64>(value, 1, 31680 * 4));
}

} // namespace

bool decodePicture(const RawPicture &raw, const Limits &limits, Picture *out)
{
    using Kind = RawPicture::Kind;
    // The shown size in twips lets readImage decode PNG and JPEG no larger than needed; other
    // kinds ignore it.
    const int shownWidth
        = raw.goalWidth > 0 ? int(qint64(raw.goalWidth) * qBound(1, raw.scaleX, 10000) / 100) : 0;
    const int shownHeight
        = raw.goalHeight > 0 ? int(qint64(raw.goalHeight) * qBound(1, raw.scaleY, 10000) / 100) : 0;
    QSize natural;
    switch (raw.kind) {
    case Kind::Png:
        out->image = readImage(raw.data, "png", limits, shownWidth, shownHeight, &natural);
        out->original = raw.data;
        out->format = "png";
        break;
    case Kind::Jpeg:
        out->image = readImage(raw.data, "jpeg", limits, shownWidth, shownHeight, &natural);
        out->original = raw.data;
        out->format = "jpg";
        break;
    case Kind::Dib:
        out->image = readDib(raw.data, limits);
        break;
    case Kind::WBitmap:
        out->image = readWBitmap(raw, limits);
        break;
    case Kind::WindowsMetafile:
        out->image = readWindowsMetafile(raw.data, limits);
        break;
    case Kind::EnhancedMetafile:
        out->image = readEnhancedMetafile(raw.data, limits);
        break;
    case Kind::Unknown:
        break;
    }
    // A picture not decoded keeps no original bytes.
    if (out->image.isNull()) {
        out->original.clear();
        return false;
    }
    // Kinds other than PNG and JPEG keep no bytes of their own and are named, and so written, as
    // PNG.
    if (out->original.isEmpty())
        out->format = "png";
    // PNG and JPEG give their undecoded size, so a picture decoded smaller keeps its full natural
    // size in twips.
    if (natural.isEmpty())
        natural = out->image.size();
    // Metafile sizes are in hundredths of a millimetre, the others in pixels (96 per inch).
    const bool metafile = raw.kind == Kind::WindowsMetafile || raw.kind == Kind::EnhancedMetafile;
    // Hundredths of a millimetre to twips: 2540 gives 1440, one inch. Pixels are multiplied by 15.
    const int naturalWidth
        = metafile && raw.pixelWidth > 0 ? int(qint64(raw.pixelWidth) * 1440 / 2540) : natural.width() * 15;
    const int naturalHeight = metafile && raw.pixelHeight > 0 ? int(qint64(raw.pixelHeight) * 1440 / 2540)
                                                              : natural.height() * 15;
    out->widthTwips = twips(raw.goalWidth, raw.scaleX, naturalWidth);
    out->heightTwips = twips(raw.goalHeight, raw.scaleY, naturalHeight);
    return true;
}

void placeholderPicture(const RawPicture &raw, Picture *out)
{
    // 32 pixels.
    constexpr int kDefaultTwips = 32 * 15;
    out->widthTwips = twips(raw.goalWidth, raw.scaleX, kDefaultTwips);
    out->heightTwips = twips(raw.goalHeight, raw.scaleY, kDefaultTwips);
    out->original.clear();
    out->format = "png";
    // Drawn small and stretched to the shown size: a grey box with a frame.
    QImage image(std::clamp(out->widthTwips / 15, 8, 256), std::clamp(out->heightTwips / 15, 8, 256),
        QImage::Format_RGB32);
    image.fill(QColor(0xe8, 0xe8, 0xe8));
    QPainter painter(&image);
    painter.setPen(QColor(0x90, 0x90, 0x90));
    // A frame with both diagonals.
    painter.drawRect(0, 0, image.width() - 1, image.height() - 1);
    painter.drawLine(0, 0, image.width() - 1, image.height() - 1);
    painter.drawLine(0, image.height() - 1, image.width() - 1, 0);
    painter.end();
    out->image = image;
}

} // namespace Rtf
