// Colours, canvases and bitmaps: the class-library layer over the device contexts.
#include <gtest/gtest.h>

#include <QDir>
#include <map>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "gdi/Graphics.h"
#include "support/TempFiles.h"

namespace {

// The table is read both ways: Paint looks a colour up by its letter and LetterOf a letter by its
// colour, so two letters must not share a colour. Case matters: 'G' is lime and 'g' is gray.
const std::map<char, TColor> kLetters = {
    {'K', clBlack},   {'W', clWhite}, {'R', clRed},    {'G', clLime},  {'B', clBlue},
    {'Y', clYellow},  {'N', clNavy},  {'S', clSilver}, {'g', clGray},  {'P', clPurple},
    {'F', clFuchsia}, {'C', clAqua},  {'T', clTeal},   {'O', clOlive},
};

// Searches the table by value. A colour outside it gives '?' instead of an error, so an unexpected
// pixel shows up in the failed row comparison at its own position. The match is exact: white with
// one component off by one is '?', not 'W'.
char LetterOf(TColor c) {
    for (const auto& [letter, colour] : kLetters)
        if (colour == c) return letter;
    return '?';
}

using Rows = std::vector<std::string>;

// The first row sets the bitmap's width, so `rows` must not be empty and the other rows should
// have the same length. A letter missing from kLetters makes at() throw std::out_of_range.
void Paint(TBitmap& bitmap, const Rows& rows) {
    bitmap.SetSize(int(rows[0].size()), int(rows.size()));
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < int(rows[y].size()); ++x)
            bitmap.Canvas()->SetPixel(x, y, kLetters.at(rows[y][x]));
}

// The reverse of Paint: the result has one string per pixel row, so a whole picture can be
// compared with a literal in one EXPECT_EQ and is printed as letters on failure.
Rows Read(const TBitmap& bitmap) {
    Rows rows(bitmap.Height(), std::string(bitmap.Width(), ' '));
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) rows[y][x] = LetterOf(bitmap.PixelColor(x, y));
    return rows;
}

// A canvas that makes its context on demand, as the window canvases do.
class OnDemandCanvas : public TCanvas {
  public:
    explicit OnDemandCanvas(TBitmap& target) : target_(target) {}
    int creations = 0;

  protected:
    // Borrows the context of the target's own canvas, so what is drawn here lands in the target
    // bitmap. Setting dc_ is what satisfies the base class's request; the counter shows how often
    // it asked.
    void CreateHandle() override {
        ++creations;
        dc_ = target_.Canvas()->Handle();
    }

  private:
    TBitmap& target_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Colours and rectangles

TEST(Colours, SystemColoursResolveToTheClassicScheme) {
    // The table mixes system colours, plain numbers and a flagged value. 49344 is 0x00C0C0; with
    // red in the lowest byte that gives red 192, green 192, blue 0. In the last case the flag bits
    // must drop out and leave pure green.
    const struct {
        const char* name;
        TColor color;
        COLORREF rgb;
    } cases[] = {
        {"clBtnFace", clBtnFace, RGB(192, 192, 192)},
        {"clBtnShadow", clBtnShadow, RGB(128, 128, 128)},
        {"clBtnHighlight", clBtnHighlight, RGB(255, 255, 255)},
        {"clWindowText", clWindowText, RGB(0, 0, 0)},
        {"clHighlight", clHighlight, RGB(0, 0, 128)},
        {"cl3DDkShadow", cl3DDkShadow, RGB(0, 0, 0)},
        {"cl3DLight", cl3DLight, RGB(192, 192, 192)},
        {"clWindow", clWindow, RGB(255, 255, 255)},
        {"clBtnText", clBtnText, RGB(0, 0, 0)},
        {"plain 49344", 49344, RGB(192, 192, 0)},
        {"plain olive", clOlive, RGB(128, 128, 0)},
        {"palette-relative", clPaletteRelative | 0x00FF00, RGB(0, 255, 0)},
    };
    for (const auto& c : cases) EXPECT_EQ(ColorToRGB(c.color), c.rgb) << c.name;
    EXPECT_EQ(GetRValue(RGB(1, 2, 3)), 1);
    EXPECT_EQ(GetGValue(RGB(1, 2, 3)), 2);
    EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
}

TEST(Rects, InflateAndOffset) {
    TRect r = Rect(0, 0, 185, 41);
    InflateRect(r, -5, -5);
    EXPECT_EQ(r, Rect(5, 5, 180, 36));
    OffsetRect(r, 2, -3);
    EXPECT_EQ(r, Rect(7, 2, 182, 33));
    // Bounds takes a width and a height where Rect takes right and bottom: 1 + 3 = 4 and 2 + 4 =
    // 6.
    EXPECT_EQ(Bounds(1, 2, 3, 4), Rect(1, 2, 4, 6));
    EXPECT_TRUE(Rect(3, 0, 3, 5).IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// Canvas state

TEST(Canvas, WithoutAContextDrawingRaises) {
    TCanvas canvas;
    EXPECT_FALSE(canvas.HandleAllocated());
    EXPECT_THROW(canvas.Handle(), pfm::EPlatformError);
    EXPECT_THROW(canvas.LineTo(1, 1), pfm::EPlatformError);
}

TEST(Canvas, DerivedCanvasCreatesItsContextOnDemandOnce) {
    TBitmap target(4, 4);
    OnDemandCanvas canvas(target);
    EXPECT_FALSE(canvas.HandleAllocated());
    canvas.Brush.Color = clRed;
    // The first fill makes the context, the second must find it again. Right edges are exclusive,
    // so columns 0-1 and 2-3 join into four red pixels without overlap.
    canvas.FillRect(Rect(0, 0, 2, 1));
    canvas.FillRect(Rect(2, 0, 4, 1));
    EXPECT_EQ(canvas.creations, 1);
    EXPECT_EQ(Read(target)[0], "RRRR");
    canvas.SetHandle(nullptr);
    EXPECT_FALSE(canvas.HandleAllocated());
}

TEST(Canvas, PenBrushAndFontReachTheContext) {
    TBitmap bitmap(4, 4);
    TCanvas& canvas = *bitmap.Canvas();
    canvas.Pen.Color = clBtnShadow;
    canvas.Pen.Width = 2;
    canvas.Pen.Style = psDash;
    canvas.Brush.Color = clBtnFace;
    canvas.Font.SetName("Arial");
    canvas.Font.SetHeight(17);
    canvas.Font.SetStyle(fsBold);
    canvas.Font.SetColor(clPurple);
    // Handle() brings the pen, brush and font to the context before returning it, so it is asked
    // for after the properties are set. The context then holds plain RGB values: clBtnShadow has
    // become (128, 128, 128).
    HDC dc = canvas.Handle();
    EXPECT_EQ(dc->penColor, RGB(128, 128, 128));
    EXPECT_EQ(dc->penWidth, 2);
    EXPECT_EQ(dc->penStyle, PenStyle::Dash);
    EXPECT_EQ(dc->brushColor, RGB(192, 192, 192));
    EXPECT_EQ(dc->brushStyle, BrushStyle::Solid);
    // A solid brush is also the text background, drawn opaque.
    EXPECT_EQ(dc->bkColor, RGB(192, 192, 192));
    EXPECT_EQ(dc->bkMode, OPAQUE);
    EXPECT_EQ(dc->font, (FontInfo{"Arial", 17, true, false}));
    EXPECT_EQ(dc->textColor, RGB(128, 0, 128));

    canvas.Brush.Style = bsClear;
    // Called for its effect on the context: `dc` is still the same one, and the changed brush
    // style has to arrive there before the fields are read.
    canvas.Handle();
    EXPECT_EQ(dc->brushStyle, BrushStyle::Clear);
    EXPECT_EQ(dc->bkMode, TRANSPARENT);
}

TEST(Canvas, StateSetOnTheContextStaysUntilTheObjectChanges) {
    // The credits panel sets a transparent background on its bitmap's context and then fills
    // with the canvas brush: the fill must not make the text opaque again.
    TBitmap bitmap(4, 4);
    TCanvas& canvas = *bitmap.Canvas();
    canvas.Brush.Color = clBtnFace;
    HDC dc = canvas.Handle();
    // Written straight to the context, past the canvas, which therefore still counts its brush and
    // font as applied. The fill below needs the brush but finds no change in it, so these two
    // values survive.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(1, 2, 3));
    canvas.FillRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(dc->bkMode, TRANSPARENT);
    EXPECT_EQ(dc->textColor, RGB(1, 2, 3));
    canvas.Brush.Color = clWhite;  // a change applies the brush again
    canvas.FillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(dc->bkMode, OPAQUE);
    EXPECT_EQ(dc->bkColor, RGB(255, 255, 255));
    canvas.Font.SetColor(clRed);
    canvas.Handle();
    EXPECT_EQ(dc->textColor, RGB(255, 0, 0));
}

TEST(Canvas, FontNotifiesEveryChangeAndAssignCopies) {
    TFont font;
    int changes = 0;
    // Counts the notifications. The new font is already named Arial, so SetName is silent, and the
    // height, style and colour make three.
    font.OnChange = [&](TObject*) { ++changes; };
    font.SetName("Arial");  // same value: no change
    font.SetHeight(-17);    // the classic negative character height
    font.SetStyle(fsBold | fsItalic);
    font.SetColor(clRed);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(font.Height(), 17);
    EXPECT_EQ(font.Info(), (FontInfo{"Arial", 17, true, true}));
    TFont copy;
    copy.Assign(font);
    EXPECT_EQ(copy.Info(), font.Info());
    EXPECT_EQ(copy.Color(), clRed);
    EXPECT_TRUE(copy.ToQFont().bold());
    EXPECT_EQ(copy.ToQFont().pixelSize(), 17);
}

// ---------------------------------------------------------------------------------------------
// Canvas drawing

TEST(Canvas, BoardStyleDrawingKeepsTheClassicPixelRules) {
    TBitmap b(8, 6);
    TCanvas& c = *b.Canvas();
    c.Brush.Color = clSilver;
    c.FillRect(Rect(0, 0, 8, 6));
    c.Pen.Color = clBlack;
    c.MoveTo(1, 0);
    c.LineTo(1, 5);
    c.Pen.Color = clWhite;
    c.MoveTo(7, 5);
    c.LineTo(7, 0);
    c.LineTo(3, 0);
    c.Brush.Color = clRed;
    // The frame takes the brush's colour, not the pen's, and is one pixel thick. With right and
    // bottom exclusive it covers columns 3 to 5 and rows 2 to 4, leaving (4, 3) silver.
    c.FrameRect(Rect(3, 2, 6, 5));
    // Each line stops short of its end: the black one at row 5, the white one's first leg at
    // (7, 1) (its start (7, 5) is drawn) and its second at (4, 0).
    EXPECT_EQ(Read(b),
              (Rows{"SKSSWWWW", "SKSSSSSW", "SKSRRRSW", "SKSRSRSW", "SKSRRRSW", "SSSSSSSW"}));
}

TEST(Canvas, ShapesUseThePenAndBrush) {
    TBitmap b(6, 5);
    TCanvas& c = *b.Canvas();
    c.Brush.Color = clWhite;
    c.FillRect(Rect(0, 0, 6, 5));
    c.Pen.Color = clNavy;
    c.Brush.Color = clYellow;
    // The pen draws the outline inside the rectangle and the brush fills what is left. Right and
    // bottom are exclusive: the navy lies on columns 1 and 4 and rows 1 and 3, with yellow at (2,
    // 2) and (3, 2).
    c.Rectangle(Rect(1, 1, 5, 4));
    EXPECT_EQ(Read(b), (Rows{"WWWWWW", "WNNNNW", "WNYYNW", "WNNNNW", "WWWWWW"}));
    c.Brush.Style = bsClear;
    c.Pen.Style = psClear;
    c.Ellipse(0, 0, 6, 5);
    c.FillRect(Rect(0, 0, 6, 5));  // a clear brush fills nothing
    EXPECT_EQ(Read(b), (Rows{"WWWWWW", "WNNNNW", "WNYYNW", "WNNNNW", "WWWWWW"}));
}

TEST(Canvas, TextOutIsOpaqueWithASolidBrushAndTransparentWithAClearOne) {
    for (bool solid : {true, false}) {
        SCOPED_TRACE(solid ? "solid brush" : "clear brush");
        TBitmap b(40, 30);
        TCanvas& c = *b.Canvas();
        c.Brush.Color = clWhite;
        c.FillRect(Rect(0, 0, 40, 30));
        c.Font.SetName("Arial");
        c.Font.SetHeight(17);
        c.Font.SetStyle(fsBold);
        c.Font.SetColor(clPurple);
        c.Brush.Color = clSilver;
        c.Brush.Style = solid ? bsSolid : bsClear;
        c.TextOut(2, 3, "16");
        const int w = c.TextWidth("16"), h = c.TextHeight("16");
        EXPECT_EQ(c.Handle()->penPos, (TPoint{2 + w, 3}));
        int silver = 0, purple = 0, white = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool inCell = x >= 2 && x < 2 + w && y >= 3 && y < 3 + h;
                const TColor p = b.PixelColor(x, y);
                if (p == clPurple) ++purple;
                if (p == clSilver) {
                    EXPECT_TRUE(inCell) << x << "," << y;
                    ++silver;
                }
                if (p == clWhite && inCell) ++white;
            }
        EXPECT_GT(purple, 20);
        if (solid) {
            // Each cell pixel is either ink or background. A blended pixel at a glyph's edge would
            // be neither colour and leave the sum short, so this also requires the text to be
            // drawn without smoothing.
            EXPECT_EQ(silver + purple, w * h);
        } else {
            EXPECT_EQ(silver, 0);
            EXPECT_EQ(white + purple, w * h);
        }
    }
}

TEST(Canvas, PixelAndSetPixelResolveColours) {
    TBitmap b(2, 1);
    b.Canvas()->SetPixel(0, 0, clBtnShadow);
    b.Canvas()->SetPixel(1, 0, 49344);
    EXPECT_EQ(b.Canvas()->Pixel(0, 0), clGray);
    EXPECT_EQ(b.Canvas()->Pixel(1, 0), 49344);
    EXPECT_EQ(b.PixelColor(1, 0), 49344);  // 0x00BBGGRR
    // Outside the bitmap, here x = 5 with a width of 2, reading gives CLR_INVALID and doesn't
    // raise.
    EXPECT_EQ(b.Canvas()->Pixel(5, 0), TColor(CLR_INVALID));
}

TEST(Canvas, DrawStretchDrawAndCopyRect) {
    TBitmap stone, target(6, 4);
    Paint(stone, {"RG", "BY"});
    Paint(target, {"WWWWWW", "WWWWWW", "WWWWWW", "WWWWWW"});
    target.Canvas()->Draw(3, 1, stone);
    EXPECT_EQ(Read(target), (Rows{"WWWWWW", "WWWRGW", "WWWBYW", "WWWWWW"}));
    // Two source rows stretched over four: each is repeated twice, so R G fills rows 0 and 1 and B
    // Y rows 2 and 3. No blended colours may appear, as Read would show them as '?'.
    target.Canvas()->StretchDraw(Rect(0, 0, 2, 4), stone);
    EXPECT_EQ(Read(target), (Rows{"RGWWWW", "RGWRGW", "BYWBYW", "BYWWWW"}));
    TBitmap copy(2, 2);
    copy.Canvas()->CopyRect(Rect(0, 0, 2, 2), *target.Canvas(), Rect(3, 1, 5, 3));
    EXPECT_EQ(Read(copy), (Rows{"RG", "BY"}));
}

TEST(Canvas, DrawingAMonochromeBitmapGivesBlackAndWhite) {
    TBitmap mask, target(3, 1);
    mask.LoadFromImage([] {
        QImage image(3, 1, QImage::Format_Mono);
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        image.setPixel(0, 0, 1);
        image.setPixel(1, 0, 0);
        image.setPixel(2, 0, 1);
        return image;
    }());
    ASSERT_TRUE(mask.Monochrome());
    TCanvas& c = *target.Canvas();
    c.Font.SetColor(clRed);  // text and background colours of the target do not matter
    c.Brush.Color = clBlue;
    // Brings red and blue to the context first. GDI paints a one-bit bitmap in the target's text
    // and background colours, so without special handling the row would come out in red and blue.
    c.Handle();
    c.Draw(0, 0, mask);
    EXPECT_EQ(Read(target), (Rows{"WKW"}));
    EXPECT_EQ(c.Handle()->textColor, RGB(255, 0, 0));  // restored afterwards
    EXPECT_EQ(c.Handle()->bkColor, RGB(0, 0, 255));
}

struct BrushCopyCase {
    const char* name;
    TRect dest, source;
    Rows expected;
};

TEST(Canvas, BrushCopyReplacesExactlyTheTransparentColour) {
    // White is transparent; (254, 255, 255) and (255, 255, 254) differ in one component each
    // and are copied unchanged, as is every other colour.
    const TColor nearA = TColor(RGB(254, 255, 255)), nearB = TColor(RGB(255, 255, 254));
    // In `part of the strip` source columns 2 and 3 land on columns 1 and 2: W a becomes g a, R W
    // becomes R g, and the rest stays black. In `stretched` the two pixels W R widen to three
    // columns each, and the seam shows no mixture of gray and red.
    const BrushCopyCase cases[] = {
        {"whole", Rect(0, 0, 4, 2), Rect(0, 0, 4, 2), {"gRgaKK", "YgRgKK"}},
        {"part of the strip", Rect(1, 0, 3, 2), Rect(2, 0, 4, 2), {"KgaKKK", "KRgKKK"}},
        {"stretched", Rect(0, 0, 6, 2), Rect(0, 0, 2, 1), {"gggRRR", "gggRRR"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap strip;
        Paint(strip, {"WRWK", "YWRW"});
        strip.Canvas()->SetPixel(3, 0, nearA);  // 'a'
        TBitmap target(6, 2);
        Paint(target, {"KKKKKK", "KKKKKK"});
        // The target's brush supplies the replacement: white source pixels arrive as gray.
        target.Canvas()->Brush.Color = clGray;
        target.Canvas()->BrushCopy(c.dest, strip, c.source, clWhite);
        Rows got = Read(target);
        // The near-white isn't in kLetters and was read as '?', so it gets its own letter here
        // before the comparison.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 6; ++x)
                if (target.PixelColor(x, y) == nearA) got[y][x] = 'a';
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(strip.PixelColor(3, 0), nearA);  // the source is left as it was
    }
    // The other near miss, on its own.
    TBitmap one, target(1, 1);
    Paint(one, {"W"});
    one.Canvas()->SetPixel(0, 0, nearB);
    target.Canvas()->Brush.Color = clGray;
    target.Canvas()->BrushCopy(Rect(0, 0, 1, 1), one, Rect(0, 0, 1, 1), clWhite);
    EXPECT_EQ(target.PixelColor(0, 0), nearB);
}

TEST(Canvas, BrushCopyMatchesSystemAndPaletteRelativeColoursByValue) {
    TBitmap strip, target(3, 1);
    Paint(strip, {"SgS"});
    target.Canvas()->Brush.Color = clBtnHighlight;
    // The key is given as clBtnFace while the strip holds plain silver; both mean (192, 192, 192),
    // so the S pixels match and take the highlight's white, and g is copied.
    target.Canvas()->BrushCopy(Rect(0, 0, 3, 1), strip, Rect(0, 0, 3, 1), clBtnFace);
    EXPECT_EQ(Read(target), (Rows{"WgW"}));
    target.Canvas()->Brush.Color = clRed;
    // Now the gray in the middle is the key, with the palette flag to be ignored, and the silver
    // on both sides stays.
    target.Canvas()->BrushCopy(Rect(0, 0, 3, 1), strip, Rect(0, 0, 3, 1),
                               clPaletteRelative | clGray);
    EXPECT_EQ(Read(target), (Rows{"SRS"}));
}

// ---------------------------------------------------------------------------------------------
// Bitmaps

TEST(Bitmap, EmptinessAndSizes) {
    TBitmap b;
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Handle(), nullptr);
    // The two dimensions are kept apart: a width set while the height is 0 is remembered and
    // applies once a height arrives.
    b.SetWidth(5);
    EXPECT_TRUE(b.Empty());  // still no height
    EXPECT_EQ(b.Width(), 5);
    b.SetHeight(3);
    EXPECT_FALSE(b.Empty());
    BITMAP info;
    GetObject(b.Handle(), &info);
    EXPECT_EQ(info.bmWidth, 5);
    EXPECT_EQ(info.bmHeight, 3);
    b.SetHeight(0);
    EXPECT_TRUE(b.Empty());
}

TEST(Bitmap, ResizingKeepsPixelsAndAddsWhite) {
    TBitmap b;
    Paint(b, {"RG", "BY"});
    b.SetWidth(3);
    EXPECT_EQ(Read(b), (Rows{"RGW", "BYW"}));
    b.SetHeight(3);
    EXPECT_EQ(Read(b), (Rows{"RGW", "BYW", "WWW"}));
    b.SetSize(1, 2);
    EXPECT_EQ(Read(b), (Rows{"R", "B"}));
    // The canvas follows the new size: its clip grew with the bitmap.
    b.SetSize(4, 2);
    // The width was 1 a moment ago. A canvas still clipped to that would leave columns 1 to 3
    // white.
    b.Canvas()->Brush.Color = clAqua;
    b.Canvas()->FillRect(Rect(0, 0, 4, 2));
    EXPECT_EQ(Read(b), (Rows{"CCCC", "CCCC"}));
}

TEST(Bitmap, NewBitmapsAreWhiteAndTheCanvasDrawsOnTheHandle) {
    TBitmap b(2, 2);
    EXPECT_EQ(Read(b), (Rows{"WW", "WW"}));
    HBITMAP handle = b.Handle();
    b.Canvas()->SetPixel(1, 1, clRed);
    // Drawing must neither replace the handle nor work on a private buffer: the red pixel is read
    // from the image behind the same handle.
    EXPECT_EQ(b.Handle(), handle);
    EXPECT_EQ(handle->Image().pixel(1, 1), qRgb(255, 0, 0));
}

TEST(Bitmap, AssignCopiesTheImage) {
    TBitmap a, b;
    Paint(a, {"RG"});
    b.Assign(&a);
    EXPECT_EQ(Read(b), (Rows{"RG"}));
    b.Canvas()->SetPixel(0, 0, clBlue);
    EXPECT_EQ(Read(a), (Rows{"RG"}));  // a copy, not a share
    b.Assign(nullptr);
    EXPECT_TRUE(b.Empty());
    TBitmap empty;
    a.Assign(&empty);
    EXPECT_TRUE(a.Empty());
    b.Assign(&b);
    EXPECT_TRUE(b.Empty());
}

TEST(Bitmap, MonochromeDetectionOnLoad) {
    const QVector<QRgb> blackWhite = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    const QVector<QRgb> whiteBlack = {qRgb(255, 255, 255), qRgb(0, 0, 0)};
    const QVector<QRgb> redBlue = {qRgb(255, 0, 0), qRgb(0, 0, 255)};
    auto indexed = [](QImage::Format format, const QVector<QRgb>& table) {
        QImage image(2, 1, format);
        image.setColorTable(table);
        image.setPixel(0, 0, 0);
        image.setPixel(1, 0, 1);
        return image;
    };
    // Monochrome depends on the colours and not on the format alone: an 8-bit image with black and
    // white counts in either order, one with red and blue doesn't. The last image has undefined
    // pixels, so its empty `pixels` skips that comparison.
    const struct {
        const char* name;
        QImage image;
        bool mono;
        Rows pixels;
    } cases[] = {
        {"one-bit", indexed(QImage::Format_Mono, blackWhite), true, {"KW"}},
        {"one-bit LSB", indexed(QImage::Format_MonoLSB, whiteBlack), true, {"WK"}},
        {"indexed black and white", indexed(QImage::Format_Indexed8, blackWhite), true, {"KW"}},
        {"indexed white and black", indexed(QImage::Format_Indexed8, whiteBlack), true, {"WK"}},
        {"indexed two colours", indexed(QImage::Format_Indexed8, redBlue), false, {"RB"}},
        {"colour", QImage(2, 1, QImage::Format_RGB32), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap b;
        b.LoadFromImage(c.image);
        EXPECT_EQ(b.Monochrome(), c.mono);
        EXPECT_EQ(b.Width(), 2);
        if (!c.pixels.empty()) {
            EXPECT_EQ(Read(b), c.pixels);
        }
        EXPECT_EQ(b.ToImage().format(), QImage::Format_RGB32);
    }
}

TEST(Bitmap, SetMonochromeConvertsBothWays) {
    TBitmap b;
    Paint(b, {"WKYN"});
    // Yellow turns white and navy black. The original colours are gone after that: the way back
    // allows red to be drawn again but leaves W and K where Y and N were.
    b.SetMonochrome(true);
    EXPECT_TRUE(b.Monochrome());
    EXPECT_EQ(Read(b), (Rows{"WKWK"}));
    b.SetMonochrome(false);
    EXPECT_FALSE(b.Monochrome());
    b.Canvas()->SetPixel(0, 0, clRed);
    EXPECT_EQ(Read(b), (Rows{"RKWK"}));
}

TEST(Bitmap, LoadFromFileReadsFilesAndResources) {
    const testfiles::TempDir dir("pentix-canvas");
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(qRgb(0, 128, 128));
    // One yellow pixel at the bottom left makes a flipped picture or swapped red and blue visible:
    // yellow is 0x00FFFF as a TColor, while QRgb has red in the higher byte.
    image.setPixel(0, 1, qRgb(255, 255, 0));
    const QString path = QString::fromStdString(dir / "strip.png");
    ASSERT_TRUE(image.save(path));

    TBitmap b;
    ASSERT_TRUE(b.LoadFromFile(path));
    EXPECT_FALSE(b.Monochrome());
    EXPECT_EQ(Read(b), (Rows{"TTT", "YTT"}));
    EXPECT_EQ(b.PixelColor(0, b.Height() - 1), clYellow);  // bottom-left, as a TColor

    EXPECT_FALSE(b.LoadFromFile(QString::fromStdString(dir / "missing.png")));
    EXPECT_EQ(Read(b), (Rows{"TTT", "YTT"}));  // a failed load leaves the picture alone

    // Qt's own resources are reachable through ":/" like the program's.
    TBitmap resource;
    EXPECT_TRUE(resource.LoadFromFile(":/qt-project.org/qmessagebox/images/qtlogo-64.png"));
    EXPECT_EQ(resource.Width(), 64);
}

TEST(Bitmap, CanvasOutlivesReplacementOfTheImage) {
    TBitmap b(2, 2);
    // The pointer taken here must stay good while the image behind it is replaced and resized,
    // which is what the comparison near the end checks.
    TCanvas* canvas = b.Canvas();
    b.LoadFromImage(QImage());  // becomes empty
    EXPECT_TRUE(b.Empty());
    canvas->FillRect(Rect(0, 0, 2, 2));  // draws on the 1 × 1 default: harmless
    Paint(b, {"RG"});
    EXPECT_EQ(b.Canvas(), canvas);
    EXPECT_EQ(Read(b), (Rows{"RG"}));
}
