#pragma once
// Where the parts of a classic title bar and window frame lie, from the window's flags and sizes.
// Pure geometry: the Wayland title-bar plugin paints and hit-tests with it, tests check it alone.
#include <QMargins>
#include <QRect>
#include <QSize>
#include <Qt>

namespace caption {

constexpr int kFrame = 3;           // the raised frame round the window: two bevels and the face
constexpr int kCaptionHeight = 18;  // the coloured bar
constexpr int kButtonWidth = 16, kButtonHeight = 14;

enum class Part { None, Caption, Minimize, Maximize, Close, Frame };

// All rectangles are in the decorated surface's coordinates (the frame's top-left is 0,0). A
// button the window does not offer has an empty rectangle.
struct Layout {
    QMargins margins;  // frame and caption round the client area
    QRect caption;
    QRect icon;   // the small icon, at the caption's left
    QRect title;  // what is left of the caption for its text
    QRect minimize, maximize, close;
};

// Which buttons a window offers. Without Qt::CustomizeWindowHint a normal window has all three
// and a dialog or tool window only close; with it, the button hints say. A window whose minimum
// size equals its maximum cannot grow, so it never offers maximise.
struct Buttons {
    bool minimize = false, maximize = false, close = false;
};
Buttons ButtonsFor(Qt::WindowFlags flags, QSize minimum, QSize maximum);

// The layout for a decorated surface of `outer` size. The buttons sit right-aligned in the
// caption, close apart from the other two.
Layout LayOut(QSize outer, Buttons buttons);

// Which part of the decoration lies under `point`; None inside the client area or outside.
Part HitTest(const Layout& layout, QSize outer, QPoint point);

}  // namespace caption
