#pragma once

#include <QImage>
#include <QRgb>

namespace artwork {

// Colours that stand for "transparent" in the strips.
constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kYellow = 0xffffff00;

// The four animation strips, already 8-bit indexed with the transparent colour exact.
QImage headStrip();   // 192 × 64, three frames: the red head with long ears, on white
QImage mouseStrip();  // 126 × 63, two frames: the white mouse, on yellow
QImage lossStrip();   // 596 × 99, six frames: the man in a suit struck by a club, on white
QImage winStrip();    // 500 × 100, five frames: the same man with a halo and its dot, on white

}  // namespace artwork
