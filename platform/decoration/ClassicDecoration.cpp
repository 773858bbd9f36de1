/*
 * Draws a classic frame and title bar round a Wayland window and turns mouse and touch input on
 * them into moves, resizes and button clicks. Painting and hit testing both use the layout from
 * Current(), computed afresh for each call. Press arms a button in armed_, mouse motion updates
 * pressedInside_, paint shows the two as a sunken button, and Release calls Act if the pointer is
 * still on it. paintedActive_ holds the activity last painted, so that focus changes cause a
 * redraw only when it differs.
 */
#include "decoration/ClassicDecoration.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QPaintDevice>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include "look/Bevel.h"

namespace {

using caption::Part;
using pfm::BevelEdge;

const QColor kFace(192, 192, 192), kHighlight(255, 255, 255), kShadow(128, 128, 128),
    kDarkShadow(0, 0, 0);
const QColor kActiveCaption(0, 0, 128), kActiveText(255, 255, 255);
const QColor kInactiveCaption(128, 128, 128), kInactiveText(192, 192, 192);

// A window's frame keeps the face colour on its outer top-left; a button's has the highlight.
void FrameEdges(QPainter& p, const QRect& r) {
    BevelEdge(p, r, kFace, kDarkShadow);
    BevelEdge(p, r.adjusted(1, 1, -1, -1), kHighlight, kShadow);
}

// An empty rectangle draws nothing, so paint can pass all three buttons without testing them. The
// pushed look swaps the bevel colours and shifts the glyph one pixel right and down.
void Button(QPainter& p, const QRect& r, Part part, bool pushed) {
    if (r.isEmpty()) return;
    p.fillRect(r, kFace);
    if (pushed) {
        BevelEdge(p, r, kDarkShadow, kHighlight);
        BevelEdge(p, r.adjusted(1, 1, -1, -1), kShadow, kFace);
    } else {
        BevelEdge(p, r, kHighlight, kDarkShadow);
        BevelEdge(p, r.adjusted(1, 1, -1, -1), kFace, kShadow);
    }
    const QPoint o = r.topLeft() + (pushed ? QPoint(1, 1) : QPoint(0, 0));
    switch (part) {
        case Part::Close:  // a cross of two-pixel strokes, 8 × 7
            // The strokes run towards each other: row 0 fills columns 4-5 and 10-11, row 3 has
            // both on 7-8, and row 6 has them swapped.
            for (int i = 0; i < 7; ++i) {
                p.fillRect(QRect(o.x() + 4 + i, o.y() + 3 + i, 2, 1), kDarkShadow);
                p.fillRect(QRect(o.x() + 10 - i, o.y() + 3 + i, 2, 1), kDarkShadow);
            }
            break;
        case Part::Minimize:  // a bar at the bottom
            p.fillRect(QRect(o.x() + 4, o.y() + 9, 6, 2), kDarkShadow);
            break;
        case Part::Maximize:  // a window with a heavy top edge
            p.fillRect(QRect(o.x() + 3, o.y() + 2, 9, 2), kDarkShadow);
            p.fillRect(QRect(o.x() + 3, o.y() + 4, 1, 7), kDarkShadow);
            p.fillRect(QRect(o.x() + 11, o.y() + 4, 1, 7), kDarkShadow);
            p.fillRect(QRect(o.x() + 3, o.y() + 10, 9, 1), kDarkShadow);
            break;
        default:
            break;
    }
}

QFont TitleFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    // Set in pixels rather than points, so the height does not follow the screen's DPI.
    font.setPixelSize(11);
    font.setBold(true);
    // Aliased, as every other text of the program.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

}  // namespace

ClassicDecoration::ClassicDecoration() {
    // Needs the application object to exist already. With `this` as receiver, Qt drops the
    // connection when the decoration is destroyed.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &ClassicDecoration::FocusMoved);
}

bool ClassicDecoration::IsActive() const {
    // The window with the keyboard, not its owner as well: the owner of a dialog shows inactive.
    const QWindow* w = window();
    const QWindow* focus = QGuiApplication::focusWindow();
    // A focused child window embedded in this one counts as active too.
    return w && focus && (focus == w || w->isAncestorOf(focus, QWindow::ExcludeTransients));
}

// Runs on every focus change in the program; most need no repaint here, hence the comparison with
// what was last painted.
void ClassicDecoration::FocusMoved() {
    QWindow* w = window();
    if (!w || IsActive() == paintedActive_) return;
    Redraw();
}

void ClassicDecoration::Redraw() {
    update();
    // The title bar is redrawn with the window's next frame; a widget window draws one only
    // when some of it needs painting, so ask for a pixel.
    QWindow* w = window();
    if (!w) return;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == w) top->update(0, 0, 1, 1);
}

// The window's size covers the client area only. Adding the margins gives the whole decorated
// rectangle, whose top-left corner is the origin for painting and hit testing.
QSize ClassicDecoration::Outer() const {
    const QWindow* w = window();
    if (!w) return {};
    return w->size().grownBy(margins());
}

caption::Layout ClassicDecoration::Current() const {
    const QWindow* w = window();
    if (!w) return caption::LayOut(QSize(), {});
    return caption::LayOut(Outer(),
                           caption::ButtonsFor(w->flags(), w->minimumSize(), w->maximumSize()));
}

QMargins ClassicDecoration::margins(MarginsType type) const {
    // No shadows: the frame is all there is.
    if (type == ShadowsOnly) return {};
    // Laid out with an empty size and no buttons, because Current() would call Outer(), which
    // calls margins() again. The margins must therefore not depend on the window's size or
    // buttons.
    return caption::LayOut(QSize(), {}).margins;
}

void ClassicDecoration::paint(QPaintDevice* device) {
    QWindow* w = window();
    if (!w) return;
    const QSize outer = Outer();
    const caption::Layout l = Current();
    QPainter p(device);
    const QRect all(QPoint(0, 0), outer);
    // The client's area is drawn over by the window; only the ring round it is ours.
    QRegion ring(all);
    ring -= all.marginsRemoved(l.margins);
    p.setClipRegion(ring);
    p.fillRect(all, kFace);
    FrameEdges(p, all);
    const bool active = IsActive();
    // Recorded at the moment of drawing, as FocusMoved compares against it.
    paintedActive_ = active;
    p.fillRect(l.caption, active ? kActiveCaption : kInactiveCaption);
    const QIcon icon = w->icon();
    if (!icon.isNull()) icon.paint(&p, l.icon);
    if (!l.title.isEmpty()) {
        p.setFont(TitleFont());
        p.setPen(active ? kActiveText : kInactiveText);
        const QString title =
            QFontMetrics(p.font()).elidedText(w->title(), Qt::ElideRight, l.title.width());
        p.drawText(l.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    }
    for (const auto& [rect, part] :
         {std::pair{l.minimize, Part::Minimize}, std::pair{l.maximize, Part::Maximize},
          std::pair{l.close, Part::Close}})
        Button(p, rect, part, armed_ == part && pressedInside_);
}

// Returns true when the press belongs to the decoration, and false to leave it to the window. A
// button is only armed here; its action waits for Release.
bool ClassicDecoration::Press(QtWaylandClient::QWaylandInputDevice* device, QPoint at,
                              Qt::MouseButtons buttons) {
    const caption::Layout l = Current();
    const Part part = caption::HitTest(l, Outer(), at);
    switch (part) {
        case Part::None:
            return false;
        case Part::Caption:
            if (device) startMove(device, buttons);
            return true;
        case Part::Frame: {
            const QWindow* w = window();
            // Equal minimum and maximum sizes mean a fixed window: no resize starts, but the press
            // is still consumed.
            if (device && w && w->minimumSize() != w->maximumSize()) {
                const QSize outer = Outer();
                Qt::Edges edges;
                // The tests are independent so that a corner sets two edges: a press at (0, 0)
                // gives left and top, a diagonal resize.
                if (at.x() < caption::kFrame) edges |= Qt::LeftEdge;
                if (at.x() >= outer.width() - caption::kFrame) edges |= Qt::RightEdge;
                if (at.y() < caption::kFrame) edges |= Qt::TopEdge;
                if (at.y() >= outer.height() - caption::kFrame) edges |= Qt::BottomEdge;
                if (edges) startResize(device, edges, buttons);
            }
            return true;
        }
        default:
            armed_ = part;
            pressedInside_ = true;
            Redraw();
            return true;
    }
}

// The action runs only if the release lands on the button that was pressed; sliding from one
// button to another does nothing. The armed state is cleared before the redraw, so the button
// comes up again.
void ClassicDecoration::Release(QPoint at) {
    if (armed_ == Part::None) return;
    const Part part = armed_;
    const bool over = caption::HitTest(Current(), Outer(), at) == part;
    armed_ = Part::None;
    pressedInside_ = false;
    Redraw();
    if (over) Act(part);
}

void ClassicDecoration::Act(Part part) {
    QWindow* w = window();
    if (!w) return;
    // Queued: closing may destroy the window, and this decoration with it, while the input
    // event that led here is still being handled.
    QMetaObject::invokeMethod(
        w,
        [w, part] {
            // With `w` as context object, Qt discards the queued call if the window is destroyed
            // first. The maximized state is read when the call runs, making the button a toggle.
            if (part == Part::Close)
                w->close();
            else if (part == Part::Minimize)
                w->showMinimized();
            else if (part == Part::Maximize)
                (w->windowStates() & Qt::WindowMaximized) ? w->showNormal() : w->showMaximized();
        },
        Qt::QueuedConnection);
}

// Events carry the buttons now held, not what changed, so presses and releases are found by
// comparing with last_, which must be updated before any return.
bool ClassicDecoration::handleMouse(QtWaylandClient::QWaylandInputDevice* device,
                                    const QPointF& local, const QPointF&, Qt::MouseButtons buttons,
                                    Qt::KeyboardModifiers) {
    const QPoint at = local.toPoint();
    const bool wasDown = last_ & Qt::LeftButton;
    const bool isDown = buttons & Qt::LeftButton;
    last_ = buttons;
    if (isDown && !wasDown) return Press(device, at, buttons);
    if (!isDown && wasDown && armed_ != Part::None) {
        Release(at);
        return true;
    }
    // While a button is armed, every event is consumed, even off the frame; the button rises when
    // the pointer leaves it and sinks again on return.
    if (armed_ != Part::None) {
        const bool inside = caption::HitTest(Current(), Outer(), at) == armed_;
        if (inside != pressedInside_) {
            pressedInside_ = inside;
            Redraw();
        }
        return true;
    }
    return caption::HitTest(Current(), Outer(), at) != Part::None;
}

// Touch states name the press and release directly, so last_ is not involved. Moves do not update
// pressedInside_: the button stays sunken until the finger lifts, and the position then decides.
bool ClassicDecoration::handleTouch(QtWaylandClient::QWaylandInputDevice* device,
                                    const QPointF& local, const QPointF&, QEventPoint::State state,
                                    Qt::KeyboardModifiers) {
    const QPoint at = local.toPoint();
    if (state == QEventPoint::Pressed) return Press(device, at, Qt::LeftButton);
    if (state == QEventPoint::Released && armed_ != Part::None) {
        Release(at);
        return true;
    }
    return caption::HitTest(Current(), Outer(), at) != Part::None;
}

// Any other key yields null; letter case is ignored. The new object passes to the caller, and no
// pointer to it is kept here.
QtWaylandClient::QWaylandAbstractDecoration* ClassicDecorationPlugin::create(const QString& key,
                                                                             const QStringList&) {
    // The program names this plugin to Qt only under the release of Qt's Wayland client library
    // that lays out the base class as declared.
    if (key.compare(QLatin1String("pentix-classic"), Qt::CaseInsensitive) != 0) return nullptr;
    return new ClassicDecoration;
}
