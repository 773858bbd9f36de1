/*
 * Runs a timer on top of QTimer and paints a few simple controls. The timer's setters lead to
 * UpdateTimer, which decides whether the QTimer starts; a timeout then goes through Tick and the
 * guarded Timer to the handler. The controls' property setters store a value and call Invalidate,
 * leaving the drawing to a later Paint that reads the stored fields. Panels and box bevels share
 * Frame3D, which shrinks the rectangle it is given so that the next ring falls inside the last.
 */
#include "widgets/ExtCtrls.h"

#include <QTimer>

#include "base/Errors.h"
#include "base/HooksPrivate.h"

// ---------------------------------------------------------------------------------------------
// TTimer

struct TTimer::Impl {
    QTimer timer;
};

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), impl_(std::make_unique<Impl>()) {
    impl_->timer.setTimerType(Qt::PreciseTimer);
    // With the QTimer itself as context, the connection ends when impl_ is destroyed, so the
    // captured this is not used after its owner has gone.
    QObject::connect(&impl_->timer, &QTimer::timeout, &impl_->timer, [this] { Tick(); });
}

TTimer::~TTimer() {
    impl_->timer.stop();
}

void TTimer::SetInterval(unsigned milliseconds) {
    if (milliseconds == interval_) return;
    interval_ = milliseconds;
    UpdateTimer();
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    UpdateTimer();
}

// Unlike the other setters this one compares nothing, so assigning the same handler again also
// restarts the countdown.
void TTimer::SetOnTimer(TNotifyEvent handler) {
    onTimer_ = std::move(handler);
    UpdateTimer();
}

bool TTimer::Running() const {
    return impl_->timer.isActive();
}

void TTimer::UpdateTimer() {
    // Stopping first makes a restart count a full interval and leaves nothing running when a
    // condition below fails. With no handler, for example, the timer stays idle until SetOnTimer
    // comes here again.
    impl_->timer.stop();
    if (!enabled_ || interval_ == 0 || !onTimer_) return;
    if (pfm::detail::TimerAllocationFails()) {
        // Cleared before the throw so that Enabled agrees with the stopped QTimer; a later
        // SetEnabled(true) then passes its equality check and tries again.
        enabled_ = false;
        throw pfm::EPlatformError("Not enough timers available");
    }
    impl_->timer.start(int(interval_));
}

void TTimer::Tick() {
    // Tick is public and can be called without a timeout, so a stopped timer is turned away here.
    if (!Running()) return;
    RunGuarded([this] { Timer(); });
}

void TTimer::Timer() {
    if (onTimer_) onTimer_(this);
}

// ---------------------------------------------------------------------------------------------
// 3D frames

namespace {
// PaintFrame handles bvNone and bvSpace itself; here anything but bvLowered gets the raised
// colours.
TColor TopColor(TPanelBevel bevel) {
    return bevel == bvLowered ? clBtnShadow : clBtnHighlight;
}
TColor BottomColor(TPanelBevel bevel) {
    return bevel == bvLowered ? clBtnHighlight : clBtnShadow;
}
}  // namespace

// Each pass paints a ring one pixel wide. For {0, 0, 10, 5} the top covers columns 0 to 8 and the
// left rows 0 to 3; the bottom colour then takes column 9 and row 4 whole, with the corners at
// both ends, and rect becomes {1, 1, 9, 4}. A width too large for the rectangle stops once rect is
// empty.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width) {
    canvas->Brush.Style = bsSolid;
    for (int i = 0; i < width && !rect.IsEmpty(); ++i) {
        const TRect& r = rect;
        canvas->Brush.Color = topColor;
        canvas->FillRect(TRect{r.Left, r.Top, r.Right - 1, r.Top + 1});
        canvas->FillRect(TRect{r.Left, r.Top, r.Left + 1, r.Bottom - 1});
        canvas->Brush.Color = bottomColor;
        canvas->FillRect(TRect{r.Right - 1, r.Top, r.Right, r.Bottom});
        canvas->FillRect(TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom});
        // r refers to rect itself, so this has to come after the four fills.
        InflateRect(rect, -1, -1);
    }
}

// ---------------------------------------------------------------------------------------------
// TCustomPanel

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    SetControlStyle(ControlStyle() | csAcceptsControls);
    SetColor(clBtnFace);
    SetBounds(0, 0, 185, 41);
}

void TCustomPanel::SetBevelOuter(TPanelBevel bevel) {
    if (bevel == bevelOuter_) return;
    bevelOuter_ = bevel;
    Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel bevel) {
    if (bevel == bevelInner_) return;
    bevelInner_ = bevel;
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int width) {
    // Clamped before the comparison, so asking for 0 when the width is already 1 causes no
    // repaint.
    if (width < 1) width = 1;
    if (width == bevelWidth_) return;
    bevelWidth_ = width;
    Invalidate();
}

void TCustomPanel::SetBorderWidth(int width) {
    if (width < 0) width = 0;
    if (width == borderWidth_) return;
    borderWidth_ = width;
    Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    Invalidate();
}

// Each Frame3D call narrows r, so the calls run from the edge inwards. bvSpace takes up BevelWidth
// pixels in the panel's own colour, while bvNone takes none. With the default bevels a client area
// of 185 × 41 leaves {1, 1, 184, 40} to be filled and returned.
TRect TCustomPanel::PaintFrame() {
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    if (bevelOuter_ != bvNone && bevelOuter_ != bvSpace)
        Frame3D(canvas, r, TopColor(bevelOuter_), BottomColor(bevelOuter_), bevelWidth_);
    else if (bevelOuter_ == bvSpace)
        Frame3D(canvas, r, Color(), Color(), bevelWidth_);
    Frame3D(canvas, r, Color(), Color(), borderWidth_);
    if (bevelInner_ != bvNone && bevelInner_ != bvSpace)
        Frame3D(canvas, r, TopColor(bevelInner_), BottomColor(bevelInner_), bevelWidth_);
    else if (bevelInner_ == bvSpace)
        Frame3D(canvas, r, Color(), Color(), bevelWidth_);
    canvas->Brush.Style = bsSolid;
    canvas->Brush.Color = Color();
    if (!r.IsEmpty()) canvas->FillRect(r);
    return r;
}

void TCustomPanel::Paint() {
    const TRect r = PaintFrame();
    if (Caption().empty() || r.IsEmpty()) return;
    TCanvas* canvas = Canvas();
    // The canvas needs the control's font before the caption is measured, or the position would be
    // worked out for another font.
    canvas->Font.Assign(*Font());
    canvas->Brush.Style = bsClear;
    const int w = canvas->TextWidth(Caption());
    const int h = canvas->TextHeight(Caption());
    // In an interior from 1 to 184 a caption 43 wide starts at 1 + (183 - 43) / 2 = 71; one wider
    // than the interior starts to the left of it.
    int x = r.Left + (r.Width() - w) / 2;
    if (alignment_ == taLeftJustify) x = r.Left;
    if (alignment_ == taRightJustify) x = r.Right - w;
    canvas->TextOut(x, r.Top + (r.Height() - h) / 2, Caption());
    canvas->Brush.Style = bsSolid;
}

void TCustomPanel::TextChanged() {
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// TBevel

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape shape) {
    if (shape == shape_) return;
    shape_ = shape;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle style) {
    if (style == style_) return;
    style_ = style;
    Invalidate();
}

void TBevel::Paint() {
    TCanvas* c = Canvas();
    const TColor first = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
    const TColor second = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
    const int w = Width(), h = Height();
    auto fill = [c](TColor color, const TRect& r) {
        c->Brush.Style = bsSolid;
        c->Brush.Color = color;
        c->FillRect(r);
    };
    switch (shape_) {
        case bsBox: {
            TRect r{0, 0, w, h};
            Frame3D(c, r, first, second, 1);
            break;
        }
        case bsFrame: {
            // An etched frame: the second colour one pixel down and right of the first.
            c->Brush.Style = bsSolid;
            // The second colour goes down first, so that where the frames cross, as at (1, h - 2),
            // the first colour stays on top.
            c->Brush.Color = second;
            c->FrameRect(TRect{1, 1, w, h});
            c->Brush.Color = first;
            c->FrameRect(TRect{0, 0, w - 1, h - 1});
            break;
        }
        case bsTopLine:
            fill(first, TRect{0, 0, w, 1});
            fill(second, TRect{0, 1, w, 2});
            break;
        case bsBottomLine:
            fill(first, TRect{0, h - 2, w, h - 1});
            fill(second, TRect{0, h - 1, w, h});
            break;
        case bsLeftLine:
            fill(first, TRect{0, 0, 1, h});
            fill(second, TRect{1, 0, 2, h});
            break;
        case bsRightLine:
            fill(first, TRect{w - 2, 0, w - 1, h});
            fill(second, TRect{w - 1, 0, w, h});
            break;
        case bsSpacer:
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// TImage

TImage::TImage(TComponent* AOwner)
    : TGraphicControl(AOwner), picture_(std::make_unique<TBitmap>()) {
    SetBounds(0, 0, 105, 105);
}

TImage::~TImage() = default;

TBitmap* TImage::Picture() {
    return picture_.get();
}

void TImage::SetPicture(const TBitmap* bitmap) {
    picture_->Assign(bitmap);
    PictureChanged();
}

bool TImage::LoadPicture(const QString& path) {
    const bool ok = picture_->LoadFromFile(path);
    // Runs after a failed load too, so the control is repainted from whatever the bitmap now
    // holds.
    PictureChanged();
    return ok;
}

void TImage::LoadPicture(const QImage& image) {
    picture_->LoadFromImage(image);
    PictureChanged();
}

void TImage::PictureChanged() {
    // An empty picture leaves the control's size alone.
    if (autoSize_ && !picture_->Empty())
        SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
    Invalidate();
}

void TImage::SetAutoSize(bool autoSize) {
    if (autoSize == autoSize_) return;
    autoSize_ = autoSize;
    // Switching on has to fit a picture that is already loaded; switching off keeps the present
    // size.
    if (autoSize_) PictureChanged();
}

void TImage::Paint() {
    if (!picture_->Empty()) Canvas()->Draw(0, 0, *picture_);
}

// ---------------------------------------------------------------------------------------------
// TPaintBox

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 105, 105);
}

void TPaintBox::Paint() {
    if (ComponentState() & csDesigning) {
        TCanvas* c = Canvas();
        c->Pen.Style = psDash;
        c->Brush.Style = bsClear;
        c->Rectangle(0, 0, Width(), Height());
        // Both styles go back to solid before OnPaint, so the handler does not start with the
        // dashed pen or the clear brush.
        c->Pen.Style = psSolid;
        c->Brush.Style = bsSolid;
    }
    if (OnPaint) OnPaint(this);
}
