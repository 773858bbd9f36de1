#include "controls/Animate.h"

#include "base/Classes.h"
#include "widgets/FormLoader.h"

TAnimateImage::TAnimateImage(TComponent* AOwner)
    : TCustomControl(AOwner), glyph_(std::make_unique<TBitmap>()) {
    SetControlStyle(ControlStyle() | csOpaque);
    frameTimer_ = new TTimer(this);
    // Idle, disabled and without a handler, until the animation starts.
    frameTimer_->SetEnabled(false);
    frameTimer_->SetInterval(kDefaultInterval);
    SetTabStop(false);
    SetBounds(Left(), Top(), 32, 32);
}

TAnimateImage::~TAnimateImage() {
    // OnStop may throw; a destructor must not, so it goes to the error box like any handler.
    RunGuarded([this] { SetActive(false); });
    glyph_.reset();
}

void TAnimateImage::SetActive(bool value) {
    if (value == active_) return;
    if (value) {
        frameTimer_->SetOnTimer([this](TObject* Sender) { NextFrame(Sender); });
        try {
            frameTimer_->SetEnabled(true);
        } catch (...) {
            frameTimer_->SetOnTimer(nullptr);  // stays in the stopped state
            throw;
        }
        active_ = frameTimer_->Enabled();
        DoStart();
    } else {
        frameTimer_->SetEnabled(false);
        frameTimer_->SetOnTimer(nullptr);
        active_ = false;
        DoStop();
    }
}

void TAnimateImage::SetAutoSize(bool value) {
    if (value == autoSize_) return;
    autoSize_ = value;
    AdjustToFrame();
    Invalidate();
}

void TAnimateImage::SetGlyph(const TBitmap* value) {
    glyph_->Assign(value);
    if (value && !value->Empty())
        transparentColor_ =
            value->Monochrome() ? clWhite : value->PixelColor(0, value->Height() - 1);
    DeriveFrames();
    AdjustToFrame();
    Invalidate();
}

void TAnimateImage::SetGlyphNum(int value) {
    if (value == glyphNum_ || value >= numGlyphs_ || value < 0) return;
    glyphNum_ = value;
    Invalidate();
}

std::uint16_t TAnimateImage::Interval() const {
    return std::uint16_t(frameTimer_->Interval());
}

void TAnimateImage::SetInterval(std::uint16_t milliseconds) {
    frameTimer_->SetInterval(milliseconds);
}

void TAnimateImage::SetNumGlyphs(int value) {
    numGlyphs_ = value;
    glyphNum_ = 0;
    UpdateFrameSize();
    AdjustToFrame();
    Invalidate();
}

void TAnimateImage::SetTransparentColor(TColor value) {
    if (value == transparentColor_) return;
    transparentColor_ = value;
    Invalidate();
}

void TAnimateImage::DoStart() {
    if (OnStart) OnStart(this);
}

void TAnimateImage::DoStop() {
    if (OnStop) OnStop(this);
}

void TAnimateImage::Loaded() {
    TCustomControl::Loaded();
    // The picture was read straight into Glyph; the stored bounds stand until the next resize.
    UpdateFrameSize();
}

void TAnimateImage::Resized() {
    TCustomControl::Resized();
    AdjustToFrame();
}

void TAnimateImage::UpdateFrameSize() {
    frameHeight_ = glyph_->Height();
    // Nothing can be drawn with a negative count; it counts as one frame, like 0.
    if (numGlyphs_ <= 0) numGlyphs_ = 1;
    // A width that does not divide evenly leaves the rightmost columns unused.
    frameWidth_ = numGlyphs_ == 1 ? glyph_->Width() : glyph_->Width() / numGlyphs_;
}

void TAnimateImage::DeriveFrames() {
    frameWidth_ = frameHeight_ = numGlyphs_ = glyphNum_ = 0;
    if (glyph_->Empty()) return;
    // Frames are taken as square; a picture narrower than tall becomes one frame.
    numGlyphs_ = glyph_->Width() / glyph_->Height();
    UpdateFrameSize();
}

void TAnimateImage::AdjustToFrame() {
    if (ComponentState() & csLoading) return;
    if (!autoSize_ || frameWidth_ <= 0 || frameHeight_ <= 0) return;
    SetBounds(Left(), Top(), frameWidth_ + 2, frameHeight_ + 2);
}

void TAnimateImage::PaintFrame() {
    if (glyph_->Empty()) return;
    TBitmap frame(frameWidth_, frameHeight_);
    const TRect source = Bounds(glyphNum_ * frameWidth_, 0, frameWidth_, frameHeight_);
    frame.Canvas()->Brush.Color = Color();
    frame.Canvas()->BrushCopy(Rect(0, 0, frameWidth_, frameHeight_), *glyph_, source,
                              transparentColor_);
    // The one-pixel margin is left to the background the window system erased.
    TRect dest = ClientRect();
    InflateRect(dest, -1, -1);
    Canvas()->StretchDraw(dest, frame);
}

void TAnimateImage::Paint() {
    TCanvas* canvas = Canvas();
    canvas->Brush.Color = Color();
    if (ComponentState() & csDesigning) {
        canvas->Pen.Style = psDash;
        canvas->Brush.Style = bsClear;
        canvas->Rectangle(0, 0, Width(), Height());
    }
    PaintFrame();
}

void TAnimateImage::NextFrame(TObject*) {
    if (glyphNum_ < numGlyphs_ - 1)
        ++glyphNum_;
    else
        glyphNum_ = 0;
    // Straight onto the window: no invalidation, no erase; the context is released (and what
    // was drawn flushed to the screen) also when painting fails.
    DCHandle dc = GetDC(this);
    TCanvas* canvas = Canvas();
    canvas->SetHandle(dc);
    struct Detach {
        TCanvas* canvas;
        ~Detach() { canvas->SetHandle(nullptr); }
    } detach{canvas};
    PaintFrame();
}

// What stored form data may set, in declaration order.
namespace {
using A = TAnimateImage;
const pfm::TKindRegistration kAnimateImageKind(pfm::NewKind(
    "TAnimateImage", "TCustomControl", [](TComponent* owner) { return new A(owner); },
    pfm::TPlacement::Control, false,
    {
        pfm::BooleanProperty<A>("Active", std::nullopt, [](A& c, bool v) { c.SetActive(v); }),
        pfm::BooleanProperty<A>("AutoSize", A::kDefaultAutoSize,
                                [](A& c, bool v) { c.SetAutoSize(v); }),
        // Read straight into the control's own picture, past the Glyph setter.
        pfm::PictureProperty<A>("Glyph",
                                [](A& c, const std::string& path) {
                                    return c.Glyph()->LoadFromFile(QString::fromStdString(path));
                                }),
        pfm::IntegerProperty<A>("GlyphNum", std::nullopt,
                                [](A& c, long long v) { c.SetGlyphNum(int(v)); }),
        pfm::IntegerProperty<A>("Interval", A::kDefaultInterval,
                                [](A& c, long long v) { c.SetInterval(std::uint16_t(v)); }),
        pfm::IntegerProperty<A>("NumGlyphs", A::kDefaultNumGlyphs,
                                [](A& c, long long v) { c.SetNumGlyphs(int(v)); }),
        pfm::ColorProperty<A>("TransparentColor", A::kDefaultTransparentColor,
                              [](A& c, TColor v) { c.SetTransparentColor(v); }),
        pfm::EventProperty<A>("OnStart", &A::OnStart),
        pfm::EventProperty<A>("OnStop", &A::OnStop),
    }));
}  // namespace
