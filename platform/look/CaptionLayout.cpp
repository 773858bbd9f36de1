/*
 * Turns a window's flags and size limits into a set of buttons, a set of buttons into rectangles,
 * and a point into the part it hits. LayOut and HitTest must be given the same outer size, since
 * HitTest derives the client area from it and the layout's margins. Nothing is kept between calls.
 */
#include "look/CaptionLayout.h"

#include <algorithm>
#include <utility>

namespace caption {

Buttons ButtonsFor(Qt::WindowFlags flags, QSize minimum, QSize maximum) {
    Buttons b;
    const Qt::WindowFlags type = flags & Qt::WindowType_Mask;
    const bool plainWindow = type == Qt::Window;
    if (flags & Qt::CustomizeWindowHint) {
        b.minimize = flags & Qt::WindowMinimizeButtonHint;
        b.maximize = flags & Qt::WindowMaximizeButtonHint;
        b.close = flags & Qt::WindowCloseButtonHint;
    } else {
        b.minimize = b.maximize = plainWindow;
        b.close = true;
    }
    if (minimum == maximum) b.maximize = false;
    return b;
}

Layout LayOut(QSize outer, Buttons buttons) {
    Layout l;
    // One face-coloured line parts the caption from the client area.
    l.margins = QMargins(kFrame, kFrame + kCaptionHeight + 1, kFrame, kFrame);
    l.caption = QRect(kFrame, kFrame, outer.width() - 2 * kFrame, kCaptionHeight);
    const int top = l.caption.top() + 2;
    // Buttons are placed from right to left. For an outer width of 200 with all three, close
    // starts at x 179, maximise at 161, minimise at 145, and the title runs from 24 to 142.
    int left = l.caption.right() - 1;  // the leftmost button's left edge so far
    const auto place = [&](QRect& r) {
        r = QRect(left - kButtonWidth, top, kButtonWidth, kButtonHeight);
        left = r.left();
    };
    if (buttons.close) place(l.close);
    if (buttons.close && (buttons.maximize || buttons.minimize)) left -= 2;
    if (buttons.maximize) place(l.maximize);
    if (buttons.minimize) place(l.minimize);
    l.icon = QRect(l.caption.left() + 2, l.caption.top() + 1, 16, 16);
    const int titleLeft = l.icon.right() + 4;
    l.title = QRect(titleLeft, l.caption.top(), std::max(0, left - 2 - titleLeft), kCaptionHeight);
    return l;
}

Part HitTest(const Layout& l, QSize outer, QPoint point) {
    if (!QRect(QPoint(0, 0), outer).contains(point)) return Part::None;
    // Buttons are tested before the caption because they lie inside it; an absent button's empty
    // rectangle contains no point.
    for (const auto& [rect, part] :
         {std::pair{l.close, Part::Close}, std::pair{l.maximize, Part::Maximize},
          std::pair{l.minimize, Part::Minimize}})
        if (rect.contains(point)) return part;
    if (l.caption.contains(point)) return Part::Caption;
    const QRect client = QRect(QPoint(0, 0), outer).marginsRemoved(l.margins);
    return client.contains(point) ? Part::None : Part::Frame;
}

}  // namespace caption
