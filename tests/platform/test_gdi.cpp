// Device contexts, bitmaps and raster operations against hand-computed pixels.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <map>
#include <string>
#include <vector>

#include "gdi/Gdi.h"
#include "support/Pixels.h"

namespace {

// Pixels written as letters, one string per row.
const std::map<char, COLORREF> kLetters = {
    {'K', RGB(0, 0, 0)},     {'W', RGB(255, 255, 255)}, {'R', RGB(255, 0, 0)},
    {'G', RGB(0, 255, 0)},   {'B', RGB(0, 0, 255)},     {'Y', RGB(255, 255, 0)},
    {'N', RGB(0, 0, 128)},   {'S', RGB(192, 192, 192)}, {'g', RGB(128, 128, 128)},
    {'P', RGB(128, 0, 128)}, {'F', RGB(255, 0, 255)},   {'C', RGB(0, 255, 255)},
};

// Looks for an exact match, so a colour that is one step off, or the CLR_INVALID that GetPixel
// gives outside a clip, comes back as '?'. No table entry uses '?', so such a pixel shows up as a
// mismatch when rows are compared.
char LetterOf(COLORREF c) {
    for (const auto& [letter, colour] : kLetters)
        if (colour == c) return letter;
    return '?';
}

using Rows = std::vector<std::string>;

// A memory context with a fresh bitmap of its own selected.
struct Memory {
    // The context and this struct each hold the bitmap. The struct's own holder lets Read take the
    // size from the bitmap rather than from the context.
    DCHandle dc;
    HBITMAP bitmap;
    // The bitmap has one plane and either 1 or 32 bits per pixel, so mono picks between the two
    // pixel formats the raster tests convert between.
    Memory(int w, int h, bool mono)
        : dc(CreateCompatibleDC(nullptr)), bitmap(CreateBitmap(w, h, 1, mono ? 1 : 32)) {
        // Until this call the context holds its 1 × 1 default, and drawing would have almost
        // nothing to land on. Selecting also resets the clip to the whole bitmap.
        SelectObject(dc, bitmap);
    }
    // The width comes from the first row, so the list must not be empty and no later row should be
    // longer. {"RG", "BY"} gives a 2 × 2 bitmap with blue at (0, 1).
    explicit Memory(const Rows& rows, bool mono = false)
        : Memory(int(rows[0].size()), int(rows.size()), mono) {
        Paint(rows);
    }
    // A letter missing from kLetters makes at() throw std::out_of_range, so a typing slip in a
    // test picture stops that test instead of painting a wrong colour.
    void Paint(const Rows& rows) {
        for (int y = 0; y < int(rows.size()); ++y)
            for (int x = 0; x < int(rows[y].size()); ++x)
                SetPixel(dc, x, y, kLetters.at(rows[y][x]));
    }
    // Covers the bitmap's full size and ignores the clip, so a test that narrows the clip must
    // widen it again before reading or the pixels outside come back as '?'.
    Rows Read() const {
        Rows rows(bitmap->Height(), std::string(bitmap->Width(), ' '));
        for (int y = 0; y < bitmap->Height(); ++y)
            for (int x = 0; x < bitmap->Width(); ++x) rows[y][x] = LetterOf(GetPixel(dc, x, y));
        return rows;
    }
    // One-bit contexts read as '1' (white) and '0' (black).
    Rows Bits() const {
        // Goes through the letters, so a pixel that is neither pure white nor pure black stays
        // visible as '?' instead of being rounded to a bit.
        Rows rows = Read();
        for (auto& row : rows)
            for (char& c : row) c = c == 'W' ? '1' : c == 'K' ? '0' : '?';
        return rows;
    }
    // '1' paints white and any other character black, the reverse of what Bits reads back.
    void SetBits(const Rows& rows) {
        for (int y = 0; y < int(rows.size()); ++y)
            for (int x = 0; x < int(rows[y].size()); ++x)
                SetPixel(dc, x, y, rows[y][x] == '1' ? RGB(255, 255, 255) : RGB(0, 0, 0));
    }
};

// A window-style context over an image, as the forms layer builds them: the surface is attached
// with an origin and clip, and the destructor runs when the handle lets go.
class SurfaceDC : public DC {
  public:
    // The context keeps the address of the counter and draws into the caller's image, so both must
    // outlive it. The tests declare them before the handle, which makes them go out of scope after
    // it.
    SurfaceDC(QImage* image, TPoint at, TRect clipTo, int* releases) : releases_(releases) {
        AttachSurface(image, at, clipTo);
    }
    // Counting destructor runs lets a test tell a release that never happened (0) from a single
    // one (1) or a double one (2).
    ~SurfaceDC() override { ++*releases_; }

  private:
    int* releases_;
};

// Gives SCOPED_TRACE a readable name, so a failure inside a table-driven loop says which operation
// was running.
const char* RopName(DWORD rop) {
    switch (rop) {
        case SRCCOPY:
            return "SRCCOPY";
        case SRCAND:
            return "SRCAND";
        case SRCPAINT:
            return "SRCPAINT";
        case SRCINVERT:
            return "SRCINVERT";
        case NOTSRCCOPY:
            return "NOTSRCCOPY";
        case BLACKNESS:
            return "BLACKNESS";
        case WHITENESS:
            return "WHITENESS";
    }
    return "?";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Bitmaps and memory contexts

TEST(Bitmaps, KindsSizesAndInitialPixels) {
    BITMAP info;
    HBITMAP mono = CreateBitmap(4, 2, 1, 1);
    // The return value is the number of bytes filled in. Asserting it first means the field checks
    // below never look at an uninitialised struct.
    ASSERT_EQ(GetObject(mono, &info), int(sizeof(BITMAP)));
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmHeight, 2);
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_TRUE(mono->Monochrome());
    // (3, 1) is the last pixel of a 4 × 2 bitmap. For one-bit images the palette index is checked
    // rather than a colour, and a new bitmap starts at index 0, which is black.
    EXPECT_EQ(mono->Image().pixelIndex(3, 1), 0);

    HBITMAP colour = CreateBitmap(3, 5, 1, 32);
    GetObject(colour, &info);
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_FALSE(colour->Monochrome());
    EXPECT_EQ(colour->Image().format(), QImage::Format_RGB32);
    // QImage reports RGB32 pixels with the top byte set to 0xFF, so the mask leaves just the
    // colour bytes to compare with black.
    EXPECT_EQ(colour->Image().pixel(2, 4) & 0xFFFFFF, 0u);

    EXPECT_EQ(GetObject(nullptr, &info), 0);
}

TEST(Bitmaps, CompatibleBitmapFollowsTheContextsTarget) {
    // A fresh memory context holds its 1 × 1 one-bit default, so a bitmap compatible with it is
    // one-bit too; with a colour bitmap selected, or with the screen, it is colour.
    DCHandle dc = CreateCompatibleDC(nullptr);
    EXPECT_TRUE(CreateCompatibleBitmap(dc, 2, 2)->Monochrome());
    // The context becomes the sole holder of this temporary bitmap, which is enough to keep it
    // alive for the next check.
    SelectObject(dc, CreateBitmap(2, 2, 1, 32));
    EXPECT_FALSE(CreateCompatibleBitmap(dc, 2, 2)->Monochrome());
    EXPECT_FALSE(CreateCompatibleBitmap(nullptr, 2, 2)->Monochrome());
}

TEST(MemoryDC, StartsWithOneBitDefaultAndClassicColours) {
    DCHandle dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc.get(), nullptr);
    EXPECT_TRUE(dc.get()->TargetMonochrome());
    EXPECT_EQ(dc.get()->bkColor, RGB(255, 255, 255));
    EXPECT_EQ(dc.get()->textColor, RGB(0, 0, 0));
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);

    HBITMAP mine = CreateBitmap(4, 2, 1, 32);
    // SelectObject hands back what was selected before, here the context's built-in default, and
    // GetObject then shows it to be 1 × 1 with one bit.
    HBITMAP previous = SelectObject(dc, mine);
    BITMAP info;
    GetObject(previous, &info);
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmHeight, 1);
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_FALSE(dc.get()->TargetMonochrome());
    // Selecting a bitmap moves the clip to that bitmap's bounds. A clip left at the default's 1 ×
    // 1 would cut off nearly all drawing.
    EXPECT_EQ(dc.get()->clip, Rect(0, 0, 4, 2));
    EXPECT_EQ(SelectObject(dc, previous), mine);  // restoring hands ours back
}

TEST(MemoryDC, SelectedBitmapLivesAsLongAsItsHolders) {
    std::weak_ptr<BitmapObject> watch;
    {
        DCHandle dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateBitmap(2, 2, 1, 32);
        // A weak pointer sees the bitmap without holding it, so expired() turns true exactly when
        // the last real holder is gone.
        watch = bitmap;
        SelectObject(dc, bitmap);
        DeleteObject(bitmap);  // our holder goes; the context still has it
        EXPECT_EQ(bitmap, nullptr);
        EXPECT_FALSE(watch.expired());
        // Moving the handle must carry the context along with its selected bitmap. If the move
        // destroyed or rebuilt the context, the bitmap would expire here.
        DCHandle moved = std::move(dc);
        EXPECT_EQ(dc.get(), nullptr);  // NOLINT(bugprone-use-after-move): left empty
        EXPECT_FALSE(watch.expired());
        // Destroying the context drops the last holder of the bitmap, so it is freed now and not
        // at the end of the block.
        DeleteDC(moved);
        EXPECT_EQ(moved.get(), nullptr);
        EXPECT_TRUE(watch.expired());
    }
}

TEST(MemoryDC, RefusesNullBitmapsAndWindowContextsRefuseBitmaps) {
    DCHandle dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(dc, nullptr), nullptr);
    EXPECT_TRUE(dc.get()->TargetMonochrome());  // default still selected

    QImage surface(4, 4, QImage::Format_RGB32);
    int releases = 0;
    DCHandle window(std::make_unique<SurfaceDC>(&surface, TPoint{}, Rect(0, 0, 4, 4), &releases));
    // A null result is the refusal. The next line checks that the target is still the window's
    // image, so the failed call left nothing half changed.
    EXPECT_EQ(SelectObject(window, CreateBitmap(2, 2, 1, 32)), nullptr);
    EXPECT_EQ(window.get()->Target(), &surface);
}

TEST(MemoryDC, SettersReturnThePreviousValue) {
    DCHandle dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SetBkColor(dc, RGB(1, 2, 3)), RGB(255, 255, 255));
    // The second call has to return the colour set by the first, which shows that the value was
    // stored and not just that the default was reported.
    EXPECT_EQ(SetBkColor(dc, RGB(4, 5, 6)), RGB(1, 2, 3));
    EXPECT_EQ(SetTextColor(dc, RGB(7, 8, 9)), RGB(0, 0, 0));
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetBkMode(dc, OPAQUE), TRANSPARENT);
    EXPECT_EQ(SetTextAlign(dc, TA_CENTER | TA_TOP), TA_LEFT | TA_TOP);
    EXPECT_EQ(SetTextAlign(dc, TA_LEFT), TA_CENTER | TA_TOP);
    EXPECT_EQ(SetMapMode(dc, MM_TEXT), MM_TEXT);
}

TEST(WindowDC, OriginClipAndReleaseOnScopeEnd) {
    QImage surface(6, 4, QImage::Format_RGB32);
    surface.fill(qRgb(255, 255, 255));
    int releases = 0;
    {
        // Logical (0, 0) is surface pixel (2, 1); the clip keeps logical (0..2) × (0..1).
        DCHandle dc(
            std::make_unique<SurfaceDC>(&surface, TPoint{2, 1}, Rect(0, 0, 3, 2), &releases));
        // The rectangle reaches far past the clip on all four sides, so the clip alone decides
        // what is painted: 3 × 2 logical pixels, which land on surface columns 2 to 4 and rows 1
        // to 2.
        FillSolidRect(dc, Rect(-5, -5, 10, 10), RGB(255, 0, 0));
        EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
        EXPECT_EQ(GetPixel(dc, 3, 0), CLR_INVALID);  // outside the clip
        EXPECT_EQ(releases, 0);
    }
    EXPECT_EQ(releases, 1);
    // The context is gone by now, so the pixels are read straight from the image. This also shows
    // that the drawing went into the caller's surface and not into a copy.
    Rows rows(4, std::string(6, ' '));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) rows[y][x] = LetterOf(testpixels::PixelAt(surface, x, y));
    EXPECT_EQ(rows, (Rows{"WWWWWW", "WWRRRW", "WWRRRW", "WWWWWW"}));
}

TEST(WindowDC, ResetReleasesOnceAndMoveTransfersOwnership) {
    QImage surface(2, 2, QImage::Format_RGB32);
    int releases = 0;
    DCHandle a(std::make_unique<SurfaceDC>(&surface, TPoint{}, Rect(0, 0, 2, 2), &releases));
    DCHandle b;
    // After the move a is empty and b owns the context. The counter must still be 0, because a
    // move is not a release.
    b = std::move(a);
    EXPECT_EQ(releases, 0);
    b.reset();
    EXPECT_EQ(releases, 1);
    // Resetting an empty handle does nothing. A second run of the destructor would push the
    // counter to 2.
    b.reset();
    EXPECT_EQ(releases, 1);
}

// ---------------------------------------------------------------------------------------------
// Raster operations

struct ColourRopCase {
    DWORD rop;
    COLORREF expected;  // for source (F0, 0F, CC) over destination (3C, 3C, AA)
};

TEST(BitBlt, ColourToColourRopsCombineEveryBit) {
    const COLORREF source = RGB(0xF0, 0x0F, 0xCC), dest = RGB(0x3C, 0x3C, 0xAA);
    // Each value is worked out per channel. For red, F0 over 3C gives 30 with AND, FC with OR and
    // CC with XOR, while NOTSRCCOPY ignores the destination and gives 0F.
    const ColourRopCase cases[] = {
        {SRCCOPY, RGB(0xF0, 0x0F, 0xCC)},    {SRCAND, RGB(0x30, 0x0C, 0x88)},
        {SRCPAINT, RGB(0xFC, 0x3F, 0xEE)},   {SRCINVERT, RGB(0xCC, 0x33, 0x66)},
        {NOTSRCCOPY, RGB(0x0F, 0xF0, 0x33)}, {BLACKNESS, RGB(0, 0, 0)},
        {WHITENESS, RGB(0xFF, 0xFF, 0xFF)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(RopName(c.rop));
        Memory src(4, 2, false), dst(4, 2, false);
        FillSolidRect(src.dc, Rect(0, 0, 4, 2), source);
        FillSolidRect(dst.dc, Rect(0, 0, 4, 2), dest);
        // Copies just two of the four columns, so columns 0 and 3 must keep the destination
        // colour. A blit that ignored its x or width would be caught there.
        ASSERT_TRUE(BitBlt(dst.dc, 1, 0, 2, 2, src.dc, 0, 0, c.rop));
        for (int y = 0; y < 2; ++y) {
            EXPECT_EQ(GetPixel(dst.dc, 0, y), dest);
            EXPECT_EQ(GetPixel(dst.dc, 1, y), c.expected);
            EXPECT_EQ(GetPixel(dst.dc, 2, y), c.expected);
            EXPECT_EQ(GetPixel(dst.dc, 3, y), dest);
        }
    }
}

// The four columns pair the source and destination bits as (1,1), (0,1), (1,0) and (0,0), so one
// row covers an operation's whole truth table. SRCINVERT, for example, gives 0110.
struct MonoRopCase {
    DWORD rop;
    std::string expected;  // source bits 1010 over destination bits 1100
};
// Shared by the colour-to-mono and mono-to-mono tests: once a colour source has been reduced to
// bits, both must combine them in the same way.
const MonoRopCase kMonoRops[] = {
    {SRCCOPY, "1010"},    {SRCAND, "1000"},    {SRCPAINT, "1110"},  {SRCINVERT, "0110"},
    {NOTSRCCOPY, "0101"}, {BLACKNESS, "0000"}, {WHITENESS, "1111"},
};

// The tests paint the second row as the mirror of the first, so its expected result is the
// mirrored string. A blit that repeated row 0 or swapped the rows would fail wherever the string
// is not a palindrome.
static std::string Reversed(std::string s) {
    return {s.rbegin(), s.rend()};
}

TEST(BitBlt, ColourToMonoMarksExactlyTheSourceBackground) {
    // Source background (10, 20, 30): only exact matches give 1; (10, 20, 31) differs by one.
    const COLORREF bk = RGB(10, 20, 30), near = RGB(10, 20, 31), other = RGB(200, 0, 0);
    for (const auto& c : kMonoRops) {
        SCOPED_TRACE(RopName(c.rop));
        Memory src(4, 2, false), dst(4, 2, true);
        // Reduced against the background, this row reads 1010, the source pattern kMonoRops
        // expects. The last entry is a near miss that must count as 0.
        const COLORREF row0[] = {bk, other, bk, near};
        for (int x = 0; x < 4; ++x) {
            SetPixel(src.dc, x, 0, row0[x]);
            SetPixel(src.dc, 3 - x, 1, row0[x]);
        }
        // For a colour source and a one-bit destination, the source context's background colour
        // decides which pixels become 1, so it has to be set before the blit.
        SetBkColor(src.dc, bk);
        SetBkColor(dst.dc, RGB(1, 2, 3));  // the destination's colours play no part
        SetTextColor(dst.dc, RGB(4, 5, 6));
        dst.SetBits({"1100", "0011"});
        ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 4, 2, src.dc, 0, 0, c.rop));
        EXPECT_EQ(dst.Bits(), (Rows{c.expected, Reversed(c.expected)}));
    }
}

TEST(BitBlt, MonoToMonoCopiesBits) {
    for (const auto& c : kMonoRops) {
        SCOPED_TRACE(RopName(c.rop));
        Memory src(4, 2, true), dst(4, 2, true);
        src.SetBits({"1010", "0101"});
        dst.SetBits({"1100", "0011"});
        // Red would match no pixel of a black and white source. If the background were consulted
        // here as in the colour case, SRCCOPY would give 0000 instead of 1010.
        SetBkColor(src.dc, RGB(255, 0, 0));  // no colour conversion between one-bit contexts
        ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 4, 2, src.dc, 0, 0, c.rop));
        EXPECT_EQ(dst.Bits(), (Rows{c.expected, Reversed(c.expected)}));
    }
}

// The columns cover the same four bit pairs as MonoRopCase, with white and black destination
// pixels in place of 1 and 0.
struct MonoToColourCase {
    DWORD rop;
    COLORREF expected[4];  // source bits 1010 over destination W W K K
};

TEST(BitBlt, MonoToColourUsesTheDestinationsBackgroundAndTextColours) {
    // 1 becomes the destination's background (yellow), 0 its text colour (navy).
    const COLORREF Y = RGB(255, 255, 0), N = RGB(0, 0, 128), W = RGB(255, 255, 255),
                   K = RGB(0, 0, 0), B = RGB(0, 0, 255), notN = RGB(255, 255, 127);
    // The source bits are turned into colours first and combined afterwards. For SRCINVERT over
    // white, yellow becomes (0, 0, 255) and navy becomes (255, 255, 127), while over black both
    // pass through unchanged.
    const MonoToColourCase cases[] = {
        {SRCCOPY, {Y, N, Y, N}},      {SRCAND, {Y, N, K, K}},           {SRCPAINT, {W, W, Y, N}},
        {SRCINVERT, {B, notN, Y, N}}, {NOTSRCCOPY, {B, notN, B, notN}}, {BLACKNESS, {K, K, K, K}},
        {WHITENESS, {W, W, W, W}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(RopName(c.rop));
        // The second destination row mirrors the first, as the source bits below do, so one
        // expected array can check both rows with x and 3 - x.
        Memory src(4, 2, true), dst({"WWKK", "KKWW"});
        src.SetBits({"1010", "0101"});
        SetBkColor(src.dc, RGB(9, 9, 9));  // the source's colours play no part
        SetTextColor(src.dc, RGB(8, 8, 8));
        SetBkColor(dst.dc, Y);
        SetTextColor(dst.dc, N);
        ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 4, 2, src.dc, 0, 0, c.rop));
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(GetPixel(dst.dc, x, 0), c.expected[x]) << "x = " << x;
            EXPECT_EQ(GetPixel(dst.dc, 3 - x, 1), c.expected[x]) << "x = " << x;
        }
    }
}

// x, y, w and h describe the destination rectangle, and sx, sy the source corner. Clipping one
// side must shift the other by the same amount, or the picture slides.
struct ClipCase {
    const char* name;
    int x, y, w, h, sx, sy;
    TRect clip;
    Rows expected;
};

TEST(BitBlt, ClipsToBothImagesAndTheDestinationClip) {
    // With x = -1, destination column 0 pairs with source column 1, so G and Y appear at the left
    // edge. With sx = -1, destination column 0 has no source pixel and stays white, and R and B
    // start in column 1.
    const ClipCase cases[] = {
        {"inside", 1, 1, 2, 2, 0, 0, Rect(0, 0, 4, 3), {"WWWW", "WRGW", "WBYW"}},
        {"off the left", -1, 0, 2, 2, 0, 0, Rect(0, 0, 4, 3), {"GWWW", "YWWW", "WWWW"}},
        {"off right and bottom", 3, 2, 2, 2, 0, 0, Rect(0, 0, 4, 3), {"WWWW", "WWWW", "WWWR"}},
        {"source past its right", 0, 0, 2, 2, 1, 0, Rect(0, 0, 4, 3), {"GWWW", "YWWW", "WWWW"}},
        {"source before its left", 0, 0, 2, 2, -1, 0, Rect(0, 0, 4, 3), {"WRWW", "WBWW", "WWWW"}},
        {"source above its top", 0, 0, 2, 2, 0, -1, Rect(0, 0, 4, 3), {"WWWW", "RGWW", "WWWW"}},
        {"destination clip", 0, 0, 2, 2, 0, 0, Rect(1, 0, 2, 3), {"WGWW", "WYWW", "WWWW"}},
        {"empty clip", 0, 0, 2, 2, 0, 0, Rect(0, 0, 0, 0), {"WWWW", "WWWW", "WWWW"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Memory src({"RG", "BY"}), dst({"WWWW", "WWWW", "WWWW"});
        dst.dc.get()->clip = c.clip;
        // Success is expected in every case, the empty clip included: having nothing left to draw
        // is not a failure.
        ASSERT_TRUE(BitBlt(dst.dc, c.x, c.y, c.w, c.h, src.dc, c.sx, c.sy, SRCCOPY));
        // Read goes through GetPixel, which honours the clip, so the full clip has to be back
        // before the picture is compared.
        dst.dc.get()->clip = Rect(0, 0, 4, 3);
        EXPECT_EQ(dst.Read(), c.expected);
    }
}

TEST(BitBlt, OriginsOffsetBothSides) {
    QImage surface(5, 3, QImage::Format_RGB32);
    surface.fill(qRgb(255, 255, 255));
    int releases = 0;
    DCHandle window(
        std::make_unique<SurfaceDC>(&surface, TPoint{2, 1}, Rect(0, 0, 3, 2), &releases));
    Memory src({"RG", "BY"});
    // Logical (1, 0) plus the origin (2, 1) is surface pixel (3, 1), where R lands. The last
    // source pixel, Y, ends up at logical (2, 1), which is surface (4, 2).
    ASSERT_TRUE(BitBlt(window, 1, 0, 2, 2, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(LetterOf(GetPixel(window, 1, 0)), 'R');
    EXPECT_EQ(surface.pixel(3, 1), qRgb(255, 0, 0));
    EXPECT_EQ(surface.pixel(4, 2), qRgb(255, 255, 0));
    // And back again: logical (1, 1) of the window is surface pixel (3, 2).
    Memory back(1, 1, false);
    ASSERT_TRUE(BitBlt(back.dc, 0, 0, 1, 1, window, 1, 1, SRCCOPY));
    EXPECT_EQ(back.Read(), (Rows{"B"}));
}

TEST(BitBlt, OverlappingCopyWithinOneBitmapReadsTheOriginalPixels) {
    Memory m({"RGBY"});
    // Copying left to right in place would read pixels already overwritten and smear the first one
    // into RRRR. The expected RRGB needs the source read in full, or walked from the far end.
    ASSERT_TRUE(BitBlt(m.dc, 1, 0, 3, 1, m.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(m.Read(), (Rows{"RRGB"}));
}

TEST(BitBlt, RefusesWhatItCannotDo) {
    Memory dst(2, 2, false), src(2, 2, false);
    EXPECT_FALSE(BitBlt(nullptr, 0, 0, 1, 1, src.dc, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
    // A raster code that is none of the seven the tests use must be refused, even though both
    // contexts are valid.
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 0x00123456));
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 1, 1, nullptr, 0, 0, WHITENESS));  // needs no source
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 0, 0, src.dc, 0, 0, SRCCOPY));     // nothing to do
}

// The whole source is stretched onto the whole w × h destination, so the scale follows from the
// two sizes alone.
struct StretchCase {
    const char* name;
    Rows source;
    int w, h;
    Rows expected;
};

TEST(StretchBlt, NearestPixel) {
    // Destination pixel d reads source pixel floor((d + 0.5) × source / destination). Halving 4 to
    // 2 gives 1 and 3, hence W, N, B and R. Three from two gives 0.33, 1.0 and 1.67, which is R,
    // G, G.
    const StretchCase cases[] = {
        {"equal size", {"RG", "BY"}, 2, 2, {"RG", "BY"}},
        {"doubled", {"RG", "BY"}, 4, 4, {"RRGG", "RRGG", "BBYY", "BBYY"}},
        // Each destination pixel's centre maps into the source: halving picks odd pixels.
        {"halved", {"RGBY", "KWSN", "PFCg", "YBGR"}, 2, 2, {"WN", "BR"}},
        {"three from two", {"RG"}, 3, 1, {"RGG"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Memory src(c.source), dst(c.w, c.h, false);
        const int sw = int(c.source[0].size()), sh = int(c.source.size());
        ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, c.w, c.h, src.dc, 0, 0, sw, sh, SRCCOPY));
        EXPECT_EQ(dst.Read(), c.expected);
    }
}

TEST(StretchBlt, EqualSizesMatchBitBltIncludingConversionsAndClipping) {
    Memory src({"RGBY", "KWSN"});
    // Matters in the one-bit pass alone, where just the green source pixel turns into 1. The
    // colour pass ignores it.
    SetBkColor(src.dc, RGB(0, 255, 0));
    for (bool mono : {false, true}) {
        SCOPED_TRACE(mono ? "to one bit" : "to colour");
        Memory a(5, 3, mono), b(5, 3, mono);
        // The 4 × 2 block at (2, 1) runs one column past the 5 × 3 target, so clipping is
        // exercised. Both targets start black, and XOR with black leaves the converted source as
        // it is.
        ASSERT_TRUE(BitBlt(a.dc, 2, 1, 4, 2, src.dc, 0, 0, SRCINVERT));
        ASSERT_TRUE(StretchBlt(b.dc, 2, 1, 4, 2, src.dc, 0, 0, 4, 2, SRCINVERT));
        EXPECT_EQ(a.Read(), b.Read());
    }
}

// The transparent copy built from two masks and four raster operations, step by step as the
// credits panel draws its glyph.
TEST(BitBlt, MaskedTransparentCopyComposition) {
    const COLORREF transparent = RGB(255, 0, 255);
    Memory dest({"gggggg", "gYgggg", "gggCgg", "gggggg"});
    Memory glyph({"FRFG", "BFFW"});
    const Rows glyphBefore = glyph.Read();
    const int X = 1, Y = 1;

    DCHandle bitmapDC = CreateCompatibleDC(dest.dc);
    // The glyph bitmap is now selected in two contexts at once, so whatever is drawn through
    // bitmapDC also shows in glyph.Read().
    HBITMAP oldBitmap = SelectObject(bitmapDC, glyph.bitmap);
    BITMAP info;
    GetObject(glyph.bitmap, &info);
    const int w = info.bmWidth, h = info.bmHeight;
    DCHandle backDC = CreateCompatibleDC(dest.dc), objectDC = CreateCompatibleDC(dest.dc),
             memDC = CreateCompatibleDC(dest.dc), saveDC = CreateCompatibleDC(dest.dc);
    HBITMAP back = CreateBitmap(w, h, 1, 1), object = CreateBitmap(w, h, 1, 1);
    // These are made compatible with dest.dc and not with memDC or saveDC. Those two still hold
    // their one-bit defaults, and a bitmap made from them would lose the colours.
    HBITMAP mem = CreateCompatibleBitmap(dest.dc, w, h),
            save = CreateCompatibleBitmap(dest.dc, w, h);
    HBITMAP oldBack = SelectObject(backDC, back), oldObject = SelectObject(objectDC, object),
            oldMem = SelectObject(memDC, mem), oldSave = SelectObject(saveDC, save);
    SetMapMode(bitmapDC, GetMapMode(dest.dc));

    // Keeps a copy of the glyph, because the SRCAND into bitmapDC further down overwrites it. The
    // last blit of the sequence puts it back.
    BitBlt(saveDC, 0, 0, w, h, bitmapDC, 0, 0, SRCCOPY);
    // With fuchsia as the source background, the next blit into a one-bit bitmap marks exactly the
    // transparent pixels: FRFG becomes 1010.
    const COLORREF oldBk = SetBkColor(bitmapDC, transparent);
    BitBlt(objectDC, 0, 0, w, h, bitmapDC, 0, 0, SRCCOPY);
    // Must come before bitmapDC is used as a destination, where its background is the colour given
    // to 1 bits. Left at fuchsia, the AND with the inverse mask would turn the green glyph pixel
    // black.
    SetBkColor(bitmapDC, oldBk);
    BitBlt(backDC, 0, 0, w, h, objectDC, 0, 0, NOTSRCCOPY);
    BitBlt(memDC, 0, 0, w, h, dest.dc, X, Y, SRCCOPY);
    // The mask expands to white and black with memDC's default colours, so the background survives
    // under fuchsia and turns black under the glyph. The first row goes from Y g g g to Y K g K.
    BitBlt(memDC, 0, 0, w, h, objectDC, 0, 0, SRCAND);
    // The opposite cut: the glyph's own pixels stay and fuchsia turns black, so FRFG becomes K R K
    // G.
    BitBlt(bitmapDC, 0, 0, w, h, backDC, 0, 0, SRCAND);
    // In each pixel one of the two sides is now black, so OR simply merges them: Y K g K with K R
    // K G gives Y R g G.
    BitBlt(memDC, 0, 0, w, h, bitmapDC, 0, 0, SRCPAINT);
    // The destination is written once, with the finished picture, so it never shows a half-masked
    // state.
    BitBlt(dest.dc, X, Y, w, h, memDC, 0, 0, SRCCOPY);
    BitBlt(bitmapDC, 0, 0, w, h, saveDC, 0, 0, SRCCOPY);

    // The mask is 1 on fuchsia, its inverse 1 elsewhere.
    auto bits = [&](HDC dc) {
        // GetPixel returns 0 for black and a non-zero value for white, which makes the colour
        // itself usable as the test for a bit.
        Rows rows(h, std::string(w, ' '));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) rows[y][x] = GetPixel(dc, x, y) ? '1' : '0';
        return rows;
    };
    EXPECT_EQ(bits(objectDC), (Rows{"1010", "0110"}));
    EXPECT_EQ(bits(backDC), (Rows{"0101", "1001"}));
    // The working bitmaps are swapped out for the defaults that were saved when they were
    // selected, leaving the contexts as they were created.
    SelectObject(backDC, oldBack);
    SelectObject(objectDC, oldObject);
    SelectObject(memDC, oldMem);
    SelectObject(saveDC, oldSave);
    SelectObject(bitmapDC, oldBitmap);

    // Fuchsia lets the background through (the yellow and cyan under it too); the rest is glyph.
    EXPECT_EQ(dest.Read(), (Rows{"gggggg", "gYRgGg", "gBgCWg", "gggggg"}));
    EXPECT_EQ(glyph.Read(), glyphBefore);
}

// ---------------------------------------------------------------------------------------------
// Lines and shapes

namespace {

// A white w × h colour context with a red one-pixel pen and a blue brush.
Memory Canvas(int w, int h) {
    Memory m(w, h, false);
    // A new bitmap is black, so without this fill the 'W' that marks an untouched pixel in the
    // expected pictures would not hold.
    FillSolidRect(m.dc, Rect(0, 0, w, h), RGB(255, 255, 255));
    m.dc.get()->penColor = RGB(255, 0, 0);
    m.dc.get()->brushColor = RGB(0, 0, 255);
    return m;
}

// The bounds are half open. With l = 1 and r = 15, column 1 is compared with column 14. Each pixel
// is checked against its left-right and its top-bottom mirror.
bool Symmetric(const Rows& rows, int l, int t, int r, int b) {
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) {
            const char c = rows[y][x];
            if (rows[y][r - 1 - (x - l)] != c || rows[b - 1 - (y - t)][x] != c) return false;
        }
    return true;
}

// Looks at the whole picture but judges just the pixels outside the half-open box, where anything
// other than white counts as a leak.
bool OnlyInside(const Rows& rows, int l, int t, int r, int b) {
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < int(rows[y].size()); ++x)
            if ((x < l || x >= r || y < t || y >= b) && rows[y][x] != 'W') return false;
    return true;
}

}  // namespace

struct LineCase {
    const char* name;
    TPoint from, to;
    Rows expected;
};

TEST(Lines, EndPointExcluded) {
    // The shallow line follows y = x / 3 rounded to the nearest row: x = 0 and 1 stay on row 0, 2
    // to 4 fall on row 1, 5 on row 2, and x = 6 is the excluded end.
    const LineCase cases[] = {
        {"horizontal", {1, 1}, {5, 1}, {"WWWWWWW", "WRRRRWW", "WWWWWWW", "WWWWWWW"}},
        {"leftwards", {5, 1}, {1, 1}, {"WWWWWWW", "WWRRRRW", "WWWWWWW", "WWWWWWW"}},
        {"vertical", {2, 0}, {2, 3}, {"WWRWWWW", "WWRWWWW", "WWRWWWW", "WWWWWWW"}},
        {"diagonal", {0, 0}, {3, 3}, {"RWWWWWW", "WRWWWWW", "WWRWWWW", "WWWWWWW"}},
        {"up and left", {3, 3}, {0, 0}, {"WWWWWWW", "WRWWWWW", "WWRWWWW", "WWWRWWW"}},
        {"shallow", {0, 0}, {6, 2}, {"RRWWWWW", "WWRRRWW", "WWWWWRW", "WWWWWWW"}},
        {"steep", {0, 0}, {1, 3}, {"RWWWWWW", "RWWWWWW", "WRWWWWW", "WWWWWWW"}},
        {"one pixel long", {4, 2}, {5, 2}, {"WWWWWWW", "WWWWWWW", "WWWWRWW", "WWWWWWW"}},
        {"no length", {4, 2}, {4, 2}, {"WWWWWWW", "WWWWWWW", "WWWWWWW", "WWWWWWW"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Memory m = Canvas(7, 4);
        MoveToEx(m.dc, c.from.X, c.from.Y);
        LineTo(m.dc, c.to.X, c.to.Y);
        EXPECT_EQ(m.Read(), c.expected);
        // The pen must arrive at the end point although that pixel is not drawn, since the next
        // LineTo starts there.
        EXPECT_EQ(m.dc.get()->penPos, c.to);
    }
}

TEST(Lines, ContinuedPolylineDrawsEveryCornerOnce) {
    // The board's frame: up the left side, then along the top; the corner comes from the second.
    Memory m = Canvas(5, 4);
    TPoint previous;
    MoveToEx(m.dc, 0, 3, &previous);
    EXPECT_EQ(previous, (TPoint{0, 0}));
    // Draws rows 3, 2 and 1 of column 0 and leaves out the corner at (0, 0). The next line starts
    // at that corner and paints it, so no pixel is drawn twice or missed.
    LineTo(m.dc, 0, 0);
    LineTo(m.dc, 4, 0);
    EXPECT_EQ(m.Read(), (Rows{"RRRRW", "RWWWW", "RWWWW", "RWWWW"}));
}

TEST(Lines, ClearPenMovesWithoutDrawingAndWidePensThicken) {
    Memory m = Canvas(5, 5);
    m.dc.get()->penStyle = PenStyle::Clear;
    MoveToEx(m.dc, 0, 2);
    LineTo(m.dc, 4, 2);
    EXPECT_EQ(m.dc.get()->penPos, (TPoint{4, 2}));
    EXPECT_EQ(m.Read(), (Rows{"WWWWW", "WWWWW", "WWWWW", "WWWWW", "WWWWW"}));
    m.dc.get()->penStyle = PenStyle::Solid;
    // A pen one pixel wide would cover columns 1 and 2 of row 2. Width 3 adds a pixel on every
    // side of that, giving columns 0 to 3 and rows 1 to 3.
    m.dc.get()->penWidth = 3;
    MoveToEx(m.dc, 1, 2);
    LineTo(m.dc, 3, 2);
    EXPECT_EQ(m.Read(), (Rows{"WWWWW", "RRRRW", "RRRRW", "RRRRW", "WWWWW"}));
}

TEST(Lines, DashedPenLeavesGaps) {
    Memory m = Canvas(40, 1);
    m.dc.get()->penStyle = PenStyle::Dash;
    MoveToEx(m.dc, 0, 0);
    LineTo(m.dc, 40, 0);
    // Only the start of the line and the presence of a gap are checked, so the dash lengths are
    // free to change without breaking this test.
    const std::string row = m.Read()[0];
    EXPECT_EQ(row[0], 'R');
    EXPECT_NE(row.find('W'), std::string::npos);
}

struct RectangleCase {
    const char* name;
    PenStyle pen;
    BrushStyle brush;
    Rows expected;
};

TEST(Shapes, RectangleOutlinesRightAndBottomExcluded) {
    // The box (1, 1, 5, 4) covers columns 1 to 4 and rows 1 to 3. With a clear pen the fill takes
    // over the ring the outline would have used, so the shape keeps its size.
    const RectangleCase cases[] = {
        {"pen and brush",
         PenStyle::Solid,
         BrushStyle::Solid,
         {"WWWWWW", "WRRRRW", "WRBBRW", "WRRRRW", "WWWWWW"}},
        {"clear brush",
         PenStyle::Solid,
         BrushStyle::Clear,
         {"WWWWWW", "WRRRRW", "WRWWRW", "WRRRRW", "WWWWWW"}},
        {"clear pen",
         PenStyle::Clear,
         BrushStyle::Solid,
         {"WWWWWW", "WBBBBW", "WBBBBW", "WBBBBW", "WWWWWW"}},
        {"both clear",
         PenStyle::Clear,
         BrushStyle::Clear,
         {"WWWWWW", "WWWWWW", "WWWWWW", "WWWWWW", "WWWWWW"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Memory m = Canvas(6, 5);
        m.dc.get()->penStyle = c.pen;
        m.dc.get()->brushStyle = c.brush;
        Rectangle(m.dc, 1, 1, 5, 4);
        EXPECT_EQ(m.Read(), c.expected);
    }
}

TEST(Shapes, FillSolidRectAndFrameRect) {
    Memory m = Canvas(5, 4);
    FillSolidRect(m.dc, Rect(1, 1, 3, 4), RGB(0, 255, 0));
    EXPECT_EQ(m.Read(), (Rows{"WWWWW", "WGGWW", "WGGWW", "WGGWW"}));
    FillSolidRect(m.dc, Rect(3, 1, 3, 4), RGB(0, 0, 0));  // empty: nothing
    // FrameRect draws with the brush, not the pen: the canvas pen is still red, yet the frame is
    // expected in black.
    m.dc.get()->brushColor = RGB(0, 0, 0);
    FrameRect(m.dc, Rect(0, 0, 5, 4));
    EXPECT_EQ(m.Read(), (Rows{"KKKKK", "KGGWK", "KGGWK", "KKKKK"}));
}

TEST(Shapes, EllipseStaysInItsBoxTouchesEverySideAndIsSymmetric) {
    // The sizes are 14 × 14, 11 × 7, 3 × 12, 2 × 2 and 1 × 7, mixing even and odd sides with boxes
    // too thin to have any interior.
    const TRect boxes[] = {Rect(1, 1, 15, 15), Rect(2, 1, 13, 8), Rect(1, 2, 4, 14),
                           Rect(3, 3, 5, 5), Rect(2, 2, 3, 9)};
    for (const TRect& box : boxes) {
        SCOPED_TRACE(testing::Message()
                     << box.Left << "," << box.Top << "," << box.Right << "," << box.Bottom);
        Memory m = Canvas(16, 16);
        Ellipse(m.dc, box.Left, box.Top, box.Right, box.Bottom);
        const Rows rows = m.Read();
        EXPECT_TRUE(OnlyInside(rows, box.Left, box.Top, box.Right, box.Bottom));
        EXPECT_TRUE(Symmetric(rows, box.Left, box.Top, box.Right, box.Bottom));
        // The middle of each side is outline.
        const int mx = (box.Left + box.Right - 1) / 2, my = (box.Top + box.Bottom - 1) / 2;
        // For an even side mx is the left one of the two middle pixels: columns 1 to 14 give 7.
        // The symmetry check above already ties it to its partner, 8.
        EXPECT_EQ(rows[box.Top][mx], 'R');
        EXPECT_EQ(rows[box.Bottom - 1][mx], 'R');
        EXPECT_EQ(rows[my][box.Left], 'R');
        EXPECT_EQ(rows[my][box.Right - 1], 'R');
        // Corners of a box larger than 2 × 2 stay background.
        if (box.Width() > 2 && box.Height() > 2) {
            EXPECT_EQ(rows[box.Top][box.Left], 'W');
            EXPECT_EQ(rows[box.Bottom - 1][box.Right - 1], 'W');
        }
    }
}

TEST(Shapes, EllipseOfALampHasAOneBitRimAroundABrushFill) {
    // The main window's lamp: radius 7 round (24, 10), box (17, 3, 31, 17).
    Memory m = Canvas(40, 20);
    Ellipse(m.dc, 17, 3, 31, 17);
    const Rows rows = m.Read();
    EXPECT_EQ(rows[10][17], 'R');
    EXPECT_EQ(rows[10][18], 'B');
    EXPECT_EQ(rows[10][24], 'B');
    EXPECT_EQ(rows[10][30], 'R');
    // The right edge is exclusive, so the rim ends at column 30 and column 31 is background.
    EXPECT_EQ(rows[10][31], 'W');
    EXPECT_EQ(rows[3][23], 'R');
    EXPECT_EQ(rows[4][23], 'B');
    // Every fill pixel is enclosed by outline: no brush pixel touches the background.
    for (int y = 1; y < 19; ++y)
        for (int x = 1; x < 39; ++x)
            if (rows[y][x] == 'B') {
                // The loops leave out the picture's outermost rows and columns, so the four
                // neighbours read here always exist.
                EXPECT_NE(rows[y - 1][x], 'W');
                EXPECT_NE(rows[y + 1][x], 'W');
                EXPECT_NE(rows[y][x - 1], 'W');
                EXPECT_NE(rows[y][x + 1], 'W');
            }
}

TEST(Shapes, RoundRectCutsItsCornersAndKeepsStraightSides) {
    // The traffic light's case: (12, 0, 36, 57) with 6 × 6 corners.
    Memory m = Canvas(48, 57);
    RoundRect(m.dc, 12, 0, 36, 57, 6, 6);
    const Rows rows = m.Read();
    EXPECT_TRUE(OnlyInside(rows, 12, 0, 36, 57));
    EXPECT_TRUE(Symmetric(rows, 12, 0, 36, 57));
    EXPECT_EQ(rows[0][12], 'W');
    EXPECT_EQ(rows[56][35], 'W');
    // A 6 × 6 corner ellipse takes three pixels at each end, so the straight part of the left and
    // right sides runs from row 3 to row 53. Along the top and bottom it runs from column 15 to
    // 32.
    for (int y = 3; y < 54; ++y) {
        EXPECT_EQ(rows[y][12], 'R') << y;
        EXPECT_EQ(rows[y][35], 'R') << y;
        EXPECT_EQ(rows[y][13], 'B') << y;
    }
    for (int x = 15; x < 33; ++x) {
        EXPECT_EQ(rows[0][x], 'R') << x;
        EXPECT_EQ(rows[56][x], 'R') << x;
    }
    // Without rounding it is the plain rectangle.
    Memory a = Canvas(8, 6), b = Canvas(8, 6);
    RoundRect(a.dc, 1, 1, 7, 5, 0, 0);
    Rectangle(b.dc, 1, 1, 7, 5);
    EXPECT_EQ(a.Read(), b.Read());
}

TEST(Shapes, PolygonFillsWithTheBrushAndOutlinesWithThePen) {
    // A visor: (q, y − r), (0, y − r), (q, y) with q = 4, r = 4, y = 4.
    Memory m = Canvas(6, 6);
    Polygon(m.dc, {{4, 0}, {0, 0}, {4, 4}});
    // The outline closes itself from the last point to the first and includes the corner points,
    // so column 4 and the tip at (4, 4) are red, unlike the exclusive right and bottom of
    // Rectangle.
    EXPECT_EQ(m.Read(), (Rows{"RRRRRW", "WRBBRW", "WWRBRW", "WWWRRW", "WWWWRW", "WWWWWW"}));

    Memory clear = Canvas(6, 6);
    clear.dc.get()->penStyle = PenStyle::Clear;
    Polygon(clear.dc, {{4, 0}, {0, 0}, {4, 4}});
    // Without a pen the fill stops short of the right edge and the tip: row 0 covers columns 0 to
    // 3, and row 4 gets nothing.
    EXPECT_EQ(clear.Read(), (Rows{"BBBBWW", "WBBBWW", "WWBBWW", "WWWBWW", "WWWWWW", "WWWWWW"}));
}

TEST(Shapes, ArcDrawsTheUpperHalfOfTheEllipseOutline) {
    // The lamp's hood: box (17, 4, 31, 17), from (31, 10) counter-clockwise to (17, 10).
    Memory arc = Canvas(40, 20), outline = Canvas(40, 20);
    Arc(arc.dc, 17, 4, 31, 17, 31, 10, 17, 10);
    // The ellipse serves as the reference for the arc. Its fill has to be off, or brush pixels
    // would turn up in the comparison.
    outline.dc.get()->brushStyle = BrushStyle::Clear;
    Ellipse(outline.dc, 17, 4, 31, 17);
    const Rows a = arc.Read(), o = outline.Read();
    int drawn = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            if (a[y][x] == 'R') ++drawn;
            // The box spans rows 4 to 16, an odd height with the single centre row 10. Both halves
            // include that row, which is why the lower arc below tests y >= 10.
            const char expected = y <= 10 ? o[y][x] : 'W';  // the upper half, centre row too
            EXPECT_EQ(a[y][x], expected) << x << "," << y;
        }
    // Guards against an empty match: if neither call drew anything, the loop above would still
    // pass. The box is 14 columns wide, and a full upper half needs more pixels than that.
    EXPECT_GT(drawn, 14);
    // Swapping start and end draws the other half instead.
    Memory lower = Canvas(40, 20);
    Arc(lower.dc, 17, 4, 31, 17, 17, 10, 31, 10);
    const Rows l = lower.Read();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const char expected = y >= 10 ? o[y][x] : 'W';
            EXPECT_EQ(l[y][x], expected) << x << "," << y;
        }
}

TEST(Shapes, DegenerateShapesDrawWithoutError) {
    // One canvas takes all the empty shapes, since none of them may leave a mark: zero-sized
    // boxes, a polygon without points and one whose two points coincide.
    Memory m = Canvas(4, 4);
    Ellipse(m.dc, 2, 2, 2, 2);
    RoundRect(m.dc, 1, 1, 1, 3, 6, 6);
    Arc(m.dc, 0, 0, 0, 0, 0, 0, 0, 0);
    Polygon(m.dc, {});
    Polygon(m.dc, {{1, 1}, {1, 1}});
    EXPECT_EQ(m.Read(), (Rows{"WWWW", "WWWW", "WWWW", "WWWW"}));
    // In order, the corners are (1, 0) and (3, 2), which makes a 2 × 2 box. That is all outline,
    // so no brush pixel shows.
    Rectangle(m.dc, 3, 0, 1, 2);  // reversed corners are put in order
    EXPECT_EQ(m.Read(), (Rows{"WRRW", "WRRW", "WWWW", "WWWW"}));
}

TEST(Shapes, DrawingOnOneBitTargetsTakesTheNearestOfBlackAndWhite) {
    Memory m(4, 1, true);
    // Light grey is nearer to white, so the pen sets bits to 1. The line covers x = 0 and 1,
    // yellow at x = 3 also becomes 1, and x = 2 keeps its initial 0.
    m.dc.get()->penColor = RGB(200, 200, 200);
    MoveToEx(m.dc, 0, 0);
    LineTo(m.dc, 2, 0);
    SetPixel(m.dc, 3, 0, RGB(255, 255, 0));
    EXPECT_EQ(m.Bits(), (Rows{"1101"}));
    SetPixel(m.dc, 0, 0, RGB(0, 0, 255));
    EXPECT_EQ(m.Bits(), (Rows{"0101"}));
}

// ---------------------------------------------------------------------------------------------
// Text

namespace {

// A 60 × 50 white canvas with purple text on silver, so text, cell background and untouched canvas
// can be told apart by exact colour. The size is repeated in Count and Ink and must change in all
// three together.
struct TextFixture {
    Memory m{60, 50, false};
    TextFixture() {
        FillSolidRect(m.dc, Rect(0, 0, 60, 50), RGB(255, 255, 255));
        m.dc.get()->font = FontInfo{"Arial", 17, true, false};
        SetTextColor(m.dc, RGB(128, 0, 128));
        SetBkColor(m.dc, RGB(192, 192, 192));
    }
    // Adds one for each exact match. This is reliable only because the text is drawn without
    // smoothing, so no blended shades occur.
    int Count(COLORREF c, const TRect& r) const {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) n += GetPixel(m.dc, x, y) == c;
        return n;
    }
    int Count(COLORREF c) const { return Count(c, Rect(0, 0, 60, 50)); }
    // The box of every pixel that is not white.
    TRect Ink() const {
        // Starts inside out so that the first inked pixel sets all four sides. Right and bottom
        // are exclusive, hence the + 1 below. If nothing was drawn the box stays reversed, with a
        // width of -60.
        TRect box{60, 50, 0, 0};
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 60; ++x)
                if (GetPixel(m.dc, x, y) != RGB(255, 255, 255)) {
                    box.Left = std::min(box.Left, x);
                    box.Top = std::min(box.Top, y);
                    box.Right = std::max(box.Right, x + 1);
                    box.Bottom = std::max(box.Bottom, y + 1);
                }
        return box;
    }
};

}  // namespace

TEST(Text, FontsResolveToInstalledSansFaces) {
    for (const char* name : {"Arial", "System", "MS Sans Serif"}) {
        SCOPED_TRACE(name);
        const QFont font = FontToQFont(FontInfo{name, 17, true, false});
        // QFontInfo reports the face actually matched, not the one asked for, so this test needs
        // Liberation Sans to be installed.
        EXPECT_EQ(QFontInfo(font).family(), "Liberation Sans");
        EXPECT_EQ(QFontInfo(font).pixelSize(), 17);
        EXPECT_TRUE(QFontInfo(font).bold());
        EXPECT_TRUE(font.styleStrategy() & QFont::NoAntialias);
    }
}

TEST(Text, MetricsAndExtent) {
    TextFixture f;
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(f.m.dc, &tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GE(tm.tmHeight, 17);
    EXPECT_GE(tm.tmExternalLeading, 0);
    // The font height of 17 is the size of the letters without internal leading, so whatever the
    // cell has beyond 17 is that leading.
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 17);
    const TPoint extent = GetTextExtent(f.m.dc, "H8");
    EXPECT_EQ(extent.Y, tm.tmHeight);
    EXPECT_GT(extent.X, 0);
    EXPECT_EQ(GetTextExtent(f.m.dc, "").X, 0);
    // Changes the font field directly. The next measurement has to pick it up, so widths must not
    // be remembered from the earlier font.
    f.m.dc.get()->font.pixelHeight = 34;
    EXPECT_GT(GetTextExtent(f.m.dc, "H8").X, extent.X);
    EXPECT_FALSE(GetTextMetrics(nullptr, &tm));
}

TEST(Text, SelectingAFontReturnsThePreviousOneAndTextFollowsIt) {
    TextFixture f;
    const FontInfo large{"Arial", 34, false, true};
    const TPoint before = GetTextExtent(f.m.dc, "H8");
    // The previous font must come back as its own object: it is compared after the larger one took
    // its place and is selected again further down.
    const HFONT previous = SelectObject(f.m.dc, CreateFontIndirect(large));
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(*previous, (FontInfo{"Arial", 17, true, false}));
    EXPECT_GT(GetTextExtent(f.m.dc, "H8").Y, before.Y);
    EXPECT_EQ(SelectObject(f.m.dc, HFONT()), nullptr);  // no font: nothing changes
    EXPECT_EQ(*SelectObject(f.m.dc, previous), large);
    // The same string measures the same as at the start, so the round trip restored the font
    // completely.
    EXPECT_EQ(GetTextExtent(f.m.dc, "H8"), before);
}

TEST(Text, OpaqueFillsExactlyTheCellTransparentLeavesIt) {
    TextFixture opaque, transparent;
    SetBkMode(transparent.m.dc, TRANSPARENT);
    ASSERT_TRUE(ExtTextOut(opaque.m.dc, 3, 2, 0, nullptr, "H8"));
    ASSERT_TRUE(ExtTextOut(transparent.m.dc, 3, 2, 0, nullptr, "H8"));
    const TPoint size = GetTextExtent(opaque.m.dc, "H8");
    // The cell is the text extent placed at the output point, which under the default alignment is
    // its top left corner.
    const TRect cell = Bounds(3, 2, size.X, size.Y);
    const COLORREF ink = RGB(128, 0, 128), silver = RGB(192, 192, 192);

    const int inkPixels = opaque.Count(ink, cell);
    // Makes sure glyphs were really drawn. With no ink at all, the sums and equalities below could
    // still hold.
    EXPECT_GT(inkPixels, 20);
    // Aliased: every pixel of the cell is ink or background, nothing in between.
    EXPECT_EQ(opaque.Count(silver, cell) + inkPixels, size.X * size.Y);
    EXPECT_EQ(opaque.Count(silver), opaque.Count(silver, cell));  // nothing outside the cell
    EXPECT_EQ(opaque.Count(ink), inkPixels);

    EXPECT_EQ(transparent.Count(silver), 0);
    EXPECT_EQ(transparent.Count(ink), inkPixels);  // the same glyphs
    EXPECT_EQ(transparent.Count(RGB(255, 255, 255), cell), size.X * size.Y - inkPixels);
}

TEST(Text, AlignmentMovesTheCellAroundTheReferencePoint) {
    TextFixture ref;
    // With an opaque background Ink would return the whole cell. Transparent mode leaves the glyph
    // pixels alone, which is what the offsets are measured on.
    SetBkMode(ref.m.dc, TRANSPARENT);
    ExtTextOut(ref.m.dc, 30, 24, 0, nullptr, "H8");
    const TRect base = ref.Ink();
    TEXTMETRIC tm;
    GetTextMetrics(ref.m.dc, &tm);
    const int width = GetTextExtent(ref.m.dc, "H8").X;
    // Where the ink moves relative to TA_LEFT | TA_TOP at the same reference point.
    struct {
        const char* name;
        UINT align;
        // Integer division drops the odd half: a width of 21 moves centred text left by 10. The
        // drawing code has to round the same way, or the ink is one pixel off.
        int dx, dy;
    } cases[] = {
        {"centre top", TA_CENTER | TA_TOP, -width / 2, 0},
        {"right top", TA_RIGHT | TA_TOP, -width, 0},
        {"left baseline", TA_LEFT | TA_BASELINE, 0, -tm.tmAscent},
        {"left bottom", TA_LEFT | TA_BOTTOM, 0, -tm.tmHeight},
        {"centre baseline", TA_CENTER | TA_BASELINE, -width / 2, -tm.tmAscent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextFixture f;
        SetBkMode(f.m.dc, TRANSPARENT);
        SetTextAlign(f.m.dc, c.align);
        ExtTextOut(f.m.dc, 30, 24, 0, nullptr, "H8");
        const TRect ink = f.Ink();
        EXPECT_EQ(ink.Left, base.Left + c.dx);
        EXPECT_EQ(ink.Top, base.Top + c.dy);
        // An unchanged width shows that the shifted text was not cut off at the canvas edge, which
        // could otherwise hide a wrong offset.
        EXPECT_EQ(ink.Width(), base.Width());
    }
}

TEST(Text, ClippedOutputStaysInTheRectangleAndOpaqueOptionFillsIt) {
    TextFixture f;
    const TRect clip = Rect(6, 4, 14, 12);
    ASSERT_TRUE(ExtTextOut(f.m.dc, 3, 2, ETO_CLIPPED, &clip, "H8"));
    const TRect ink = f.Ink();
    EXPECT_EQ(ink, clip);  // the opaque cell covers the clip, and nothing leaks out

    TextFixture g;
    SetBkMode(g.m.dc, TRANSPARENT);
    const TRect box = Rect(0, 0, 50, 25);
    // The background mode is transparent, so the silver in the box can come only from the
    // ETO_OPAQUE option.
    ASSERT_TRUE(ExtTextOut(g.m.dc, 3, 2, ETO_OPAQUE, &box, "H8"));
    // Silver and purple over the whole canvas add up to exactly the 50 × 25 box, so the box is
    // fully covered and no glyph pixel lies outside it.
    EXPECT_EQ(g.Count(RGB(192, 192, 192)) + g.Count(RGB(128, 0, 128)), 50 * 25);
}

TEST(Text, OnOneBitTargets) {
    Memory m(30, 20, true);
    // A new one-bit bitmap is black and so is the default text colour. Without this fill the
    // letter could not be told from its background.
    FillSolidRect(m.dc, Rect(0, 0, 30, 20), RGB(255, 255, 255));
    m.dc.get()->font = FontInfo{"Arial", 17, false, false};
    SetBkMode(m.dc, TRANSPARENT);
    ExtTextOut(m.dc, 1, 1, 0, nullptr, "I");
    int black = 0;
    for (const auto& row : m.Bits()) black += int(std::count(row.begin(), row.end(), '0'));
    EXPECT_GT(black, 5);
}

TEST(WindowDC, SurfacesInOtherFormatsAreConvertedBeforeDrawing) {
    QImage surface(3, 1, QImage::Format_RGB888);
    surface.fill(qRgb(0, 0, 255));
    int releases = 0;
    DCHandle dc(std::make_unique<SurfaceDC>(&surface, TPoint{}, Rect(0, 0, 3, 1), &releases));
    SetPixel(dc, 1, 0, RGB(255, 0, 0));
    // The conversion replaces the caller's own image in place, so after drawing through a context
    // the surface may no longer have the format it was created with. Pixel 0 shows that the old
    // contents are carried over.
    EXPECT_EQ(surface.format(), QImage::Format_RGB32);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 0, 0));
}
