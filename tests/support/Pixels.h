#pragma once
// Reading what was drawn: a pixel of a surface or picture as the platform's colour value.
#include <QImage>

#include "base/Types.h"

namespace testpixels {

// The colour at (x, y), alpha left out.
inline COLORREF PixelAt(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

}  // namespace testpixels
