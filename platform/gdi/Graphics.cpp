/*
 * Provides a font that reports its changes, a canvas that draws through a device context, and a
 * bitmap with a canvas of its own. A drawing call goes through Handle(), which creates the context
 * on demand and lets RequireState copy over whatever differs in Pen, Brush and Font; then the GDI
 * function runs and Changed() tells derived canvases. Bitmap operations that alter size, kind or
 * content build a new BitmapObject and hand it to Replace, which selects it into the existing
 * context, so a canvas pointer obtained earlier goes on drawing on the current image.
 */
#include "gdi/Graphics.h"

#include <algorithm>
#include <cstdlib>

#include "base/Errors.h"

// ---------------------------------------------------------------------------------------------
// TFont

void TFont::SetName(const std::string& name) {
    // An equal value returns before Changed(), so an OnChange handler that sets the same name
    // again does not recurse.
    if (name == name_) return;
    name_ = name;
    Changed();
}

void TFont::SetHeight(int pixels) {
    pixels = std::abs(pixels);  // the classic negative "character height" means the same here
    // Compared after the sign is dropped: SetHeight(-13) on a font of height 13 is no change and
    // fires nothing.
    if (pixels == height_) return;
    height_ = pixels;
    Changed();
}

void TFont::SetStyle(TFontStyles style) {
    if (style == style_) return;
    style_ = style;
    Changed();
}

void TFont::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    Changed();
}

// Writes the fields directly instead of using the setters, so OnChange fires once for the whole
// copy, even if the values were equal. The handler itself is not copied.
void TFont::Assign(const TFont& other) {
    if (&other == this) return;
    name_ = other.name_;
    height_ = other.height_;
    style_ = other.style_;
    color_ = other.color_;
    Changed();
}

FontInfo TFont::Info() const {
    // Underline and strike-out are not passed on here; ToQFont adds them itself. Style 5 (bold and
    // underline) gives bold true and italic false.
    return FontInfo{name_, height_, (style_ & fsBold) != 0, (style_ & fsItalic) != 0};
}

QFont TFont::ToQFont() const {
    QFont font = FontToQFont(Info());
    font.setUnderline((style_ & fsUnderline) != 0);
    font.setStrikeOut((style_ & fsStrikeOut) != 0);
    return font;
}

void TFont::Changed() {
    // Handlers get no sender, so they must know by other means which font changed.
    if (OnChange) OnChange(nullptr);
}

// ---------------------------------------------------------------------------------------------
// TCanvas

namespace {

PenStyle ToPenStyle(TPenStyle style) {
    switch (style) {
        case psDash:
            return PenStyle::Dash;
        case psDot:
            return PenStyle::Dot;
        case psClear:
            return PenStyle::Clear;
        default:
            return PenStyle::Solid;
    }
}

// Compares the values as set, before RequireState adjusts them: widths 0 and 1 count as different
// although both are applied as 1.
bool SamePen(const TPen& a, const TPen& b) {
    return a.Color == b.Color && a.Width == b.Width && a.Style == b.Style;
}
bool SameBrush(const TBrush& a, const TBrush& b) {
    return a.Color == b.Color && a.Style == b.Style;
}

// A memory context with the bitmap selected, for copying from a TBitmap without touching its
// own canvas state.
DCHandle SourceDC(HDC compatible, TBitmap& bitmap) {
    DCHandle dc = CreateCompatibleDC(compatible);
    SelectObject(dc, bitmap.Handle());
    return dc;
}

// Monochrome bitmaps copy as black and white, whatever the destination's text colours.
class MonoColours {
  public:
    // A null dc_ doubles as the "nothing to do" mark, so for a colour bitmap the destructor
    // restores nothing either.
    MonoColours(HDC dc, bool mono) : dc_(mono ? dc : nullptr) {
        if (!dc_) return;
        text_ = SetTextColor(dc_, RGB(0, 0, 0));
        bk_ = SetBkColor(dc_, RGB(255, 255, 255));
    }
    ~MonoColours() {
        if (!dc_) return;
        // The old colours must come back: RequireState compares the canvas objects with its cache,
        // not with the context, and would not notice that text had been left black on white.
        SetTextColor(dc_, text_);
        SetBkColor(dc_, bk_);
    }
    MonoColours(const MonoColours&) = delete;
    MonoColours& operator=(const MonoColours&) = delete;

  private:
    HDC dc_;
    COLORREF text_ = 0, bk_ = 0;
};

}  // namespace

TCanvas::TCanvas() = default;
TCanvas::~TCanvas() = default;

HDC TCanvas::Handle() {
    if (!dc_) {
        CreateHandle();
        // A new context may get the address of an earlier one. Clearing applied_ keeps the pointer
        // comparison in RequireState from taking it for a context that is already set up.
        applied_ = nullptr;
    }
    if (!dc_) throw pfm::EPlatformError("Canvas does not allow drawing");
    // Runs on each request, which is how an assignment such as Pen.Color reaches the context
    // without any notification from the pen.
    RequireState();
    return dc_;
}

void TCanvas::SetHandle(HDC dc) {
    dc_ = dc;
    applied_ = nullptr;
}

void TCanvas::RequireState() {
    if (!dc_) return;
    const bool fresh = applied_ != dc_;
    if (fresh || !SamePen(Pen, appliedPen_)) {
        dc_->penColor = ColorToRGB(Pen.Color);
        dc_->penWidth = std::max(1, Pen.Width);
        dc_->penStyle = ToPenStyle(Pen.Style);
        appliedPen_ = Pen;
    }
    if (fresh || !SameBrush(Brush, appliedBrush_)) {
        // Set for a clear brush too; BrushCopy fills with this colour whatever the style is.
        dc_->brushColor = ColorToRGB(Brush.Color);
        if (Brush.Style == bsClear) {
            dc_->brushStyle = BrushStyle::Clear;
            dc_->bkMode = TRANSPARENT;
        } else {
            dc_->brushStyle = BrushStyle::Solid;
            dc_->bkColor = dc_->brushColor;
            dc_->bkMode = OPAQUE;
        }
        appliedBrush_ = Brush;
    }
    const FontInfo info = Font.Info();
    if (fresh || info != appliedFont_ || Font.Color() != appliedFontColor_) {
        dc_->font = info;
        dc_->textColor = ColorToRGB(Font.Color());
        appliedFont_ = info;
        appliedFontColor_ = Font.Color();
    }
    // Recorded last: if copying the font throws on a new context, the next call still treats that
    // context as fresh and applies everything again.
    applied_ = dc_;
}

void TCanvas::MoveTo(int x, int y) {
    // Moving the pen draws nothing, so Changed() is not called.
    MoveToEx(Handle(), x, y);
}
// The :: in this and the following methods selects the GDI function; the bare name would find the
// canvas method.
void TCanvas::LineTo(int x, int y) {
    ::LineTo(Handle(), x, y);
    Changed();
}
void TCanvas::Rectangle(int l, int t, int r, int b) {
    ::Rectangle(Handle(), l, t, r, b);
    Changed();
}
void TCanvas::RoundRect(int l, int t, int r, int b, int ellipseW, int ellipseH) {
    ::RoundRect(Handle(), l, t, r, b, ellipseW, ellipseH);
    Changed();
}
void TCanvas::Ellipse(int l, int t, int r, int b) {
    ::Ellipse(Handle(), l, t, r, b);
    Changed();
}
void TCanvas::Polygon(const std::vector<TPoint>& points) {
    ::Polygon(Handle(), points);
    Changed();
}
void TCanvas::Arc(int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
    ::Arc(Handle(), l, t, r, b, x3, y3, x4, y4);
    Changed();
}

void TCanvas::FillRect(const TRect& r) {
    HDC dc = Handle();
    // Handle() has just brought the context up to date, so its brushStyle and resolved brushColor
    // can stand in for Brush. With a clear brush nothing is drawn and Changed() is skipped.
    if (dc->brushStyle == BrushStyle::Clear) return;
    FillSolidRect(dc, r, dc->brushColor);
    Changed();
}

void TCanvas::FrameRect(const TRect& r) {
    HDC dc = Handle();
    if (dc->brushStyle == BrushStyle::Clear) return;
    ::FrameRect(dc, r);
    Changed();
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    HDC dc = Handle();
    ExtTextOut(dc, x, y, 0, nullptr, text);
    // Text 40 pixels wide drawn at (10, 5) leaves the pen at (50, 5).
    dc->penPos = {x + GetTextExtent(dc, text).X, y};
    Changed();
}

int TCanvas::TextWidth(const std::string& text) {
    return GetTextExtent(Handle(), text).X;
}
int TCanvas::TextHeight(const std::string& text) {
    return GetTextExtent(Handle(), text).Y;
}

void TCanvas::Draw(int x, int y, TBitmap& bitmap) {
    // Tested before Handle(), so an empty bitmap neither creates a context nor raises an error on
    // a canvas that has none.
    if (bitmap.Empty()) return;
    HDC dc = Handle();
    DCHandle src = SourceDC(dc, bitmap);
    MonoColours bw(dc, bitmap.Monochrome());
    BitBlt(dc, x, y, bitmap.Width(), bitmap.Height(), src, 0, 0, SRCCOPY);
    Changed();
}

void TCanvas::StretchDraw(const TRect& dest, TBitmap& bitmap) {
    if (bitmap.Empty()) return;
    HDC dc = Handle();
    DCHandle src = SourceDC(dc, bitmap);
    MonoColours bw(dc, bitmap.Monochrome());
    StretchBlt(dc, dest.Left, dest.Top, dest.Width(), dest.Height(), src, 0, 0, bitmap.Width(),
               bitmap.Height(), SRCCOPY);
    Changed();
}

// Splits the picture with two complementary masks and joins the halves with OR. With red as the
// transparent colour, a red pixel has mask 1 and inverse 0: work becomes black, brush keeps its
// colour, and the OR gives the brush colour. A blue pixel has mask 0 and inverse 1: work stays
// blue, brush becomes black, and the OR gives blue.
void TCanvas::BrushCopy(const TRect& dest, TBitmap& bitmap, const TRect& source,
                        TColor transparent) {
    if (bitmap.Empty() || source.IsEmpty() || dest.IsEmpty()) return;
    HDC dc = Handle();
    const int w = source.Width(), h = source.Height();
    DCHandle src = SourceDC(dc, bitmap);

    // The source in colour (a one-bit bitmap as black and white).
    DCHandle work = CreateCompatibleDC(dc);
    // The work is done off screen at source size. Scaling comes last, so the exact colour
    // comparison sees unscaled pixels and the destination receives just the finished picture.
    SelectObject(work, CreateBitmap(w, h, 1, 32));
    BitBlt(work, 0, 0, w, h, src, source.Left, source.Top, SRCCOPY);

    // mask: 1 where the pixel is exactly the transparent colour; inverse: 1 elsewhere.
    DCHandle mask = CreateCompatibleDC(dc);
    SelectObject(mask, CreateBitmap(w, h, 1, 1));
    // A copy from colour to one bit yields 1 where the pixel equals the source context's
    // background colour, so the transparent colour has to be set on work, not on mask.
    SetBkColor(work, ColorToRGB(transparent));
    BitBlt(mask, 0, 0, w, h, work, 0, 0, SRCCOPY);
    DCHandle inverse = CreateCompatibleDC(dc);
    SelectObject(inverse, CreateBitmap(w, h, 1, 1));
    BitBlt(inverse, 0, 0, w, h, mask, 0, 0, NOTSRCCOPY);

    // A mask meeting colour turns 1 into white and 0 into black, so AND keeps or clears.
    SetBkColor(work, RGB(255, 255, 255));
    SetTextColor(work, RGB(0, 0, 0));
    BitBlt(work, 0, 0, w, h, inverse, 0, 0, SRCAND);
    DCHandle brush = CreateCompatibleDC(dc);
    SelectObject(brush, CreateBitmap(w, h, 1, 32));
    FillSolidRect(brush, Rect(0, 0, w, h), dc->brushColor);
    BitBlt(brush, 0, 0, w, h, mask, 0, 0, SRCAND);
    BitBlt(work, 0, 0, w, h, brush, 0, 0, SRCPAINT);

    StretchBlt(dc, dest.Left, dest.Top, dest.Width(), dest.Height(), work, 0, 0, w, h, SRCCOPY);
    Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect) {
    // Calling Handle() on the source as well creates its context if needed and applies its pen,
    // brush and font, so either canvas can raise the error. Changed() runs for the destination
    // alone.
    HDC dc = Handle();
    StretchBlt(dc, dest.Left, dest.Top, dest.Width(), dest.Height(), source.Handle(),
               sourceRect.Left, sourceRect.Top, sourceRect.Width(), sourceRect.Height(), SRCCOPY);
    Changed();
}

TColor TCanvas::Pixel(int x, int y) {
    return TColor(GetPixel(Handle(), x, y));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    ::SetPixel(Handle(), x, y, ColorToRGB(color));
    Changed();
}

// ---------------------------------------------------------------------------------------------
// TBitmap

namespace {

int Luminance(QRgb c) {
    // The weights add up to 1000, so the result stays within 0 to 255. Pure green gives 149 and
    // pure red 76, so at the threshold of 128 in MonochromeFrom green turns white and red black.
    return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000;
}

// One-bit pictures: a one-bit image, or an indexed one of exactly black and white.
bool IsMonochromeImage(const QImage& image) {
    // The colour table is not examined for these formats. MonochromeFrom converts through RGB32,
    // so the table's actual colours decide which pixels turn white.
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB)
        return true;
    if (image.format() != QImage::Format_Indexed8 || image.colorCount() != 2) return false;
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    // Forces both entries opaque so that they compare by colour alone, whatever alpha the table
    // holds.
    const QRgb a = image.color(0) | 0xFF000000u, b = image.color(1) | 0xFF000000u;
    return (a == black && b == white) || (a == white && b == black);
}

HBITMAP MonochromeFrom(const QImage& image) {
    auto bitmap = std::make_shared<BitmapObject>(image.width(), image.height(), true);
    QImage& bits = bitmap->Image();
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* dst = bits.scanLine(y);
        // One-bit bitmaps are stored here as one byte per pixel, 1 for white and 0 for black.
        // Resized relies on the same layout.
        for (int x = 0; x < rgb.width(); ++x) dst[x] = Luminance(src[x]) >= 128 ? 1 : 0;
    }
    return bitmap;
}

// A new bitmap of the given size and kind: white, with the overlapping pixels of `old`.
HBITMAP Resized(const HBITMAP& old, int w, int h, bool mono) {
    auto bitmap = std::make_shared<BitmapObject>(w, h, mono);
    QImage& image = bitmap->Image();
    if (image.isNull()) return bitmap;
    if (mono)
        image.fill(1);
    else
        image.fill(qRgb(255, 255, 255));
    if (old && !old->Image().isNull()) {
        const QImage& from = old->Image();
        const int cw = std::min(w, from.width()), ch = std::min(h, from.height());
        // The copy assumes that `old` is of the same kind as the new bitmap; SetSize ensures this
        // by passing the current Monochrome(). Going from 100 × 50 to 80 × 60 in colour copies 50
        // rows of 320 bytes and leaves the last 10 rows white.
        const int bytes = mono ? 1 : 4;
        for (int y = 0; y < ch; ++y)
            std::copy_n(from.constScanLine(y), cw * bytes, image.scanLine(y));
    }
    return bitmap;
}

}  // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height) {
    SetSize(width, height);
}

TBitmap::~TBitmap() {
    // The canvas holds the context without owning it, so it goes first. Left to themselves the
    // members would be destroyed in reverse order of declaration, the context before the canvas.
    canvas_.reset();
    dc_.reset();
}

int TBitmap::Width() const {
    return bitmap_ ? bitmap_->Width() : 0;
}
int TBitmap::Height() const {
    return bitmap_ ? bitmap_->Height() : 0;
}
void TBitmap::SetWidth(int w) {
    SetSize(w, Height());
}
void TBitmap::SetHeight(int h) {
    SetSize(Width(), h);
}

void TBitmap::SetSize(int w, int h) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    // Without a bitmap the size reads as 0 × 0, so bitmap_ is tested too; SetSize(0, 0) then still
    // creates an object.
    if (bitmap_ && w == Width() && h == Height()) return;
    Replace(Resized(bitmap_, w, h, Monochrome()));
}

bool TBitmap::Empty() const {
    return !bitmap_ || Width() == 0 || Height() == 0;
}
bool TBitmap::Monochrome() const {
    return bitmap_ && bitmap_->Monochrome();
}

void TBitmap::SetMonochrome(bool mono) {
    if (mono == Monochrome()) return;
    // With no pixels to convert, a new object of the same size takes on the requested kind.
    if (!bitmap_ || bitmap_->Image().isNull()) {
        Replace(std::make_shared<BitmapObject>(Width(), Height(), mono));
    } else if (mono) {
        // Reduces by brightness, so switching back to colour later does not bring the earlier
        // colours back.
        Replace(MonochromeFrom(bitmap_->Image()));
    } else {
        Replace(std::make_shared<BitmapObject>(bitmap_->Image()));
    }
}

void TBitmap::Assign(const TBitmap* other) {
    if (other == this) return;
    if (!other || !other->bitmap_) {
        Replace(nullptr);
        return;
    }
    // Makes an object of its own instead of sharing the handle, so later drawing on one bitmap
    // does not show in the other.
    Replace(std::make_shared<BitmapObject>(*other->bitmap_));
}

bool TBitmap::LoadFromFile(const QString& path) {
    QImage image;
    // A failed load returns before anything is replaced, so the current picture stays.
    if (!image.load(path)) return false;
    LoadFromImage(image);
    return true;
}

void TBitmap::LoadFromImage(const QImage& image) {
    if (image.isNull())
        Replace(nullptr);
    else if (IsMonochromeImage(image))
        Replace(MonochromeFrom(image));
    else
        Replace(std::make_shared<BitmapObject>(image));
}

QImage TBitmap::ToImage() const {
    if (!bitmap_ || bitmap_->Image().isNull()) return {};
    return bitmap_->Image().convertToFormat(QImage::Format_RGB32);
}

TColor TBitmap::PixelColor(int x, int y) const {
    if (!bitmap_ || !bitmap_->Image().valid(x, y)) return clNone;
    const QRgb c = bitmap_->Image().pixel(x, y);
    return TColor(RGB(qRed(c), qGreen(c), qBlue(c)));
}

TCanvas* TBitmap::Canvas() {
    // Built on first use and kept until the bitmap is destroyed. If there is no image yet, nothing
    // is selected here and a later Replace does it.
    if (!canvas_) {
        dc_ = CreateCompatibleDC(nullptr);
        if (bitmap_) SelectObject(dc_, bitmap_);
        canvas_ = std::make_unique<TCanvas>();
        canvas_->SetHandle(dc_);
    }
    return canvas_.get();
}

HBITMAP TBitmap::Handle() {
    return bitmap_;
}

void TBitmap::Replace(HBITMAP bitmap) {
    bitmap_ = std::move(bitmap);
    if (!dc_) return;
    // Reselecting also resets the context's clip to the new size.
    SelectObject(dc_, bitmap_ ? bitmap_ : CreateBitmap(1, 1, 1, 1));
}
