#pragma once
// The class library's drawing objects: fonts, pens, brushes, canvases and bitmaps, over the
// device contexts of Gdi.h. A canvas keeps the classic rules: a line excludes its end point,
// rectangles and ellipses exclude their right and bottom edges, drawing is aliased, opaque text
// fills its cell with the brush colour.
#include <QFont>
#include <QImage>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "base/Classes.h"  // TObject, TNotifyEvent
#include "gdi/Gdi.h"

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = int;

// Name, character height in pixels (Height < 0 in the classic API), style, colour. OnChange
// fires after every change.
class TFont {
  public:
    std::string Name() const { return name_; }
    void SetName(const std::string& name);
    int Height() const { return height_; }  // character height in pixels, positive here
    void SetHeight(int pixels);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    void Assign(const TFont& other);
    FontInfo Info() const;
    HFONT Handle() const { return CreateFontIndirect(Info()); }  // for SelectObject
    QFont ToQFont() const;  // the fontconfig match used for drawing and for standard controls
    TNotifyEvent OnChange;

  private:
    void Changed();
    std::string name_ = "Arial";
    int height_ = 13;
    TFontStyles style_ = 0;
    TColor color_ = clWindowText;
};

enum TPenStyle { psSolid, psDash, psDot, psClear };
class TPen {
  public:
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
};

enum TBrushStyle { bsSolid, bsClear };
class TBrush {
  public:
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

class TBitmap;

// Draws on whatever device context it holds (Handle). Pen, Brush and Font are applied to the
// context before each drawing call. Coordinates are the context's logical coordinates.
class TCanvas {
  public:
    TCanvas();
    virtual ~TCanvas();
    TPen Pen;
    TBrush Brush;
    TFont Font;

    // The context, created on demand (see derived canvases), with Pen, Brush and Font applied;
    // raises pfm::EPlatformError when the canvas has none and cannot make one.
    HDC Handle();
    void SetHandle(HDC dc);  // attaches a context the canvas does not own (nullptr detaches)
    bool HandleAllocated() const { return dc_ != nullptr; }

    void MoveTo(int x, int y);
    void LineTo(int x, int y);                   // end point excluded
    void Rectangle(int l, int t, int r, int b);  // pen outline, brush fill, r and b excluded
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void RoundRect(int l, int t, int r, int b, int ellipseW, int ellipseH);
    void Ellipse(int l, int t, int r, int b);
    void Polygon(const std::vector<TPoint>& points);  // filled with the brush, outlined
    // Elliptic arc of the box, counter-clockwise from the ray to (x3, y3) to the ray to (x4, y4).
    void Arc(int l, int t, int r, int b, int x3, int y3, int x4, int y4);
    void FillRect(const TRect& r);   // brush, no outline
    void FrameRect(const TRect& r);  // one-pixel border in the brush colour
    // Opaque unless Brush.Style is clear; leaves the pen position after the text.
    void TextOut(int x, int y, const std::string& text);
    int TextWidth(const std::string& text);
    int TextHeight(const std::string& text);
    // Copies the bitmap unscaled with its top-left corner at (x, y).
    void Draw(int x, int y, TBitmap& bitmap);
    // Scales the whole bitmap into the rectangle.
    void StretchDraw(const TRect& dest, TBitmap& bitmap);
    // Copies source rect of `bitmap` onto `dest`, drawing pixels equal to `transparent` in the
    // brush colour instead (through a one-bit mask of that colour).
    void BrushCopy(const TRect& dest, TBitmap& bitmap, const TRect& source, TColor transparent);
    void CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect);
    TColor Pixel(int x, int y);  // TColor(CLR_INVALID) outside the clip
    void SetPixel(int x, int y, TColor color);

  protected:
    virtual void CreateHandle() {}  // derived canvases attach a context here on demand
    // Runs after every drawing call; a canvas drawing straight onto a window puts the result
    // on screen here.
    virtual void Changed() {}
    // Pen, brush and font onto the context, each only when it changed since it was last applied
    // (or the context changed): state set on Handle() directly stays until the object changes.
    // A solid brush also sets the background colour to its colour and the mode to opaque; a
    // clear brush sets the mode to transparent. The font sets the text colour.
    void RequireState();
    HDC dc_ = nullptr;

  private:
    HDC applied_ = nullptr;  // the context the cached state below was applied to
    TPen appliedPen_;
    TBrush appliedBrush_;
    FontInfo appliedFont_;
    TColor appliedFontColor_ = clNone;
};

// A bitmap with a canvas of its own (a memory context with the bitmap selected).
class TBitmap {
  public:
    TBitmap();
    TBitmap(int width, int height);
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const;
    int Height() const;
    void SetWidth(int w);  // keeps the pixels that still fit; new pixels white
    void SetHeight(int h);
    void SetSize(int w, int h);
    bool Empty() const;  // no image, or a width or height of 0
    bool Monochrome() const;
    void SetMonochrome(bool mono);
    void Assign(const TBitmap* other);       // copies the image (nullptr or empty: becomes empty)
    bool LoadFromFile(const QString& path);  // also ":/resource" paths; false on failure
    void LoadFromImage(const QImage& image);
    QImage ToImage() const;                 // a copy, RGB32
    TColor PixelColor(int x, int y) const;  // plain colour of one pixel; clNone outside
    TCanvas* Canvas();
    HBITMAP Handle();

  private:
    void Replace(HBITMAP bitmap);  // new image; reselected into the canvas's context
    HBITMAP bitmap_;
    std::unique_ptr<TCanvas> canvas_;
    DCHandle dc_;
};
