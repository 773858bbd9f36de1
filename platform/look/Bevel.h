#pragma once
// The classic 3-D edge, drawn alike by the style of the standard controls and the Wayland title
// bar.
#include <QColor>
#include <QRect>

class QPainter;

namespace pfm {

// One pair of 3-D edges: top and left in `tl` (each without its last pixel), bottom and right in
// `br`, as the classic drawing routines lay them. Nothing for an empty rectangle.
void BevelEdge(QPainter& p, const QRect& r, const QColor& tl, const QColor& br);

}  // namespace pfm
