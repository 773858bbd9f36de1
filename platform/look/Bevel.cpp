/*
 * Lays an edge as four one-pixel fills, bottom and right last at full length, so the two shared
 * corners take `br`.
 */
#include "look/Bevel.h"

#include <QPainter>

namespace pfm {

void BevelEdge(QPainter& p, const QRect& r, const QColor& tl, const QColor& br) {
    if (r.width() <= 0 || r.height() <= 0) return;
    p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), tl);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), tl);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), br);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), br);
}

}  // namespace pfm
