#pragma once
// Device contexts, bitmaps and raster operations with the classic Windows graphics rules, on
// images. Handles release themselves: a DCHandle deletes (or releases) its context, an HBITMAP
// is freed when its last holder lets go, so nothing leaks when a drawing routine throws.
#include <QFont>
#include <QImage>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Types.h"

// A bitmap: colour (32-bit RGB) or monochrome (one bit per pixel: 0 black, 1 white). Its size
// is kept apart from the image, so a bitmap may be 100 × 0 (its image is then null).
class BitmapObject {
  public:
    BitmapObject(int width, int height, bool monochrome);  // all pixels 0 (black)
    // A colour bitmap holding a copy of the image's pixels.
    explicit BitmapObject(const QImage& image);
    int Width() const;
    int Height() const;
    bool Monochrome() const;
    // Colour: Format_RGB32. Monochrome: Format_Indexed8 with entries 0 = black, 1 = white.
    QImage& Image();
    const QImage& Image() const;

  private:
    QImage image_;
    bool mono_;
    int width_ = 0, height_ = 0;
};
using HBITMAP = std::shared_ptr<BitmapObject>;

struct BITMAP {
    int bmWidth = 0, bmHeight = 0, bmBitsPixel = 0;
};

struct TEXTMETRIC {
    int tmHeight = 0, tmAscent = 0, tmDescent = 0, tmInternalLeading = 0, tmExternalLeading = 0;
};

// Raster operations.
constexpr DWORD SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6,
                SRCINVERT = 0x00660046, NOTSRCCOPY = 0x00330008, BLACKNESS = 0x00000042,
                WHITENESS = 0x00FF0062;
// Background modes, text alignment, text output options, mapping modes.
constexpr int TRANSPARENT = 1, OPAQUE = 2;
constexpr UINT TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0, TA_BOTTOM = 8,
               TA_BASELINE = 24;
constexpr UINT ETO_OPAQUE = 2, ETO_CLIPPED = 4;
constexpr int MM_TEXT = 1;

// Pen and brush styles as a device context holds them (the canvas maps its objects onto these).
enum class PenStyle { Solid, Dash, Dot, Clear };
enum class BrushStyle { Solid, Clear };

// The font a context draws text with: family, character height in pixels (the em height, as a
// negative height means in the classic API), bold, italic.
struct FontInfo {
    std::string name = "Arial";
    int pixelHeight = 13;
    bool bold = false, italic = false;
    friend bool operator==(const FontInfo&, const FontInfo&) = default;
};

// A font object: the description a context draws text with once it is selected. Freed when
// its last holder lets go.
using HFONT = std::shared_ptr<const FontInfo>;
HFONT CreateFontIndirect(const FontInfo& info);

// The Qt font text is drawn and measured with: aliased, pixel-sized; "System" and
// "MS Sans Serif" stand in as Liberation Sans, other names go to fontconfig ("Arial" finds
// Liberation Sans).
QFont FontToQFont(const FontInfo& info);

// A device context: a target (a bitmap selected into a memory context, or a window surface),
// an origin and clip in target pixels, and the drawing state. Coordinates given to the calls
// below are logical: they are offset by the origin and clipped to the clip rectangle.
class DC {
  public:
    virtual ~DC();
    // The image drawn on, or nullptr when nothing is selected (a memory DC without bitmap: a
    // 1 × 1 monochrome default bitmap is selected, as in the classic API).
    QImage* Target();
    bool TargetMonochrome() const;
    TPoint origin;  // logical (0,0) in target pixels
    TRect clip;     // in logical coordinates; empty rect = nothing visible
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int mapMode = MM_TEXT;
    COLORREF penColor = RGB(0, 0, 0);
    int penWidth = 1;
    PenStyle penStyle = PenStyle::Solid;
    COLORREF brushColor = RGB(255, 255, 255);
    BrushStyle brushStyle = BrushStyle::Solid;
    FontInfo font;
    TPoint penPos;  // current position for MoveTo/LineTo

  protected:
    DC() = default;
    friend HBITMAP SelectObject(DC* dc, HBITMAP bitmap);
    HBITMAP selected_;           // memory contexts
    QImage* surface_ = nullptr;  // window contexts
    bool surfaceMono_ = false;
    void AttachSurface(QImage* image, TPoint origin, TRect clip);
};
using HDC = DC*;

// Owns a context: deletes a memory context, or releases a window context (flushing what was
// drawn to the screen) when it goes out of scope.
class DCHandle {
  public:
    DCHandle() = default;
    explicit DCHandle(std::unique_ptr<DC> dc);
    DCHandle(DCHandle&&) noexcept;
    DCHandle& operator=(DCHandle&&) noexcept;
    ~DCHandle();
    HDC get() const { return dc_.get(); }
    operator HDC() const { return dc_.get(); }
    void reset();  // DeleteDC / ReleaseDC

  private:
    std::unique_ptr<DC> dc_;
};

// A memory context compatible with `dc` (or with the screen for nullptr); starts with a 1 × 1
// monochrome bitmap selected, white background, black text.
DCHandle CreateCompatibleDC(HDC dc);
// A monochrome bitmap when planes × bitsPerPixel is 1, else a colour one; pixels start at 0.
HBITMAP CreateBitmap(int width, int height, int planes, int bitsPerPixel);
// A colour bitmap (or monochrome when dc's target is monochrome), pixels black.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Selects a bitmap into a memory context; returns the one selected before (nullptr, changing
// nothing, for a window context or a null bitmap). The context's origin becomes (0, 0) and its
// clip the bitmap's bounds. A bitmap may be selected into several contexts at once.
HBITMAP SelectObject(HDC dc, HBITMAP bitmap);
// Selects a font into a context (memory or window); returns the one selected before (nullptr,
// changing nothing, for a null context or font).
HFONT SelectObject(HDC dc, const HFONT& font);
// Selecting no object at all changes nothing and gives nullptr.
inline std::nullptr_t SelectObject(HDC, std::nullptr_t) {
    return nullptr;
}
int GetObject(const HBITMAP& bitmap, BITMAP* out);
void DeleteObject(HBITMAP& bitmap);  // drops this holder
void DeleteDC(DCHandle& dc);

// Copies w × h pixels from (sx, sy) of src to (x, y) of dst under `rop`. Between colour and
// monochrome: colour → mono gives 1 where the source pixel equals the SOURCE context's
// background colour, 0 elsewhere; mono → colour gives the DESTINATION context's background
// colour for 1 and its text colour for 0. Both sides are clipped to their images and dst clip.
bool BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
// Scales the source rectangle onto the destination rectangle, then as BitBlt: each destination
// pixel takes the source pixel under its centre. Negative sizes are refused (false), zero sizes
// draw nothing (true). The source is read as it was before the call, even when it overlaps.
bool StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                DWORD rop);
// Fills the rectangle (right and bottom excluded) with a solid colour, ignoring the brush.
void FillSolidRect(HDC dc, const TRect& r, COLORREF color);

COLORREF SetBkColor(HDC dc, COLORREF color);    // returns the previous value
COLORREF SetTextColor(HDC dc, COLORREF color);  // returns the previous value
int SetBkMode(HDC dc, int mode);                // returns the previous value
UINT SetTextAlign(HDC dc, UINT align);          // returns the previous value
int SetMapMode(HDC dc, int mode);               // returns the previous value
int GetMapMode(HDC dc);
bool GetTextMetrics(HDC dc, TEXTMETRIC* tm);  // of the context's font
// Draws UTF-8 text at (x, y) with the context's alignment, font, text colour and background
// mode (opaque: the text cell, advance wide and ascent + descent high, is filled with the
// background colour). ETO_CLIPPED clips to `clip`; ETO_OPAQUE fills `clip` with the background
// colour first.
bool ExtTextOut(HDC dc, int x, int y, UINT options, const TRect* clip, std::string_view text);
// Text size in the context's font.
TPoint GetTextExtent(HDC dc, std::string_view text);
COLORREF GetPixel(HDC dc, int x, int y);  // CLR_INVALID outside the target or the clip
void SetPixel(HDC dc, int x, int y, COLORREF color);
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Shapes with the context's pen and brush, aliased, in logical coordinates. A line excludes its
// end point; boxes are (left, top, right, bottom) with right and bottom excluded. A wider pen
// thickens lines and rectangle borders (centred on them); other outlines are one pixel wide. A
// clear pen draws no outline and a clear brush fills nothing. Drawing onto a monochrome target
// takes a colour as white when its luminance is at least half, else black.
void MoveToEx(HDC dc, int x, int y, TPoint* previous = nullptr);
void LineTo(HDC dc, int x, int y);
void Rectangle(HDC dc, int l, int t, int r, int b);
void Ellipse(HDC dc, int l, int t, int r, int b);
void RoundRect(HDC dc, int l, int t, int r, int b, int ellipseW, int ellipseH);
// Filled with the brush (alternate rule, sampled at pixel centres), outlined with the pen
// through every vertex and back to the first.
void Polygon(HDC dc, const std::vector<TPoint>& points);
// The pixels of the ellipse's outline (as Ellipse draws it) whose direction from the centre
// lies counter-clockwise from the ray to (x3, y3) up to the ray to (x4, y4); equal rays give
// the whole ellipse.
void Arc(HDC dc, int l, int t, int r, int b, int x3, int y3, int x4, int y4);
// The one-pixel border of the rectangle in the brush colour.
void FrameRect(HDC dc, const TRect& r);
