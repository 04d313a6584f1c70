#pragma once

#include "rtf/rtfreader.h"

namespace Rtf {

// A "\pict" group as read, before its bytes are turned into an image.
struct RawPicture final
{
    enum class Kind { Unknown, Png, Jpeg, Dib, WBitmap, WindowsMetafile, EnhancedMetafile };
    Kind kind = Kind::Unknown;
    QByteArray data;
    int pixelWidth = 0; // "\picw": pixels, or hundredths of a millimetre for metafiles
    int pixelHeight = 0; // "\pich"
    int goalWidth = 0; // "\picwgoal", twips
    int goalHeight = 0; // "\pichgoal", twips
    int scaleX = 100;
    int scaleY = 100;
    int bitsPerPixel = 1; // "\wbmbitspixel"
    int bytesPerLine = 0; // "\wbmwidthbytes"
};

// Turns the bytes of a picture into an image, pulling the bitmap out of metafiles (Qt reads
// no metafiles). False when the picture cannot be shown or breaks the limits.
bool decodePicture(const RawPicture &raw, const Limits &limits, Picture *out);

// A plain box in place of a picture or object that cannot be shown, at its goal size.
void placeholderPicture(const RawPicture &raw, Picture *out);

} // namespace Rtf
