/*
 * Draws pixels, block copies, text and shapes into QImages. A drawing call first has RasterOf turn
 * its context into a Raster, which finds the target image, brings it to a format the pixel loops
 * can handle and works out the visible rectangle. Logical coordinates then become target pixels by
 * adding the origin, and writes are held to that rectangle. Colours, pen, brush and font live in
 * the context and are read at the moment of drawing, so they must be set beforehand. One-bit
 * images hold a byte per pixel; drawn colours reach them by brightness, while StretchBlt compares
 * with a background colour instead.
 */
#include "gdi/Gdi.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

// ---------------------------------------------------------------------------------------------
// Bitmaps

namespace {

QVector<QRgb> MonoColorTable() {
    return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
}

QImage NewImage(int width, int height, bool mono) {
    // QImage has no empty image with a size, so such a bitmap gets a null image and BitmapObject
    // remembers the dimensions itself.
    if (width <= 0 || height <= 0) return {};
    QImage image(width, height, mono ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (mono) {
        image.setColorTable(MonoColorTable());
        // For an indexed image the fill value is a table index, and index 0 is black.
        image.fill(0);
    } else {
        image.fill(qRgb(0, 0, 0));
    }
    return image;
}

}  // namespace

// NewImage sees the raw size while the stored size is clamped: -5 × 10 gives a null image and a
// reported size of 0 × 10.
BitmapObject::BitmapObject(int width, int height, bool monochrome)
    : image_(NewImage(width, height, monochrome)),
      mono_(monochrome),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)) {}

BitmapObject::BitmapObject(const QImage& image)
    : image_(image.convertToFormat(QImage::Format_RGB32)),
      mono_(false),
      width_(image.width()),
      height_(image.height()) {}

int BitmapObject::Width() const {
    return width_;
}
int BitmapObject::Height() const {
    return height_;
}
bool BitmapObject::Monochrome() const {
    return mono_;
}
QImage& BitmapObject::Image() {
    return image_;
}
const QImage& BitmapObject::Image() const {
    return image_;
}

// ---------------------------------------------------------------------------------------------
// Contexts

namespace {

// A memory context: whatever bitmap is selected is its target.
class MemoryDC final : public DC {
  public:
    MemoryDC() = default;
};

}  // namespace

DC::~DC() = default;

// A selected bitmap takes precedence over a surface. One without pixels yields nullptr rather than
// a null image, so callers need a single pointer test. The pointer belongs to the bitmap or the
// surface's owner and is good only while that lives.
QImage* DC::Target() {
    if (selected_) return selected_->Image().isNull() ? nullptr : &selected_->Image();
    return surface_;
}

bool DC::TargetMonochrome() const {
    return selected_ ? selected_->Monochrome() : surfaceMono_;
}

// The selected bitmap has to go, because Target would otherwise keep preferring it. The image is
// only pointed to, so it must outlive the attachment.
void DC::AttachSurface(QImage* image, TPoint o, TRect c) {
    selected_.reset();
    surface_ = image;
    surfaceMono_ = false;
    origin = o;
    clip = c;
}

DCHandle::DCHandle(std::unique_ptr<DC> dc) : dc_(std::move(dc)) {}
DCHandle::DCHandle(DCHandle&& other) noexcept : dc_(std::move(other.dc_)) {}
DCHandle& DCHandle::operator=(DCHandle&& other) noexcept {
    if (this != &other) {
        // The old context is destroyed before the new one is taken over; the self-assignment test
        // keeps a handle from destroying its own context here.
        reset();
        dc_ = std::move(other.dc_);
    }
    return *this;
}
DCHandle::~DCHandle() {
    reset();
}
void DCHandle::reset() {
    dc_.reset();
}

// The argument has no influence on the result. Because the starting bitmap is monochrome,
// CreateCompatibleBitmap called with a fresh memory context gives a monochrome bitmap too; pass
// the window context to get colour.
DCHandle CreateCompatibleDC(HDC) {
    auto dc = std::make_unique<MemoryDC>();
    SelectObject(dc.get(), std::make_shared<BitmapObject>(1, 1, true));
    return DCHandle(std::move(dc));
}

HBITMAP CreateBitmap(int width, int height, int planes, int bitsPerPixel) {
    return std::make_shared<BitmapObject>(width, height, planes * bitsPerPixel == 1);
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    return std::make_shared<BitmapObject>(width, height, dc && dc->TargetMonochrome());
}

HBITMAP SelectObject(HDC dc, HBITMAP bitmap) {
    // Only memory contexts take bitmaps, and never none at all.
    if (!dc || !bitmap || !dynamic_cast<MemoryDC*>(dc)) return nullptr;
    // The context gives up its share of the old bitmap to the caller. If the caller drops the
    // result and nobody else holds it, that bitmap is freed.
    HBITMAP previous = std::move(dc->selected_);
    dc->selected_ = std::move(bitmap);
    dc->origin = {};
    // The clip comes from the stored size, not the image, so a 100 × 0 bitmap gives an empty clip.
    dc->clip = Rect(0, 0, dc->selected_->Width(), dc->selected_->Height());
    return previous;
}

HFONT CreateFontIndirect(const FontInfo& info) {
    return std::make_shared<const FontInfo>(info);
}

// The context keeps a copy of the description, not the handle. The returned font is therefore a
// new object with equal contents: selecting it restores the old font, but its pointer differs from
// the one selected earlier.
HFONT SelectObject(HDC dc, const HFONT& font) {
    if (!dc || !font) return nullptr;
    HFONT previous = CreateFontIndirect(dc->font);
    dc->font = *font;
    return previous;
}

int GetObject(const HBITMAP& bitmap, BITMAP* out) {
    if (!bitmap || !out) return 0;
    out->bmWidth = bitmap->Width();
    out->bmHeight = bitmap->Height();
    out->bmBitsPixel = bitmap->Monochrome() ? 1 : 32;
    return int(sizeof(BITMAP));
}

void DeleteObject(HBITMAP& bitmap) {
    bitmap.reset();
}
void DeleteDC(DCHandle& dc) {
    dc.reset();
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    if (!dc) return CLR_INVALID;
    return std::exchange(dc->bkColor, color);
}
COLORREF SetTextColor(HDC dc, COLORREF color) {
    if (!dc) return CLR_INVALID;
    return std::exchange(dc->textColor, color);
}
int SetBkMode(HDC dc, int mode) {
    // An unknown mode leaves the context unchanged, and 0 tells it apart from the two real modes.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(dc->bkMode, mode);
}
UINT SetTextAlign(HDC dc, UINT align) {
    if (!dc) return 0xFFFFFFFF;
    return std::exchange(dc->textAlign, align);
}
int SetMapMode(HDC dc, int mode) {
    if (!dc) return 0;
    return std::exchange(dc->mapMode, mode);
}
int GetMapMode(HDC dc) {
    return dc ? dc->mapMode : 0;
}

// ---------------------------------------------------------------------------------------------
// Pixel access

namespace {

// The top byte of a QRgb is alpha. Masking it off lets colours be compared and combined by their
// RGB bits alone.
constexpr QRgb kRgbMask = 0x00FFFFFF;

QRgb ToQRgb(COLORREF c) {
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}
COLORREF ToColorRef(QRgb c) {
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// A colour drawn onto a one-bit target becomes white when it is at least half bright.
uchar MonoBit(COLORREF c) {
    // The weights add up to 1000, so grey keeps its value: 128 gives 128 and turns white, 127
    // turns black. Pure green gives 149 and is white, pure red gives 76 and is black.
    const int luminance = (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000;
    return luminance >= 128 ? 1 : 0;
}

// What a drawing call writes to: the target image, whether it is one-bit, the visible
// rectangle in target pixels (clip ∩ image) and the offset from logical to target pixels.
struct Raster {
    QImage* image = nullptr;
    bool mono = false;
    QRect visible;
    TPoint origin;

    bool Ok() const { return image && !visible.isEmpty(); }
    bool Visible(int tx, int ty) const { return visible.contains(tx, ty); }

    // Target-pixel access; callers check Visible first.
    void Put(int tx, int ty, COLORREF c) const {
        if (mono)
            image->scanLine(ty)[tx] = MonoBit(c);
        else
            reinterpret_cast<QRgb*>(image->scanLine(ty))[tx] = ToQRgb(c);
    }
    // Logical-coordinate plotting, clipped.
    void Plot(int x, int y, COLORREF c) const {
        const int tx = x + origin.X, ty = y + origin.Y;
        if (Visible(tx, ty)) Put(tx, ty, c);
    }
    // Logical span [x0, x1) on row y, clipped.
    void Span(int x0, int x1, int y, COLORREF c) const {
        const int ty = y + origin.Y;
        if (ty < visible.top() || ty > visible.bottom()) return;
        // The visible rectangle's right() is its last column, hence the + 1 for a half-open end.
        // With columns 0 to 9 visible and origin 0, the span [-3, 4) becomes [0, 4). Reversed or
        // fully hidden spans end up with a >= b and draw nothing.
        const int a = std::max(x0 + origin.X, visible.left());
        const int b = std::min(x1 + origin.X, visible.right() + 1);
        if (a >= b) return;
        if (mono) {
            std::fill_n(image->scanLine(ty) + a, b - a, MonoBit(c));
        } else {
            std::fill_n(reinterpret_cast<QRgb*>(image->scanLine(ty)) + a, b - a, ToQRgb(c));
        }
    }
    QRect ToTarget(const TRect& r) const {
        // A null QRect stays empty through every later intersection, so an empty clip hides
        // everything.
        if (r.IsEmpty()) return {};
        return QRect(r.Left + origin.X, r.Top + origin.Y, r.Width(), r.Height());
    }
};

// Gives a Raster without an image when there is no context or no target; callers test for that
// before touching pixels. A conversion replaces the contents of the target image, even for a call
// that only reads, so row pointers must be fetched after this and not kept across it.
Raster RasterOf(HDC dc) {
    Raster r;
    if (!dc) return r;
    r.image = dc->Target();
    if (!r.image) return r;
    r.mono = dc->TargetMonochrome();
    // The pixel loops read and write 32-bit colour or one byte per one-bit pixel; an image
    // handed in some other format is brought to that first, keeping its pixels.
    if (r.mono && r.image->format() != QImage::Format_Indexed8) {
        *r.image = r.image->convertToFormat(QImage::Format_Indexed8, MonoColorTable(),
                                            Qt::ThresholdDither);
    } else if (!r.mono && r.image->format() != QImage::Format_RGB32 &&
               r.image->format() != QImage::Format_ARGB32 &&
               r.image->format() != QImage::Format_ARGB32_Premultiplied) {
        *r.image = r.image->convertToFormat(QImage::Format_RGB32);
    }
    r.origin = dc->origin;
    // Including the image bounds here means that a coordinate inside the visible rectangle is also
    // a valid pixel index; Put and Span rely on it.
    r.visible = r.ToTarget(dc->clip) & r.image->rect();
    return r;
}

// Runs QPainter work on the target. One-bit targets are painted through a colour copy of the
// area, written back by brightness.
template <class Paint>
void PaintOn(const Raster& r, const QRect& area, Paint&& paint) {
    const QRect a = area & r.visible;
    if (a.isEmpty()) return;
    // A colour target is painted directly, with the clip set so that the callback cannot reach
    // beyond the area. In both branches the callback works in target pixels.
    if (!r.mono) {
        QPainter p(r.image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setClipRect(a);
        paint(p);
        return;
    }
    QImage tmp = r.image->copy(a).convertToFormat(QImage::Format_RGB32);
    {
        // The inner scope ends the painter before the copy's rows are read back.
        QPainter p(&tmp);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        // The copy starts at the area's corner; shifting by it lets the callback use the same
        // coordinates as on a colour target.
        p.translate(-a.topLeft());
        paint(p);
    }
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(tmp.constScanLine(y));
        uchar* dst = r.image->scanLine(a.top() + y) + a.left();
        // Pixels the callback left alone survive the round trip, since white comes back as 1 and
        // black as 0.
        for (int x = 0; x < a.width(); ++x) dst[x] = MonoBit(ToColorRef(src[x]));
    }
}

}  // namespace

COLORREF GetPixel(HDC dc, int x, int y) {
    const Raster r = RasterOf(dc);
    const int tx = x + r.origin.X, ty = y + r.origin.Y;
    // Ok must come first: without a target there is no image to index.
    if (!r.Ok() || !r.Visible(tx, ty)) return CLR_INVALID;
    if (r.mono) return r.image->constScanLine(ty)[tx] ? RGB(255, 255, 255) : RGB(0, 0, 0);
    return ToColorRef(reinterpret_cast<const QRgb*>(r.image->constScanLine(ty))[tx]);
}

void SetPixel(HDC dc, int x, int y, COLORREF color) {
    const Raster r = RasterOf(dc);
    if (r.Ok()) r.Plot(x, y, color);
}

void FillSolidRect(HDC dc, const TRect& rect, COLORREF color) {
    const Raster r = RasterOf(dc);
    if (!r.Ok()) return;
    // Span clips each row, so the rectangle may reach outside the target; an inverted one draws
    // nothing.
    for (int y = rect.Top; y < rect.Bottom; ++y) r.Span(rect.Left, rect.Right, y, color);
}

// ---------------------------------------------------------------------------------------------
// Raster operations

namespace {

enum class Op { Copy, And, Or, Xor, NotCopy, Black, White };

// An unknown code returns false and leaves `op` unset, so the caller must not use it then.
bool DecodeRop(DWORD rop, Op& op) {
    switch (rop) {
        case SRCCOPY:
            op = Op::Copy;
            return true;
        case SRCAND:
            op = Op::And;
            return true;
        case SRCPAINT:
            op = Op::Or;
            return true;
        case SRCINVERT:
            op = Op::Xor;
            return true;
        case NOTSRCCOPY:
            op = Op::NotCopy;
            return true;
        case BLACKNESS:
            op = Op::Black;
            return true;
        case WHITENESS:
            op = Op::White;
            return true;
        default:
            return false;
    }
}

// Combines source and destination bits; `ones` is the all-ones value of the pixel domain.
inline std::uint32_t Apply(Op op, std::uint32_t s, std::uint32_t d, std::uint32_t ones) {
    switch (op) {
        case Op::Copy:
            return s;
        case Op::And:
            return s & d;
        case Op::Or:
            return s | d;
        case Op::Xor:
            return s ^ d;
        case Op::NotCopy:
            // The mask keeps the complement inside the pixel domain: for a one-bit source of 1, ~1
            // has all higher bits set, and & 1 brings it back to 0.
            return ~s & ones;
        case Op::Black:
            return 0;
        case Op::White:
            return ones;
    }
    return d;
}

}  // namespace

bool StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                DWORD rop) {
    Op op;
    if (!DecodeRop(rop, op)) return false;
    const Raster d = RasterOf(dst);
    if (!d.image) return false;
    // Black and white fills ignore the source entirely: src may be null and its sizes are not
    // checked.
    const bool needsSource = op != Op::Black && op != Op::White;
    Raster s;
    if (needsSource) {
        if (!src) return false;
        s = RasterOf(src);
        if (!s.image) return false;
    }
    // Negative sizes are tested before zero ones, so a width of 0 together with a negative source
    // width still fails.
    if (w < 0 || h < 0 || (needsSource && (sw < 0 || sh < 0))) return false;
    if (w == 0 || h == 0 || (needsSource && (sw == 0 || sh == 0))) return true;

    // Only the visible part is walked, but the maps below are computed from the full rectangle, so
    // clipping does not shift or rescale the picture.
    const QRect area = d.ToTarget(Bounds(x, y, w, h)) & d.visible;
    if (area.isEmpty()) return true;

    // A shallow copy: when source and destination are one image, writes detach the target and
    // the source stays as it was before the call.
    const QImage source = needsSource ? *s.image : QImage();
    const QRect sourceRect = source.rect();

    // Nearest source pixel of each destination column and row (target pixels); the pixel
    // centre is mapped, so equal sizes map one to one.
    auto mapAxis = [](int dstOffset, int dstSize, int srcStart, int srcSize) {
        // Doubling keeps the pixel centre in whole numbers. Two source pixels over four
        // destination pixels give 2/8, 6/8, 10/8 and 14/8, that is columns 0, 0, 1, 1. The 64-bit
        // product keeps large sizes from overflowing.
        return srcStart + int((2LL * dstOffset + 1) * srcSize / (2LL * dstSize));
    };
    std::vector<int> colMap(area.width()), rowMap(area.height());
    // The target column is turned back into an offset from x. With x = -2, w = 4, sw = 2 and no
    // origins, the first visible column has offset 2 and takes source column 1.
    for (int i = 0; i < area.width(); ++i)
        colMap[i] = mapAxis(area.left() + i - d.origin.X - x, w, sx + s.origin.X, sw);
    for (int j = 0; j < area.height(); ++j)
        rowMap[j] = mapAxis(area.top() + j - d.origin.Y - y, h, sy + s.origin.Y, sh);

    // Each context supplies its own colours: the source's background decides what becomes 1 on a
    // monochrome target, the destination's background and text colours tint a monochrome source.
    const QRgb srcBk = ToQRgb(needsSource ? src->bkColor : 0) & kRgbMask;
    const QRgb dstBk = ToQRgb(dst->bkColor) & kRgbMask;
    const QRgb dstText = ToQRgb(dst->textColor) & kRgbMask;
    const std::uint32_t ones = d.mono ? 1u : kRgbMask;

    for (int j = 0; j < area.height(); ++j) {
        const int ty = area.top() + j;
        const int syT = rowMap[j];
        // Destination pixels whose source lies outside the image are left as they are, whatever
        // the operation. The source is limited by its image bounds alone; its context's clip is
        // not consulted.
        if (needsSource && (syT < 0 || syT >= sourceRect.height())) continue;
        const uchar* srcMono = needsSource && s.mono ? source.constScanLine(syT) : nullptr;
        const QRgb* srcRgb = needsSource && !s.mono
                                 ? reinterpret_cast<const QRgb*>(source.constScanLine(syT))
                                 : nullptr;
        // If the image data is shared with `source`, the first scanLine call gives the target its
        // own copy. The source rows fetched above still point into the old data, which `source`
        // keeps alive.
        uchar* dstMono = d.mono ? d.image->scanLine(ty) : nullptr;
        QRgb* dstRgb = d.mono ? nullptr : reinterpret_cast<QRgb*>(d.image->scanLine(ty));
        for (int i = 0; i < area.width(); ++i) {
            const int tx = area.left() + i;
            std::uint32_t sv = 0;
            if (needsSource) {
                const int sxT = colMap[i];
                if (sxT < 0 || sxT >= sourceRect.width()) continue;
                if (d.mono) {
                    // With a white source background, white pixels give 1 and all other colours 0,
                    // which is how a mask is made from a picture. The match is exact, so a nearly
                    // white pixel gives 0.
                    sv = srcMono ? (srcMono[sxT] ? 1u : 0u)
                                 : ((srcRgb[sxT] & kRgbMask) == srcBk ? 1u : 0u);
                } else {
                    sv = srcMono ? (srcMono[sxT] ? dstBk : dstText) : (srcRgb[sxT] & kRgbMask);
                }
            }
            if (d.mono) {
                dstMono[tx] = uchar(Apply(op, sv, dstMono[tx] ? 1u : 0u, ones));
            } else {
                // The operation works on RGB bits only; alpha is set to opaque each time, as a
                // 32-bit RGB image expects.
                dstRgb[tx] = 0xFF000000u | Apply(op, sv, dstRgb[tx] & kRgbMask, ones);
            }
        }
    }
    return true;
}

bool BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
    // Equal sizes make the mapping the identity: offset k gives (2k + 1) · w / 2w, which rounds
    // down to k.
    return StretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

// ---------------------------------------------------------------------------------------------
// Text

QFont FontToQFont(const FontInfo& info) {
    QString family = QString::fromStdString(info.name);
    // The classic dialog fonts are bitmap fonts that Linux lacks; a plain sans stands in.
    if (family.compare("System", Qt::CaseInsensitive) == 0 ||
        family.compare("MS Sans Serif", Qt::CaseInsensitive) == 0)
        family = "Liberation Sans";
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    // Qt accepts only positive pixel sizes, so zero or negative heights become 1.
    font.setPixelSize(std::max(1, info.pixelHeight));
    font.setBold(info.bold);
    font.setItalic(info.italic);
    // Aliased glyphs keep every pixel deterministic.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

namespace {

QFont FontOf(const FontInfo& info) {
    return FontToQFont(info);
}

QString TextOf(std::string_view text) {
    // The length is passed along because a string_view need not end in a zero byte.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

bool GetTextMetrics(HDC dc, TEXTMETRIC* tm) {
    if (!dc || !tm) return false;
    const QFontMetrics fm(FontOf(dc->font));
    tm->tmAscent = fm.ascent();
    tm->tmDescent = fm.descent();
    tm->tmHeight = tm->tmAscent + tm->tmDescent;
    // The part of the line height beyond the em height: a height of 15 with a 13-pixel font gives
    // 2. It is held at 0 when the font's cell is smaller than the em.
    tm->tmInternalLeading = std::max(0, tm->tmHeight - dc->font.pixelHeight);
    tm->tmExternalLeading = std::max(0, fm.leading());
    return true;
}

TPoint GetTextExtent(HDC dc, std::string_view text) {
    if (!dc) return {};
    // Measuring needs only the context's font, so it works without a target. ExtTextOut uses the
    // same advance and height for its cell, so measured and drawn sizes agree.
    const QFontMetrics fm(FontOf(dc->font));
    return {fm.horizontalAdvance(TextOf(text)), fm.ascent() + fm.descent()};
}

bool ExtTextOut(HDC dc, int x, int y, UINT options, const TRect* rect, std::string_view text) {
    const Raster r = RasterOf(dc);
    if (!r.image) return false;
    const QFont font = FontOf(dc->font);
    const QFontMetrics fm(font);
    const QString str = TextOf(text);
    const int width = fm.horizontalAdvance(str), ascent = fm.ascent(),
              height = fm.ascent() + fm.descent();

    int left = x;
    // TA_CENTER (6) contains the TA_RIGHT bit (2), so the field is masked and compared whole
    // instead of testing single bits. TA_BASELINE (24) and TA_BOTTOM (8) overlap in the same way
    // below.
    if ((dc->textAlign & TA_CENTER) == TA_CENTER)
        left = x - width / 2;
    else if ((dc->textAlign & TA_CENTER) == TA_RIGHT)
        left = x - width;
    int top = y;
    if ((dc->textAlign & TA_BASELINE) == TA_BASELINE)
        top = y - ascent;
    else if ((dc->textAlign & TA_BASELINE) == TA_BOTTOM)
        top = y - height;

    // The rectangle is filled before the text clip is considered, so it appears even if the text
    // is empty or hidden.
    if ((options & ETO_OPAQUE) && rect) FillSolidRect(dc, *rect, dc->bkColor);
    Raster clipped = r;
    if ((options & ETO_CLIPPED) && rect) clipped.visible &= r.ToTarget(*rect);
    if (clipped.visible.isEmpty()) return true;

    const TRect cell = Bounds(left, top, width, height);
    // The cell goes down before the glyphs, or it would cover them. It obeys the ETO_CLIPPED limit
    // as the glyphs do.
    if (dc->bkMode == OPAQUE) {
        for (int row = cell.Top; row < cell.Bottom; ++row)
            clipped.Span(cell.Left, cell.Right, row, dc->bkColor);
    }
    if (str.isEmpty()) return true;
    const QColor ink(GetRValue(dc->textColor), GetGValue(dc->textColor), GetBValue(dc->textColor));
    // drawText takes the baseline's left end, and PaintOn works in target pixels, so the ascent
    // and the origin are both added.
    const QPoint baseline(left + r.origin.X, top + ascent + r.origin.Y);
    // The area is the whole visible part rather than the cell, so glyph strokes that overhang
    // their advance width are not cut off.
    PaintOn(clipped, clipped.visible, [&](QPainter& p) {
        p.setFont(font);
        p.setPen(ink);
        p.drawText(baseline, str);
    });
    return true;
}

// ---------------------------------------------------------------------------------------------
// Shapes

namespace {

// The on/off pattern of a styled pen along a line, in pixels.
bool PenPatternOn(PenStyle style, int step) {
    // A dash is 18 pixels on and 6 off, a dot 3 on and 3 off. Steps count from the start of each
    // line, so the pattern begins anew on each side of a polygon or rectangle.
    switch (style) {
        case PenStyle::Dash:
            return step % 24 < 18;
        case PenStyle::Dot:
            return step % 6 < 3;
        default:
            return true;
    }
}

void PlotPen(const Raster& r, HDC dc, int x, int y) {
    if (dc->penWidth <= 1) {
        r.Plot(x, y, dc->penColor);
        return;
    }
    // Width 3 covers offsets -1 to 1. An even width cannot be centred and leans right and down:
    // the division truncates towards zero, so width 4 covers -1 to 2.
    const int lo = -(dc->penWidth - 1) / 2;
    for (int dy = lo; dy < lo + dc->penWidth; ++dy)
        r.Span(x + lo, x + lo + dc->penWidth, y + dy, dc->penColor);
}

// The line from (x0, y0) towards (x1, y1) without its last pixel: the major axis steps one
// pixel at a time, the minor coordinate is the exact one rounded half away from the start.
void DrawLine(const Raster& r, HDC dc, int x0, int y0, int x1, int y1) {
    if (dc->penStyle == PenStyle::Clear) return;
    const int dx = x1 - x0, dy = y1 - y0;
    const int adx = std::abs(dx), ady = std::abs(dy);
    // Equal end points give zero steps, so nothing is drawn and the divisions below are not
    // reached with a zero divisor.
    const int steps = std::max(adx, ady);
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    for (int k = 0; k < steps; ++k) {
        int px, py;
        if (adx >= ady) {
            px = x0 + sx * k;
            // From (0, 0) to (4, 2) the rows for k = 0 to 3 are 4/8, 8/8, 12/8 and 16/8 rounded
            // down: 0, 1, 1, 2. Adding adx before dividing does the rounding; the sign is applied
            // afterwards, so lines in opposite directions round alike.
            py = y0 + sy * int((2LL * k * ady + adx) / (2LL * adx));
        } else {
            py = y0 + sy * k;
            px = x0 + sx * int((2LL * k * adx + ady) / (2LL * ady));
        }
        if (PenPatternOn(dc->penStyle, k)) PlotPen(r, dc, px, py);
    }
}

// Whether pixel (i, j) of a w × h box lies in the inscribed ellipse, tested at the pixel centre
// against an ellipse reaching the outer edges of the box's border pixels. Exact and symmetric.
bool InEllipse(int w, int h, int i, int j) {
    // Offsets are doubled so that the centre of an even-sized box is a whole number. In a 4 × 4
    // box the corner has u = v = -3 and gives 288 > 256, outside; its neighbour with u = -1 gives
    // 160, inside.
    const long long u = 2LL * i - (w - 1), v = 2LL * j - (h - 1);
    const long long W = w, H = h;
    return u * u * H * H + v * v * W * W <= W * W * H * H;
}

// Draws a region given by a membership test over the box: its border pixels (in the region
// with a 4-neighbour outside it) with the pen, the rest with the brush.
template <class Inside>
void DrawRegion(const Raster& r, HDC dc, int l, int t, int w, int h, Inside&& inside) {
    const bool pen = dc->penStyle != PenStyle::Clear;
    const bool brush = dc->brushStyle != BrushStyle::Clear;
    if (!pen && !brush) return;
    // The box is checked before `inside` is asked, so the test needs no answer for outside
    // coordinates, and region pixels on the box's edge count as border.
    auto in = [&](int i, int j) { return i >= 0 && j >= 0 && i < w && j < h && inside(i, j); };
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            if (!in(i, j)) continue;
            const bool border = !in(i - 1, j) || !in(i + 1, j) || !in(i, j - 1) || !in(i, j + 1);
            // Without a pen the border pixels fall through to the brush, so the fill reaches the
            // full outline.
            if (border && pen)
                r.Plot(l + i, t + j, dc->penColor);
            else if (brush)
                r.Plot(l + i, t + j, dc->brushColor);
        }
    }
}

void Normalize(int& l, int& t, int& r, int& b) {
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
}

}  // namespace

void MoveToEx(HDC dc, int x, int y, TPoint* previous) {
    if (!dc) return;
    if (previous) *previous = dc->penPos;
    dc->penPos = {x, y};
}

void LineTo(HDC dc, int x, int y) {
    if (!dc) return;
    const Raster r = RasterOf(dc);
    if (r.Ok()) DrawLine(r, dc, dc->penPos.X, dc->penPos.Y, x, y);
    // The position moves even when nothing could be drawn. As a line omits its end point, the next
    // LineTo starts by drawing it, and a chain of lines has no gaps.
    dc->penPos = {x, y};
}

void Rectangle(HDC dc, int l, int t, int r, int b) {
    const Raster ras = RasterOf(dc);
    if (!ras.Ok()) return;
    Normalize(l, t, r, b);
    if (dc->brushStyle != BrushStyle::Clear) {
        // With a pen, the fill stays inside the one-pixel border; without one it takes the whole
        // box. A 4 × 3 box gets 2 brush pixels and 10 pen pixels. A wider pen is drawn afterwards
        // and covers part of the fill.
        const int inset = dc->penStyle == PenStyle::Clear ? 0 : 1;
        for (int y = t + inset; y < b - inset; ++y)
            ras.Span(l + inset, r - inset, y, dc->brushColor);
    }
    if (dc->penStyle == PenStyle::Clear || r <= l || b <= t) return;
    // In a 1 × 1 box all four lines below would have no steps and leave it blank.
    if (r - l == 1 || b - t == 1) {
        // A box one pixel thick is all border.
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) ras.Plot(x, y, dc->penColor);
        return;
    }
    // Clockwise round the border, each side excluding its end: every border pixel once.
    DrawLine(ras, dc, l, t, r - 1, t);
    DrawLine(ras, dc, r - 1, t, r - 1, b - 1);
    DrawLine(ras, dc, r - 1, b - 1, l, b - 1);
    DrawLine(ras, dc, l, b - 1, l, t);
}

void Ellipse(HDC dc, int l, int t, int r, int b) {
    const Raster ras = RasterOf(dc);
    if (!ras.Ok()) return;
    Normalize(l, t, r, b);
    const int w = r - l, h = b - t;
    DrawRegion(ras, dc, l, t, w, h, [&](int i, int j) { return InEllipse(w, h, i, j); });
}

void RoundRect(HDC dc, int l, int t, int r, int b, int ellipseW, int ellipseH) {
    const Raster ras = RasterOf(dc);
    if (!ras.Ok()) return;
    Normalize(l, t, r, b);
    const int w = r - l, h = b - t;
    // Normalize has made w and h non-negative, which clamp needs for a valid range. Corners larger
    // than the box shrink to it, and the shape then becomes an ellipse.
    const int ew = std::clamp(ellipseW, 0, w), eh = std::clamp(ellipseH, 0, h);
    DrawRegion(ras, dc, l, t, w, h, [&](int i, int j) {
        // Fold into the top-left corner; the corner's quarter ellipse decides there.
        const int fi = std::min(i, w - 1 - i), fj = std::min(j, h - 1 - j);
        // Only pixels before the corner ellipse's centre on both axes are tested. With ew = 6
        // those are columns 0 to 2; with ew = 0 there are none, and the corners stay square.
        if (2 * fi < ew - 1 && 2 * fj < eh - 1) return InEllipse(ew, eh, fi, fj);
        return true;
    });
}

void Polygon(HDC dc, const std::vector<TPoint>& points) {
    const Raster ras = RasterOf(dc);
    if (!ras.Ok() || points.empty()) return;
    const size_t n = points.size();
    if (dc->brushStyle != BrushStyle::Clear && n >= 3) {
        int yMin = points[0].Y, yMax = points[0].Y;
        for (const TPoint& p : points) {
            yMin = std::min(yMin, p.Y);
            yMax = std::max(yMax, p.Y);
        }
        std::vector<double> xs;
        for (int y = yMin; y < yMax; ++y) {
            xs.clear();
            for (size_t k = 0; k < n; ++k) {
                const TPoint a = points[k], b = points[(k + 1) % n];
                if (a.Y == b.Y) continue;
                const int lo = std::min(a.Y, b.Y), hi = std::max(a.Y, b.Y);
                if (y < lo || y >= hi) continue;  // half-open: shared vertices count once
                // Where the edge crosses row y. Horizontal edges were skipped above, so the
                // divisor is not zero.
                xs.push_back(a.X + double(y - a.Y) * (b.X - a.X) / (b.Y - a.Y));
            }
            std::sort(xs.begin(), xs.end());
            // Sorted crossings are taken in pairs, from entering to leaving, which gives the
            // alternate rule. Rounding both ends up makes neighbours fit: for a shared edge at
            // 2.5, the left shape ends with pixel 2 and the right one starts with 3.
            for (size_t k = 0; k + 1 < xs.size(); k += 2)
                ras.Span(int(std::ceil(xs[k])), int(std::ceil(xs[k + 1])), y, dc->brushColor);
        }
    }
    // A line from the point to itself would have no steps, so a single point is plotted directly.
    if (n == 1) {
        if (dc->penStyle != PenStyle::Clear) PlotPen(ras, dc, points[0].X, points[0].Y);
        return;
    }
    // The modulo closes the outline. Each side omits its end, which the next side draws as its
    // start; two points give a line there and back, so both ends appear.
    for (size_t k = 0; k < n; ++k) {
        const TPoint a = points[k], b = points[(k + 1) % n];
        DrawLine(ras, dc, a.X, a.Y, b.X, b.Y);
    }
}

void Arc(HDC dc, int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
    const Raster ras = RasterOf(dc);
    if (!ras.Ok() || dc->penStyle == PenStyle::Clear) return;
    Normalize(l, t, r, b);
    const int w = r - l, h = b - t;
    if (w <= 0 || h <= 0) return;
    constexpr double kTurn = 2 * std::numbers::pi;
    // Angles counter-clockwise on screen (y grows downwards), from doubled offsets to the
    // centre so that half-pixel centres stay exact.
    auto angle = [&](long long u, long long v) {
        // Negating v turns the downward y axis up, so right is 0 and straight up is a quarter
        // turn. atan2 gives negative angles for the lower half; adding a turn puts them on the
        // same 0 to full-turn scale.
        const double a = std::atan2(double(-v), double(u));
        return a < 0 ? a + kTurn : a;
    };
    const double start = angle(2LL * (x3 - l) - (w - 1), 2LL * (y3 - t) - (h - 1));
    const double end = angle(2LL * (x4 - l) - (w - 1), 2LL * (y4 - t) - (h - 1));
    double sweep = end - start;
    // A start of three quarters and an end of one quarter gives -1/2 turn, corrected to +1/2,
    // passing through the right side. Equal rays give 0 and become a full turn.
    if (sweep <= 0) sweep += kTurn;
    constexpr double kEps = 1e-9;
    auto in = [&](int i, int j) {
        return i >= 0 && j >= 0 && i < w && j < h && InEllipse(w, h, i, j);
    };
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            if (!in(i, j)) continue;
            // Interior pixels are skipped by the same neighbour test as in DrawRegion, so an arc
            // lies exactly on the outline Ellipse draws.
            if (in(i - 1, j) && in(i + 1, j) && in(i, j - 1) && in(i, j + 1)) continue;
            double a = angle(2LL * i - (w - 1), 2LL * j - (h - 1)) - start;
            // The angle is now relative to the start. The tolerance keeps a pixel on the start
            // ray, which rounding may put just below 0, from being wrapped to nearly a full turn;
            // below it admits a pixel on the end ray.
            if (a < -kEps) a += kTurn;
            if (a <= sweep + kEps) ras.Plot(l + i, t + j, dc->penColor);
        }
    }
}

void FrameRect(HDC dc, const TRect& rect) {
    if (!dc || rect.IsEmpty()) return;
    // Only the brush's colour counts: a clear brush style still draws the frame, and the pen plays
    // no part. The corners are filled twice, which a solid colour does not show.
    const COLORREF c = dc->brushColor;
    FillSolidRect(dc, Rect(rect.Left, rect.Top, rect.Right, rect.Top + 1), c);
    FillSolidRect(dc, Rect(rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom), c);
    FillSolidRect(dc, Rect(rect.Left, rect.Top, rect.Left + 1, rect.Bottom), c);
    FillSolidRect(dc, Rect(rect.Right - 1, rect.Top, rect.Right, rect.Bottom), c);
}
