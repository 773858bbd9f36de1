/*
 * Builds a tree of parent and child controls over Qt widgets, paints the custom ones into an
 * in-memory image and sends mouse input to the control under the pointer. Setters that affect the
 * picture change the control's data and then invalidate an area; PaintPending later erases that
 * area, lends each canvas a paint context and calls Paint() on the control and its windowless
 * children. Drawing outside that cycle uses a context the canvas makes for itself, or one from
 * GetDC, and reaches the screen when that context is released. Colour and font flow from parent to
 * child. On destruction the children go first, then pending contexts, then the widget.
 */
#include "widgets/Controls.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <optional>

#include "base/Errors.h"
#include "widgets/ControlPrivate.h"

using pfm::detail::ControlAccess;
using pfm::detail::ControlData;
using pfm::detail::WinControlData;

namespace pfm::detail {

namespace {

TRect Intersect(const TRect& a, const TRect& b) {
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
    // Rectangles that do not meet give an inverted result: left edges 0 and 20 with right edges 10
    // and 30 yield Left 20, Right 10. Callers get the zero rectangle instead.
    if (r.IsEmpty()) return TRect{};
    return r;
}

// Walks the children from the back of the list, because the last one is on top. Windowed children
// are skipped, since Qt sends input to their own widgets. A disabled child is passed over too, so
// the press reaches whatever lies beneath it.
TControl* HitTest(TWinControl* c, QPoint pos) {
    auto& w = ControlAccess::W(c);
    for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
        TControl* child = *it;
        if (AsWin(child) || !child->Visible() || !child->Enabled()) continue;
        if (ToQRect(child->BoundsRect()).contains(pos)) return child;
    }
    return c;
}

// The three buttons the controls know; the extra ones (back, forward, …) reach no control.
std::optional<TMouseButton> ToButton(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton:
            return mbLeft;
        case Qt::RightButton:
            return mbRight;
        case Qt::MiddleButton:
            return mbMiddle;
        default:
            return std::nullopt;
    }
}

// Qt counts the button being pressed in `buttons()`, but leaves out the one being released. Ctrl
// with a left press gives ssCtrl | ssLeft = 4 + 8 = 12; the matching release gives 4.
TShiftState ToShift(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
    TShiftState s = 0;
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    if (m & Qt::AltModifier) s |= ssAlt;
    if (b & Qt::LeftButton) s |= ssLeft;
    if (b & Qt::RightButton) s |= ssRight;
    if (b & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

// Mouse input on a control's surface goes to the topmost graphic child under the point, else to
// the control; a press keeps its target until the release.
class MouseRouter {
  public:
    explicit MouseRouter(TWinControl* control) : control_(control) {}

    void operator()(QMouseEvent* e, MouseAction action) {
        switch (action) {
            case MouseAction::Press:
                Press(e, false);
                break;
            case MouseAction::DoubleClick:
                Press(e, true);
                break;
            case MouseAction::Release:
                Release(e);
                break;
            case MouseAction::Move:
                Move(e);
                break;
        }
    }

  private:
    QPoint Origin(TControl* target) const {
        return target == control_ ? QPoint(0, 0) : QPoint(target->Left(), target->Top());
    }

    // A handler may have destroyed the control, and with it its surface widget.
    static bool Gone(const QPointer<SurfaceWidget>& widget) {
        return !widget || !widget->Attached();
    }

    void Press(QMouseEvent* e, bool dbl) {
        const auto known = ToButton(e->button());
        // Leaves before pressTarget is touched, so an extra button pressed during a drag does not
        // change the drag's target.
        if (!known) return;
        auto& w = ControlAccess::W(control_);
        const QPoint pos = e->position().toPoint();
        TControl* target = HitTest(control_, pos);
        // Stored before any handler runs, so that Unlink can clear it if a handler takes the
        // target out of this control.
        w.pressTarget = target;
        const QPoint origin = Origin(target);
        const TMouseButton button = *known;
        const TShiftState shift = ToShift(e->modifiers(), e->buttons());
        // Taken before the handlers, since afterwards `w` and control_ may no longer exist; the
        // guarded pointer can still be tested.
        const QPointer<SurfaceWidget> widget(w.surface.widget);
        // Qt delivers the second press of a double click as a double-click event only, so
        // MouseDown must still follow DblClick here. Without csDoubleClicks it is an ordinary
        // press.
        if (dbl && (target->ControlStyle() & csDoubleClicks)) {
            RunGuarded([&] { target->DblClick(); });
            if (Gone(widget)) return;
        }
        RunGuarded(
            [&] { target->MouseDown(button, shift, pos.x() - origin.x(), pos.y() - origin.y()); });
    }

    void Release(QMouseEvent* e) {
        const auto known = ToButton(e->button());
        if (!known) return;
        auto& w = ControlAccess::W(control_);
        const QPoint pos = e->position().toPoint();
        // There is no press target when the press went elsewhere or the target has since been
        // unlinked; the control under the pointer then gets the release.
        TControl* target = w.pressTarget ? w.pressTarget : HitTest(control_, pos);
        // Cleared before the handlers run, so an event loop started inside one does not go on
        // routing moves to the old target.
        w.pressTarget = nullptr;
        const QPoint origin = Origin(target);
        const TMouseButton button = *known;
        const TShiftState shift = ToShift(e->modifiers(), e->buttons());
        const QPointer<SurfaceWidget> widget(w.surface.widget);
        RunGuarded(
            [&] { target->MouseUp(button, shift, pos.x() - origin.x(), pos.y() - origin.y()); });
        if (Gone(widget)) return;
        const bool inside = QRect(origin, QSize(target->Width(), target->Height())).contains(pos) ||
                            target == control_;
        // Click comes after MouseUp and only for the left button. For a child at Left 10 with
        // Width 30, a release at x = 39 still clicks and one at x = 40 does not.
        if (button == mbLeft && inside && (target->ControlStyle() & csClickEvents))
            RunGuarded([&] { target->Click(); });
    }

    void Move(QMouseEvent* e) {
        auto& w = ControlAccess::W(control_);
        const QPoint pos = e->position().toPoint();
        // While a button is held the target gets moves from outside its bounds too, so coordinates
        // can be negative: a child at Left 50 with the pointer at 30 sees X = -20.
        TControl* target = w.pressTarget ? w.pressTarget : HitTest(control_, pos);
        const QPoint origin = Origin(target);
        const TShiftState shift = ToShift(e->modifiers(), e->buttons());
        RunGuarded([&] { target->MouseMove(shift, pos.x() - origin.x(), pos.y() - origin.y()); });
    }

    TWinControl* control_;
};

// The widget that shows `c`'s surface, painting and routing mouse input for it.
SurfaceWidget* NewSurface(TWinControl* c, QWidget* parent) {
    // The widget keeps a pointer to the surface in the control's data and callbacks that hold `c`,
    // so the control must detach it before it goes. hasSurface has to be set before ResizeSurface
    // is called, which otherwise does nothing.
    auto& w = ControlAccess::W(c);
    auto* sw = new SurfaceWidget(
        &w.surface, [c] { PaintPending(c); }, MouseRouter(c), parent);
    w.surface.widget = sw;
    w.hasSurface = true;
    return sw;
}

}  // namespace

void ResizeSurface(TWinControl* c, int width, int height) {
    auto& w = ControlAccess::W(c);
    if (!w.hasSurface) return;
    w.surface.Resize(width, height, ToQColor(c->Color()));
}

void PaintPending(TWinControl* c) {
    auto& w = ControlAccess::W(c);
    auto& s = w.surface;
    // A paint handler that calls Update() comes back through here and returns at once, with the
    // pending area left for the next pass.
    if (!w.hasSurface || s.painting) return;
    // Returns before the regions are cleared, so what was invalidated during loading is still
    // pending afterwards.
    if (c->ComponentState() & (csLoading | csDestroying)) return;
    const QRegion dirty = s.dirty & s.Rect();
    const QRegion erase = s.erase & dirty;
    // Cleared before painting starts: whatever Paint() invalidates then stays pending for the next
    // pass instead of being wiped at the end.
    s.dirty = QRegion();
    s.erase = QRegion();
    if (dirty.isEmpty()) return;
    FlushCanvases(c);

    s.painting = true;
    // The clip is one rectangle around the whole dirty region. Dirty squares of 10 × 10 at (0, 0)
    // and (90, 90) give a clip of 100 × 100, while the erase below fills only the rectangles that
    // asked for it. Paint() can therefore draw over pixels that were not erased.
    s.paintClip = ToTRect(dirty.boundingRect());
    if (!erase.isEmpty()) {
        QPainter p(&s.image);
        const QColor bg = ToQColor(c->Color());
        for (const QRect& r : erase) p.fillRect(r, bg);
    }
    {
        SurfaceDC dc(&s.image, TPoint{0, 0}, s.paintClip, nullptr);
        if (w.canvas) {
            // Drops a context the canvas made for itself before the paint context is attached.
            w.canvas->FreeHandle();
            w.canvas->SetHandle(&dc);
        }
        RunGuarded([&] { ControlAccess::Paint(c); });
        // `dc` ends with this block, so the canvas must let go of it first or it would keep a
        // pointer to a dead context.
        if (w.canvas) w.canvas->SetHandle(nullptr);
    }
    // Works on a copy, because a Paint handler may add, remove or destroy children and so
    // invalidate iterators of the real list. Each entry is looked up again before use; a child
    // added meanwhile waits for the next pass.
    const std::vector<TControl*> children = w.children;
    for (TControl* child : children) {
        if (std::find(w.children.begin(), w.children.end(), child) == w.children.end()) continue;
        if (AsWin(child) || !child->Visible()) continue;
        const TRect bounds = child->BoundsRect();
        // The clip is cut in the parent's coordinates and then moved to the child's. With a paint
        // clip of (0, 0, 100, 100) and a 40 × 20 child at (80, 10), the cut is (80, 10, 100, 30)
        // and the child's clip (0, 0, 20, 20).
        TRect clip = Intersect(bounds, s.paintClip);
        if (clip.IsEmpty()) continue;
        OffsetRect(clip, -bounds.Left, -bounds.Top);
        SurfaceDC dc(&s.image, TPoint{bounds.Left, bounds.Top}, clip, nullptr);
        // The cast relies on windowless children being TGraphicControls; a class derived straight
        // from TControl has no canvas to offer here.
        TControlCanvas* canvas = ControlAccess::GraphicCanvas(static_cast<TGraphicControl*>(child));
        canvas->FreeHandle();
        canvas->SetHandle(&dc);
        RunGuarded([&] { ControlAccess::Paint(child); });
        canvas->SetHandle(nullptr);
    }
    // Control canvases that took a context of their own during this paint let go of it now.
    FlushCanvases(c);
    s.painting = false;
}

void FlushCanvases(TWinControl* surfaceOwner) {
    ReleasePendingContexts(&ControlAccess::W(surfaceOwner).surface);
}

// Does nothing without a parent, so destructors may call it at any stage. It clears the child's
// parent pointer, so a caller that wants to invalidate the vacated area must save the parent
// first. Clearing pressTarget keeps a later release from going to a control that has left.
void Unlink(TControl* child) {
    auto& d = ControlAccess::D(child);
    if (!d.parent) return;
    auto& w = ControlAccess::W(d.parent);
    w.children.erase(std::remove(w.children.begin(), w.children.end(), child), w.children.end());
    if (w.pressTarget == child) w.pressTarget = nullptr;
    d.parent = nullptr;
}

// Collects the focusable widgets in visiting order and then links neighbours pairwise. A widget
// that takes no focus is left out of the chain, but its children are still visited.
void ApplyTabOrder(TWinControl* root) {
    std::vector<QWidget*> chain;
    std::function<void(TWinControl*)> walk = [&](TWinControl* c) {
        std::vector<TWinControl*> kids;
        for (TControl* child : ControlAccess::W(c).children)
            if (TWinControl* win = AsWin(child)) kids.push_back(win);
        std::stable_sort(kids.begin(), kids.end(), [](TWinControl* a, TWinControl* b) {
            // A negative TabOrder sorts behind the set ones: 2, -1, 0 are visited as 0, 2, -1. The
            // stable sort keeps equal orders in child-list order.
            const int ta = a->TabOrder() < 0 ? 1 << 30 : a->TabOrder();
            const int tb = b->TabOrder() < 0 ? 1 << 30 : b->TabOrder();
            return ta < tb;
        });
        for (TWinControl* k : kids) {
            if (k->Widget() && k->Widget()->focusPolicy() != Qt::NoFocus)
                chain.push_back(k->Widget());
            walk(k);
        }
    };
    walk(root);
    for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

}  // namespace pfm::detail

using namespace pfm::detail;

// ---------------------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), d_(std::make_unique<ControlData>()) {
    // Every change to the font object lands here, including changes made through Font(). A direct
    // change ends ParentFont; a copy from the parent, marked by syncingFont, does not.
    d_->font.OnChange = [this](TObject*) {
        if (!d_->syncingFont) d_->parentFont = false;
        FontChanged();
    };
}

TControl::~TControl() {
    // Windowed and graphic controls have already left their parent in their own destructors, so
    // they skip this block.
    if (d_->parent) {
        TWinControl* parent = d_->parent;
        const TRect bounds = BoundsRect();
        const bool visible = d_->visible && !d_->windowed;
        Unlink(this);
        if (visible) parent->InvalidateRect(&bounds, true);
    }
}

TWinControl* TControl::Parent() const {
    return d_->parent;
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == d_->parent) return;
    if (parent == this) throw pfm::EPlatformError("A control cannot be its own parent");
    const TRect bounds = BoundsRect();
    // Leaves the old parent first, so a control is never in two child lists, and the old parent
    // repaints what the control covered. A windowed control needs no such repaint, as Qt handles
    // its widget.
    if (d_->parent) {
        TWinControl* old = d_->parent;
        Unlink(this);
        if (d_->visible && !d_->windowed) old->InvalidateRect(&bounds, true);
    }
    d_->parent = parent;
    if (!parent) return;
    ControlAccess::W(parent).children.push_back(this);
    if (d_->parentColor && d_->color != parent->Color()) {
        d_->color = parent->Color();
        ColorChanged();
    }
    if (d_->parentFont) {
        // Without this flag the font's OnChange would take the copy for a change by the user and
        // clear parentFont.
        d_->syncingFont = true;
        d_->font.Assign(*parent->Font());
        d_->syncingFont = false;
    }
    if (d_->visible && !d_->windowed) parent->InvalidateRect(&bounds, true);
}

int TControl::Left() const {
    return d_->left;
}
int TControl::Top() const {
    return d_->top;
}
int TControl::Width() const {
    return d_->width;
}
int TControl::Height() const {
    return d_->height;
}
void TControl::SetLeft(int left) {
    SetBounds(left, d_->top, d_->width, d_->height);
}
void TControl::SetTop(int top) {
    SetBounds(d_->left, top, d_->width, d_->height);
}
void TControl::SetWidth(int width) {
    SetBounds(d_->left, d_->top, width, d_->height);
}
void TControl::SetHeight(int height) {
    SetBounds(d_->left, d_->top, d_->width, height);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    auto& d = *d_;
    // Compared after clamping, so a width of -5 on a control already 0 wide counts as no change.
    if (left == d.left && top == d.top && width == d.width && height == d.height) return;
    const bool sized = width != d.width || height != d.height;
    const TRect old = BoundsRect();
    d.left = left;
    d.top = top;
    d.width = width;
    d.height = height;
    if (d.parent && d.visible) {
        const TRect now = BoundsRect();
        // Both places need painting: the old one to show what lay behind the control, the new one
        // to show the control.
        d.parent->InvalidateRect(&old, true);
        d.parent->InvalidateRect(&now, true);
    }
    // Runs last, so an OnResize handler sees the new size and position. A pure move does not fire
    // it.
    if (sized) Resized();
}

TRect TControl::BoundsRect() const {
    return Bounds(d_->left, d_->top, d_->width, d_->height);
}
int TControl::ClientWidth() const {
    return d_->width;
}
int TControl::ClientHeight() const {
    return d_->height;
}
void TControl::SetClientWidth(int width) {
    SetWidth(width);
}
void TControl::SetClientHeight(int height) {
    SetHeight(height);
}
TRect TControl::ClientRect() const {
    return TRect{0, 0, ClientWidth(), ClientHeight()};
}

bool TControl::Visible() const {
    return d_->visible;
}

void TControl::SetVisible(bool visible) {
    if (visible == d_->visible) return;
    d_->visible = visible;
    if (d_->parent) {
        const TRect bounds = BoundsRect();
        // Goes to the parent directly, because Invalidate() does nothing once the control is
        // hidden and its picture would stay on the surface.
        d_->parent->InvalidateRect(&bounds, true);
    }
    VisibleChanged();
}

bool TControl::Showing() const {
    // The recursion ends at the first windowed parent, whose override asks Qt whether its widget
    // is visible.
    return d_->visible && d_->parent && d_->parent->Showing();
}

bool TControl::Enabled() const {
    return d_->enabled;
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == d_->enabled) return;
    d_->enabled = enabled;
    EnabledChanged();
    Invalidate();
}

TColor TControl::Color() const {
    return d_->color;
}

void TControl::SetColor(TColor color) {
    const bool changed = color != d_->color;
    // Cleared even when the colour stays the same: setting the colour a control already inherited
    // fixes it there, and later changes of the parent's colour pass it by.
    d_->parentColor = false;
    if (!changed) return;
    d_->color = color;
    ColorChanged();
}

bool TControl::ParentColor() const {
    return d_->parentColor;
}

void TControl::SetParentColor(bool parentColor) {
    if (parentColor == d_->parentColor) return;
    d_->parentColor = parentColor;
    // Switching the flag off keeps the current colour. Switching it on without a parent takes
    // effect when SetParent runs.
    if (parentColor && d_->parent && d_->parent->Color() != d_->color) {
        d_->color = d_->parent->Color();
        ColorChanged();
    }
}

TFont* TControl::Font() {
    return &d_->font;
}
const TFont* TControl::Font() const {
    return &d_->font;
}
void TControl::SetFont(const TFont& font) {
    d_->font.Assign(font);
}
bool TControl::ParentFont() const {
    return d_->parentFont;
}

void TControl::SetParentFont(bool parentFont) {
    if (parentFont == d_->parentFont) return;
    d_->parentFont = parentFont;
    if (parentFont && d_->parent) {
        d_->syncingFont = true;
        d_->font.Assign(*d_->parent->Font());
        d_->syncingFont = false;
    }
}

TControlStyle TControl::ControlStyle() const {
    return d_->style;
}
void TControl::SetControlStyle(TControlStyle style) {
    d_->style = style;
}

const std::string& TControl::Caption() const {
    return d_->caption;
}

void TControl::SetCaption(const std::string& caption) {
    if (caption == d_->caption) return;
    d_->caption = caption;
    TextChanged();
}

void TControl::Invalidate() {
    if (!d_->parent || !d_->visible) return;
    const TRect bounds = BoundsRect();
    d_->parent->InvalidateRect(&bounds, !(d_->style & csOpaque));
}

void TControl::Update() {
    // Paints everything pending on the parent, not just this control's rectangle.
    if (d_->parent) d_->parent->Update();
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

void TControl::Click() {
    // Calling an empty std::function throws, so each notification tests its event first.
    if (OnClick) OnClick(this);
}
void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}
void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}
void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::Resized() {
    if (OnResize) OnResize(this);
}
void TControl::ColorChanged() {
    Invalidate();
}
void TControl::FontChanged() {
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// TControlCanvas

TControlCanvas::TControlCanvas(TControl* control) : control_(control) {}

TControlCanvas::~TControlCanvas() {
    FreeHandle();
}

void TControlCanvas::FreeHandle() {
    // Takes the canvas off the pending list first, so no later release calls back into a canvas
    // that has gone. The destructor depends on this.
    ForgetPendingContext(this);
    if (!own_.get()) return;
    // Only the canvas's own context is detached; a paint context lent by PaintPending stays in
    // place.
    if (HandleAllocated() && dc_ == own_.get()) SetHandle(nullptr);
    own_.reset();  // a context outside the paint cycle flushes here
}

void TControlCanvas::Changed() {
    // A context made during a paint has flushOnChange_ false, so it lives on across drawing calls
    // until the paint ends.
    if (flushOnChange_ && own_.get() && dc_ == own_.get()) FreeHandle();
}

// Chooses the surface to draw on: a windowed control with a surface uses its own with origin (0,
// 0), any other control its parent's with its own position as origin. Without a surface in either
// place it throws.
void TControlCanvas::CreateHandle() {
    TWinControl* owner = nullptr;
    TPoint origin{0, 0};
    TRect clip{0, 0, control_->Width(), control_->Height()};
    if (TWinControl* win = AsWin(control_); win && win->HasSurface()) {
        owner = win;
        clip = win->ClientRect();
    } else {
        owner = control_->Parent();
        if (!owner || !owner->HasSurface())
            throw pfm::EPlatformError("Control '" + control_->Name() + "' has no parent window");
        origin = TPoint{control_->Left(), control_->Top()};
    }
    Surface& surface = ControlAccess::W(owner).surface;
    if (surface.painting) {
        // Drawn during the owner's paint (a paint handler drawing on a child's canvas): the
        // paint clip applies, and the paint's final copy puts it on screen.
        TRect paint = surface.paintClip;
        // The paint clip is in the owner's coordinates and the canvas clip in the control's. For a
        // control at (80, 10), a paint clip of (0, 0, 100, 100) becomes (-80, -10, 20, 90); cut
        // with a 40 × 20 control it leaves (0, 0, 20, 20).
        OffsetRect(paint, -origin.X, -origin.Y);
        clip = Intersect(clip, paint);
        own_ = DCHandle(std::make_unique<SurfaceDC>(&surface.image, origin, clip, nullptr));
        flushOnChange_ = false;
    } else {
        // Moves the clip back to surface coordinates, since the flush works on the surface: a 40 ×
        // 20 control at (80, 10) flushes that same rectangle of its parent.
        QRegion area(QRect(origin.X + clip.Left, origin.Y + clip.Top, clip.Width(), clip.Height()));
        own_ = DCHandle(std::make_unique<SurfaceDC>(
            &surface.image, origin, clip,
            [s = &surface, sw = QPointer<QWidget>(surface.widget.data()), area] {
                if (sw) s->Flush(area, true);
            }));
        ReleasePendingContextsSoon();
        flushOnChange_ = true;
    }
    // Registers the context under the surface it draws on, so FlushCanvases on the owner can
    // release it at the start and end of a paint, on Update() and on destruction.
    AddPendingContext(this, &surface, [this] { FreeHandle(); });
    SetHandle(own_.get());
}

// ---------------------------------------------------------------------------------------------
// TGraphicControl

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), canvas_(std::make_unique<TControlCanvas>(this)) {}

// SetParent throws only for a control made its own parent, never when detaching.
TGraphicControl::~TGraphicControl() {  // NOLINT(bugprone-exception-escape)
    // The context draws on the parent's surface, so it must be released while the control still
    // has that parent.
    canvas_->FreeHandle();
    SetParent(nullptr);
}

TCanvas* TGraphicControl::Canvas() {
    return canvas_.get();
}

// ---------------------------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TWinControl(AOwner, nullptr, nullptr, true) {}

TWinControl::TWinControl(TComponent* AOwner, QWidget* widget, QWidget* client, bool surface)
    : TControl(AOwner), w_(std::make_unique<WinControlData>()) {
    // AsWin relies on this flag to decide whether a TControl may be cast to TWinControl, so it is
    // set before anything else.
    ControlAccess::D(this).windowed = true;
    (void)surface;
    if (!widget) {
        widget = NewSurface(this, nullptr);
        client = widget;
    }
    w_->widget = widget;
    w_->client = client ? client : widget;
    if (w_->hasSurface) ResizeSurface(this, 0, 0);
}

// The client now differs from the outer widget, so SetBounds no longer sizes the surface. The
// class that hosts it has to call ResizeSurface when the client area changes.
QWidget* TWinControl::NewSurfaceWidget(QWidget* parent) {
    SurfaceWidget* sw = NewSurface(this, parent);
    w_->client = sw;
    ResizeSurface(this, 0, 0);
    return sw;
}

TWinControl::~TWinControl() {
    // Child controls go with their parent, the last one first.
    while (!w_->children.empty()) {
        TControl* child = w_->children.back();
        // Unlinking first shortens the list, which lets the loop end, and keeps the child's
        // destructor from invalidating a parent that is itself being destroyed.
        Unlink(child);
        delete child;
    }
    // Pending contexts still draw on the surface and flush through its widget, so they are
    // released before the widget is detached and deleted.
    FlushCanvases(this);
    if (ControlAccess::D(this).parent) Unlink(this);
    if (w_->surface.widget) w_->surface.widget->Detach();
    // The guarded pointer is null if Qt has already destroyed the widget along with its parent
    // widget, and deleting null does nothing.
    delete w_->widget.data();
}

int TWinControl::ControlCount() const {
    return int(w_->children.size());
}

TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= int(w_->children.size())) return nullptr;
    return w_->children[std::size_t(index)];
}

int TWinControl::TabOrder() const {
    return w_->tabOrder;
}
void TWinControl::SetTabOrder(int order) {
    w_->tabOrder = order;
}
bool TWinControl::TabStop() const {
    return w_->tabStop;
}

void TWinControl::SetTabStop(bool tabStop) {
    w_->tabStop = tabStop;
    if (!w_->widget || w_->isForm) return;
    // StrongFocus accepts both Tab and click. A form stores the flag but its window's focus policy
    // is left alone.
    w_->widget->setFocusPolicy(tabStop          ? Qt::StrongFocus
                               : w_->clickFocus ? Qt::ClickFocus
                                                : Qt::NoFocus);
}

bool TWinControl::Focused() const {
    return w_->widget && w_->widget->hasFocus();
}

bool TWinControl::CanFocus() const {
    return w_->widget && Visible() && Enabled() && w_->widget->focusPolicy() != Qt::NoFocus;
}

void TWinControl::SetFocus() {
    if (!w_->widget) return;
    // This also throws for a control whose focus policy is NoFocus, that is one with neither tab
    // stop nor click focus. A control without a widget returns silently above.
    if (!CanFocus()) throw pfm::EPlatformError("Cannot focus a disabled or invisible window");
    w_->widget->setFocus(Qt::OtherFocusReason);
}

QWidget* TWinControl::Widget() const {
    return w_->widget;
}
QWidget* TWinControl::ClientWidget() const {
    return w_->client;
}
bool TWinControl::HasSurface() const {
    return w_->hasSurface;
}

QImage& TWinControl::Surface() {
    if (!w_->hasSurface) throw pfm::EPlatformError("Control '" + Name() + "' has no surface");
    // Returns the live image without painting what is pending; call Update() first when the pixels
    // must be current.
    return w_->surface.image;
}

void TWinControl::InvalidateRect(const TRect* rect, bool erase) {
    if (!w_->hasSurface) {
        // Without a surface the rectangle and the erase flag are ignored and Qt repaints the whole
        // widget.
        if (w_->widget) w_->widget->update();
        return;
    }
    w_->surface.Invalidate(rect ? ToQRect(*rect) : w_->surface.Rect(), erase);
}

void TWinControl::Invalidate() {
    InvalidateRect(nullptr, !(ControlStyle() & csOpaque));
}

void TWinControl::Update() {
    FlushCanvases(this);
    if (!w_->hasSurface) {
        if (w_->widget && w_->widget->isVisible()) w_->widget->repaint();
        return;
    }
    // Copied beforehand, because PaintPending empties the region and the flush still needs to know
    // what was painted.
    const QRegion region = w_->surface.dirty;
    PaintPending(this);
    // An area still dirty here means that nothing was painted, as while loading or inside a paint,
    // or that painting invalidated more. The immediate copy is then left out.
    if (w_->surface.dirty.isEmpty()) w_->surface.Flush(region, false);
}

void TWinControl::Repaint() {
    Invalidate();
    Update();
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    auto& d = ControlAccess::D(this);
    if (left == d.left && top == d.top && width == d.width && height == d.height) return;
    const bool sized = width != d.width || height != d.height;
    d.left = left;
    d.top = top;
    d.width = width;
    d.height = height;
    // Qt repaints what the moved widget uncovers, so unlike the base version this one does not
    // invalidate the parent.
    if (w_->widget) w_->widget->setGeometry(left, top, width, height);
    // Resized before Resized() is called, so its handlers find a surface of the new size.
    if (sized && w_->hasSurface && w_->client == w_->widget) ResizeSurface(this, width, height);
    if (sized) Resized();
}

void TWinControl::SetVisible(bool visible) {
    auto& d = ControlAccess::D(this);
    if (visible == d.visible) return;
    d.visible = visible;
    // A widget without a parent widget would open as a window of its own, so only the flag is
    // kept; SetParent applies it later.
    if (w_->widget && w_->widget->parentWidget()) w_->widget->setVisible(visible);
    VisibleChanged();
}

bool TWinControl::Showing() const {
    return w_->widget && w_->widget->isVisible();
}

void TWinControl::SetEnabled(bool enabled) {
    auto& d = ControlAccess::D(this);
    if (enabled == d.enabled) return;
    d.enabled = enabled;
    EnabledChanged();
}

void TWinControl::SetParent(TWinControl* parent) {
    if (parent == Parent()) return;
    TControl::SetParent(parent);
    if (!w_->widget) return;
    // Qt hides a widget when it changes parent, which is why visibility is set again below.
    // raise() matches the control's new place at the end of the parent's child list.
    w_->widget->setParent(parent ? parent->ClientWidget() : nullptr);
    auto& d = ControlAccess::D(this);
    w_->widget->setGeometry(d.left, d.top, d.width, d.height);
    if (parent) {
        w_->widget->raise();
        w_->widget->setVisible(d.visible);
    }
    ApplyFont();
}

void TWinControl::FontChanged() {
    TControl::FontChanged();
    ApplyFont();
    for (TControl* child : w_->children) {
        auto& cd = ControlAccess::D(child);
        if (!cd.parentFont) continue;
        cd.syncingFont = true;
        // The assignment fires the child's own OnChange, which calls its FontChanged, so the font
        // travels down the tree until it meets a child with ParentFont off.
        cd.font.Assign(*Font());
        cd.syncingFont = false;
    }
}

void TWinControl::ColorChanged() {
    TControl::ColorChanged();
    for (TControl* child : w_->children) {
        auto& cd = ControlAccess::D(child);
        // A child that has its own colour, or already the right one, ends the descent on its
        // branch.
        if (!cd.parentColor || cd.color == Color()) continue;
        cd.color = Color();
        child->ColorChanged();
    }
}

void TWinControl::EnabledChanged() {
    if (w_->widget) w_->widget->setEnabled(Enabled());
}

void TWinControl::ApplyFont() {
    // Controls with a surface draw their own text, so only those over an ordinary Qt widget need
    // its font and palette set.
    if (w_->hasSurface || !w_->widget) return;
    w_->widget->setFont(Font()->ToQFont());
    QPalette pal = w_->widget->palette();
    const QColor text = ToQColor(Font()->Color());
    // Disabled controls keep the palette's grey text.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::WindowText, text);
        pal.setColor(group, QPalette::ButtonText, text);
        pal.setColor(group, QPalette::Text, text);
    }
    w_->widget->setPalette(pal);
}

// ---------------------------------------------------------------------------------------------
// TCustomControl

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), canvas_(std::make_unique<TControlCanvas>(this)) {
    // PaintPending finds the canvas through this pointer and lends it the paint context before
    // calling Paint().
    ControlAccess::W(this).canvas = canvas_.get();
}

TCustomControl::~TCustomControl() {
    canvas_->FreeHandle();
    // canvas_ is destroyed before the TWinControl destructor runs, so the shared pointer must not
    // outlast it.
    ControlAccess::W(this).canvas = nullptr;
}

TCanvas* TCustomControl::Canvas() {
    return canvas_.get();
}

// ---------------------------------------------------------------------------------------------
// Device contexts of windows

DCHandle GetDC(TWinControl* control) {
    if (!control || !control->HasSurface())
        throw pfm::EPlatformError("No device context for this window");
    // Puts earlier drawing by the control's canvases on screen before the new context is handed
    // out.
    FlushCanvases(control);
    auto& w = ControlAccess::W(control);
    const TRect clip = control->ClientRect();
    QPointer<QWidget> sw(w.surface.widget.data());
    return DCHandle(std::make_unique<SurfaceDC>(&w.surface.image, TPoint{0, 0}, clip,
                                                [s = &w.surface, sw, clip] {
                                                    // The caller may hold the handle longer than the
                                                    // control lives, so the widget is tested before the
                                                    // surface is touched. The whole client area, as it
                                                    // was when GetDC was called, is copied, not just
                                                    // what was drawn.
                                                    if (sw) s->Flush(QRegion(ToQRect(clip)), true);
                                                }));
}

int ReleaseDC(TWinControl*, DCHandle& dc) {
    // Destroying the context is what triggers the flush; the control argument is not used.
    dc.reset();
    return 1;
}

TCustomForm* GetParentForm(TControl* control) {
    // The search starts with the control itself, so a form returns itself and a null control gives
    // nullptr.
    while (control) {
        if (auto* form = dynamic_cast<TCustomForm*>(control)) return form;
        control = control->Parent();
    }
    return nullptr;
}

bool pfm::Reachable(const QWidget* widget) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (!widget || !modal) return true;
    // Climbs from the widget's window through its parents, so a dialog opened on top of the modal
    // window still counts as reachable. A null widget, or no modal window at all, gives true
    // above.
    for (const QWidget* w = widget->window(); w; w = w->parentWidget())
        if (w == modal) return true;
    return false;
}
