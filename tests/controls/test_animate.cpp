// TAnimateImage: frame arithmetic, setter rules, start and stop, and the pixels it draws, with
// timer ticks delivered directly.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "base/TestHooks.h"
#include "controls/Animate.h"
#include "widgets/FormLoader.h"
#include "widgets/Forms.h"

namespace {

constexpr COLORREF kFace = RGB(40, 90, 160);  // the parent's colour, unlike any strip colour

QRgb ToQRgb(COLORREF c) {
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A strip of `frames` frames of fw × fh; pixel colours from `colour(frame, x, y)`.
QImage Strip(int frames, int fw, int fh, const std::function<COLORREF(int, int, int)>& colour,
             int extraColumns = 0) {
    QImage image(frames * fw + extraColumns, fh, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < fh; ++y)
            for (int x = 0; x < fw; ++x) image.setPixel(f * fw + x, y, ToQRgb(colour(f, x, y)));
    return image;
}

// Frame f is filled with a colour of its own.
COLORREF FrameColour(int f) {
    return RGB(10 + 30 * f, 200 - 20 * f, 5 * f);
}

QImage PlainStrip(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    return image;
}

std::unique_ptr<TBitmap> Picture(const QImage& image) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromImage(image);
    return bitmap;
}

// A shown form in a plain colour holding one control.
class AnimateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        form = std::make_unique<TForm>(nullptr);
        form->FinishCreate();
        form->SetClientSize(300, 200);
        form->SetColor(TColor(kFace));
        image = new TAnimateImage(form.get());
        image->SetParent(form.get());
        image->SetBounds(10, 10, 32, 32);
    }

    void SetGlyph(const QImage& strip) { image->SetGlyph(Picture(strip).get()); }
    void ShowAndPaint() {
        form->Show();
        Application->ProcessMessages();
        image->Repaint();
    }
    QRgb At(int x, int y) { return image->Surface().pixel(x, y) | 0xFF000000u; }
    // The colour at the first pixel inside the margin.
    QRgb Inside() { return At(1, 1); }

    std::unique_ptr<TForm> form;
    TAnimateImage* image = nullptr;
};

TEST_F(AnimateTest, ConstructionValues) {
    EXPECT_FALSE(image->Active());
    EXPECT_TRUE(image->AutoSize());
    EXPECT_TRUE(image->Glyph()->Empty());
    EXPECT_EQ(image->GlyphNum(), 0);
    EXPECT_EQ(image->Interval(), 100);
    EXPECT_EQ(image->NumGlyphs(), 1);
    EXPECT_EQ(image->TransparentColor(), 32896);
    EXPECT_EQ(image->FrameWidth(), 0);
    EXPECT_EQ(image->FrameHeight(), 0);
    EXPECT_EQ(image->Width(), 32);
    EXPECT_EQ(image->Height(), 32);
    EXPECT_FALSE(image->TabStop());
    // The base's behaviour (mouse capture, clicks, double clicks) plus opaque.
    const TControlStyle style = csOpaque | csCaptureMouse | csClickEvents | csDoubleClicks;
    EXPECT_EQ(image->ControlStyle() & style, style);
    EXPECT_TRUE(image->ParentColor());
    // Stopped: the timer disabled and without a handler.
    EXPECT_FALSE(image->FrameTimer()->Enabled());
    EXPECT_FALSE(image->FrameTimer()->OnTimer());

    auto fresh = std::make_unique<TAnimateImage>(nullptr);
    EXPECT_EQ(fresh->BoundsRect(), Bounds(0, 0, 32, 32));
}

struct StripCase {
    const char* name;
    int stripWidth, stripHeight;
    std::vector<int> numGlyphsWritten;  // after the picture, in order
    int numGlyphs, frameWidth, frameHeight, width, height;
};

TEST_F(AnimateTest, FramesFollowFromTheStripAndTheFrameCount) {
    const StripCase cases[] = {
        {"derived six, two spare columns", 596, 99, {}, 6, 99, 99, 101, 101},
        {"six written", 596, 99, {6}, 6, 99, 99, 101, 101},
        {"derived three square frames", 300, 100, {}, 3, 100, 100, 102, 102},
        {"narrower than tall: one frame", 50, 100, {}, 1, 50, 100, 52, 102},
        {"head strip", 192, 64, {3}, 3, 64, 64, 66, 66},
        {"mouse strip", 126, 63, {2}, 2, 63, 63, 65, 65},
        {"zero is one", 300, 100, {0}, 1, 300, 100, 302, 102},
        {"negative is one", 300, 100, {-4}, 1, 300, 100, 302, 102},
        {"rewritten", 300, 100, {5, 2}, 2, 150, 100, 152, 102},
        // Frames 0 wide: nothing to size to, the size from the picture stands.
        {"more frames than columns", 10, 100, {20}, 20, 0, 100, 12, 102},
    };
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.name);
        image->SetBounds(10, 10, 32, 32);
        SetGlyph(PlainStrip(c.stripWidth, c.stripHeight));
        for (int n : c.numGlyphsWritten) image->SetNumGlyphs(n);
        EXPECT_EQ(image->NumGlyphs(), c.numGlyphs);
        EXPECT_EQ(image->GlyphNum(), 0);
        EXPECT_EQ(image->FrameWidth(), c.frameWidth);
        EXPECT_EQ(image->FrameHeight(), c.frameHeight);
        EXPECT_EQ(image->Width(), c.width);
        EXPECT_EQ(image->Height(), c.height);
        EXPECT_EQ(image->Left(), 10);
        EXPECT_EQ(image->Top(), 10);
    }
}

TEST_F(AnimateTest, EmptyOrNoPictureClearsTheFramesAndKeepsTheColour) {
    const std::function<void()> writes[] = {
        [&] { image->SetGlyph(nullptr); },
        [&] { image->SetGlyph(Picture(QImage()).get()); },
        [&] {
            TBitmap flat(100, 0);
            image->SetGlyph(&flat);
        },
    };
    for (const auto& write : writes) {
        SetGlyph(PlainStrip(300, 100));
        image->SetGlyphNum(2);
        image->SetTransparentColor(clRed);
        write();
        EXPECT_TRUE(image->Glyph()->Empty());
        EXPECT_EQ(image->NumGlyphs(), 0);
        EXPECT_EQ(image->GlyphNum(), 0);
        EXPECT_EQ(image->FrameWidth(), 0);
        EXPECT_EQ(image->FrameHeight(), 0);
        EXPECT_EQ(image->TransparentColor(), clRed);
        EXPECT_EQ(image->Width(), 102);  // nothing to size to
    }
}

TEST_F(AnimateTest, TransparentColourComesFromTheBottomLeftPixelUntilWritten) {
    QImage strip = PlainStrip(200, 100);
    strip.setPixel(0, 99, qRgb(7, 8, 9));
    strip.setPixel(0, 0, qRgb(50, 60, 70));
    auto picture = Picture(strip);
    image->SetGlyph(picture.get());
    EXPECT_EQ(image->TransparentColor(), TColor(RGB(7, 8, 9)));
    EXPECT_NE(image->Glyph(), picture.get());  // a copy: the caller keeps its own
    EXPECT_EQ(image->Glyph()->PixelColor(0, 99), TColor(RGB(7, 8, 9)));

    image->SetTransparentColor(clYellow);
    EXPECT_EQ(image->TransparentColor(), clYellow);
    image->SetGlyph(picture.get());
    EXPECT_EQ(image->TransparentColor(), TColor(RGB(7, 8, 9)));

    // A one-bit picture's transparent colour is white, whatever its corner holds.
    TBitmap mono(40, 20);
    mono.SetMonochrome(true);
    mono.Canvas()->Brush.Color = clBlack;
    mono.Canvas()->FillRect(Rect(0, 0, 40, 20));
    image->SetGlyph(&mono);
    EXPECT_EQ(image->TransparentColor(), clWhite);
}

TEST_F(AnimateTest, GlyphNumIgnoresEqualAndOutOfRangeValues) {
    SetGlyph(PlainStrip(600, 100));  // six frames
    struct {
        int write, expected;
    } steps[] = {
        {3, 3}, {6, 3}, {-1, 3}, {5, 5}, {0, 0}, {100, 0}, {std::numeric_limits<int>::min(), 0}};
    for (const auto& s : steps) {
        image->SetGlyphNum(s.write);
        EXPECT_EQ(image->GlyphNum(), s.expected) << "after writing " << s.write;
    }
    // Writing NumGlyphs always starts again at frame 0, also with the current count.
    image->SetGlyphNum(4);
    image->SetNumGlyphs(image->NumGlyphs());
    EXPECT_EQ(image->GlyphNum(), 0);
}

TEST_F(AnimateTest, AutoSizeFollowsEveryResizeUntilTurnedOff) {
    SetGlyph(PlainStrip(596, 99));
    image->SetBounds(20, 30, 200, 150);  // a size change snaps back to frame size
    EXPECT_EQ(image->BoundsRect(), Bounds(20, 30, 101, 101));

    image->SetAutoSize(false);
    EXPECT_EQ(image->BoundsRect(), Bounds(20, 30, 101, 101));  // turning off keeps the size
    image->SetBounds(20, 30, 200, 150);
    EXPECT_EQ(image->BoundsRect(), Bounds(20, 30, 200, 150));
    image->SetGlyph(image->Glyph());
    EXPECT_EQ(image->BoundsRect(), Bounds(20, 30, 200, 150));

    image->SetAutoSize(true);
    EXPECT_EQ(image->BoundsRect(), Bounds(20, 30, 101, 101));
}

TEST_F(AnimateTest, TicksPlayTheFramesInOrderAndWrap) {
    SetGlyph(Strip(
        6, 99, 99, [](int f, int, int) { return FrameColour(f); }, 2));
    image->SetTransparentColor(clWhite);  // not frame 0's colour, which the corner has
    ShowAndPaint();
    EXPECT_EQ(Inside(), ToQRgb(FrameColour(0)));

    image->FrameTimer()->Tick();  // stopped: no handler, nothing happens
    EXPECT_EQ(image->GlyphNum(), 0);

    EXPECT_EQ(image->FrameTimer()->Interval(), 100u);
    // The ticks below are delivered by hand; a long interval keeps the real timer out of them
    // on a slow machine.
    image->SetInterval(65000);
    image->SetActive(true);
    EXPECT_EQ(image->GlyphNum(), 0);  // starting shows the current frame until the first tick
    EXPECT_TRUE(image->FrameTimer()->Running());
    // A mark in the margin shows that a tick neither erases nor repaints the control.
    image->Surface().setPixel(0, 0, qRgb(1, 1, 1));
    const int expected[] = {1, 2, 3, 4, 5, 0, 1, 2};
    for (int frame : expected) {
        image->FrameTimer()->Tick();
        EXPECT_EQ(image->GlyphNum(), frame);
        // Drawn at once, before any paint cycle.
        EXPECT_EQ(Inside(), ToQRgb(FrameColour(frame)));
        EXPECT_EQ(At(99, 99), ToQRgb(FrameColour(frame)));
    }
    Application->ProcessMessages();
    EXPECT_EQ(At(0, 0), qRgb(1, 1, 1));

    image->SetActive(false);
    EXPECT_EQ(image->GlyphNum(), 2);  // a stopped animation keeps its frame
    EXPECT_FALSE(image->FrameTimer()->Enabled());
    EXPECT_FALSE(image->FrameTimer()->OnTimer());
    image->FrameTimer()->Tick();
    EXPECT_EQ(image->GlyphNum(), 2);
}

TEST_F(AnimateTest, NumGlyphsWhileRunningRestartsAtFrameZero) {
    SetGlyph(Strip(5, 20, 20, [](int f, int, int) { return FrameColour(f); }));
    image->SetTransparentColor(clWhite);
    ShowAndPaint();
    image->SetActive(true);
    image->FrameTimer()->Tick();
    image->FrameTimer()->Tick();
    image->SetNumGlyphs(5);
    EXPECT_EQ(image->GlyphNum(), 0);
    image->Repaint();
    EXPECT_EQ(Inside(), ToQRgb(FrameColour(0)));
    image->FrameTimer()->Tick();
    EXPECT_EQ(Inside(), ToQRgb(FrameColour(1)));
}

TEST_F(AnimateTest, IntervalZeroPausesTicksWithoutStopping) {
    SetGlyph(PlainStrip(300, 100));
    image->SetInterval(140);
    EXPECT_EQ(image->Interval(), 140);
    image->SetActive(true);
    image->SetInterval(0);
    EXPECT_TRUE(image->Active());
    EXPECT_FALSE(image->FrameTimer()->Running());
    image->FrameTimer()->Tick();
    EXPECT_EQ(image->GlyphNum(), 0);
    image->SetInterval(65535);
    EXPECT_TRUE(image->FrameTimer()->Running());
    image->FrameTimer()->Tick();
    EXPECT_EQ(image->GlyphNum(), 1);
}

TEST_F(AnimateTest, StartAndStopFireOnceEach) {
    std::vector<std::string> events;
    image->OnStart = [&](TObject* s) { events.push_back(s == image ? "start" : "start?"); };
    image->OnStop = [&](TObject* s) { events.push_back(s == image ? "stop" : "stop?"); };
    image->SetActive(false);
    image->SetActive(true);
    image->SetActive(true);
    image->SetActive(false);
    image->SetActive(false);
    image->SetActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "stop", "start"}));

    // Destroying a running control stops it; a stopped one fires nothing.
    events.clear();
    form.reset();
    EXPECT_EQ(events, (std::vector<std::string>{"stop"}));

    auto idle = std::make_unique<TAnimateImage>(nullptr);
    idle->OnStop = [&](TObject*) { events.push_back("idle stop"); };
    idle.reset();
    EXPECT_EQ(events, (std::vector<std::string>{"stop"}));
}

TEST_F(AnimateTest, NoTimerLeavesItStoppedWithoutAnEvent) {
    SetGlyph(PlainStrip(300, 100));
    int starts = 0;
    image->OnStart = [&](TObject*) { ++starts; };
    {
        const pfm::testing::ScopedTimerFailure noTimers;
        try {
            image->SetActive(true);
            ADD_FAILURE() << "no error";
        } catch (const pfm::EPlatformError& e) {
            EXPECT_STREQ(e.what(), "Not enough timers available");
        }
        EXPECT_FALSE(image->Active());
        EXPECT_EQ(starts, 0);
        EXPECT_FALSE(image->FrameTimer()->Enabled());
        EXPECT_FALSE(image->FrameTimer()->OnTimer());
        image->FrameTimer()->Tick();
        EXPECT_EQ(image->GlyphNum(), 0);
    }

    image->SetActive(true);
    EXPECT_TRUE(image->Active());
    EXPECT_EQ(starts, 1);
}

TEST_F(AnimateTest, OnlyTheExactTransparentColourShowsTheParent) {
    const COLORREF transparent = RGB(200, 100, 50);
    // Column 0 transparent, columns 1-3 off by one in red, green or blue, column 4 black.
    const COLORREF columns[] = {transparent, RGB(201, 100, 50), RGB(200, 101, 50),
                                RGB(200, 100, 49), RGB(0, 0, 0)};
    SetGlyph(Strip(2, 5, 5, [&](int, int x, int) { return columns[x]; }));
    EXPECT_EQ(image->TransparentColor(), TColor(transparent));
    ShowAndPaint();
    EXPECT_EQ(Inside(), ToQRgb(kFace));
    for (int x = 1; x < 5; ++x) EXPECT_EQ(At(1 + x, 3), ToQRgb(columns[x])) << "column " << x;

    // The colour written later rules; the old one is then drawn as it stands.
    image->SetTransparentColor(TColor(RGB(0, 0, 0)));
    image->Repaint();
    EXPECT_EQ(Inside(), ToQRgb(transparent));
    EXPECT_EQ(At(5, 3), ToQRgb(kFace));

    // The parent's colour is used as it is when painting, also a system colour.
    form->SetColor(clBtnFace);
    image->Repaint();
    EXPECT_EQ(At(5, 3), ToQRgb(ColorToRGB(clBtnFace)));
}

TEST_F(AnimateTest, WithoutAutoSizeTheFrameFillsTheClientLessItsMargin) {
    // Frame 1 has a colour per column and a darker bottom row; frame 0 is never shown.
    const COLORREF columns[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
    SetGlyph(Strip(2, 4, 2, [&](int f, int x, int y) {
        return f == 0 ? RGB(9, 9, 9) : y == 1 ? RGB(60, 60, 60) : columns[x];
    }));
    image->SetNumGlyphs(2);
    image->SetGlyphNum(1);
    image->SetAutoSize(false);
    image->SetBounds(10, 10, 42, 22);  // client less margin: 40 × 20, ten times the frame
    ShowAndPaint();
    for (int x = 0; x < 40; ++x) {
        EXPECT_EQ(At(1 + x, 1), ToQRgb(columns[x / 10])) << x;
        EXPECT_EQ(At(1 + x, 10), ToQRgb(columns[x / 10])) << x;
        EXPECT_EQ(At(1 + x, 11), ToQRgb(RGB(60, 60, 60))) << x;
        EXPECT_EQ(At(1 + x, 20), ToQRgb(RGB(60, 60, 60))) << x;
    }
    // The margin is never drawn by the frame: it keeps the erased background.
    for (int x = 0; x < 42; ++x) {
        EXPECT_EQ(At(x, 0), ToQRgb(kFace)) << x;
        EXPECT_EQ(At(x, 21), ToQRgb(kFace)) << x;
    }
    for (int y = 0; y < 22; ++y) {
        EXPECT_EQ(At(0, y), ToQRgb(kFace)) << y;
        EXPECT_EQ(At(41, y), ToQRgb(kFace)) << y;
    }
}

TEST_F(AnimateTest, StoredFormDataKeepsTheStoredSettings) {
    // A layout being read: the picture goes straight into Glyph, then the stored properties.
    auto loading = std::make_unique<TForm>(nullptr);
    auto* stored = new TAnimateImage(loading.get());
    stored->SetParent(loading.get());
    stored->SetBounds(40, 8, 80, 80);
    QImage strip = PlainStrip(400, 100);
    strip.setPixel(0, 99, qRgb(7, 8, 9));
    stored->Glyph()->LoadFromImage(strip);
    stored->SetTransparentColor(clWhite);
    EXPECT_EQ(stored->NumGlyphs(), 1);  // the default, not stored
    EXPECT_EQ(stored->FrameWidth(), 0);
    EXPECT_EQ(stored->BoundsRect(), Bounds(40, 8, 80, 80));

    loading->FinishCreate();
    EXPECT_EQ(stored->NumGlyphs(), 1);
    EXPECT_EQ(stored->FrameWidth(), 400);
    EXPECT_EQ(stored->FrameHeight(), 100);
    EXPECT_EQ(stored->TransparentColor(), clWhite);
    EXPECT_EQ(stored->BoundsRect(), Bounds(40, 8, 80, 80));  // until the next size change
    EXPECT_FALSE(stored->Active());

    stored->SetBounds(40, 8, 81, 81);
    EXPECT_EQ(stored->BoundsRect(), Bounds(40, 8, 402, 102));
}

TEST_F(AnimateTest, StoredFrameCountSeesTheLoadedPicture) {
    auto loading = std::make_unique<TForm>(nullptr);
    auto* stored = new TAnimateImage(loading.get());
    stored->SetParent(loading.get());
    stored->SetBounds(40, 16, 90, 70);  // not the frame size: loading must not resize it
    stored->Glyph()->LoadFromImage(PlainStrip(596, 99));
    stored->SetNumGlyphs(6);
    stored->SetTransparentColor(clWhite);
    EXPECT_EQ(stored->BoundsRect(), Bounds(40, 16, 90, 70));
    loading->FinishCreate();
    EXPECT_EQ(stored->NumGlyphs(), 6);
    EXPECT_EQ(stored->FrameWidth(), 99);
    EXPECT_EQ(stored->FrameHeight(), 99);
    EXPECT_EQ(stored->TransparentColor(), clWhite);
    EXPECT_EQ(stored->BoundsRect(), Bounds(40, 16, 90, 70));
}

class TAnimForm : public TForm {
  public:
    using TForm::TForm;
    TAnimateImage* AnimateImage1 = nullptr;
};
const pfm::TFormClassRegistration kAnimFormClass(
    {"TAnimForm", {pfm::Field("AnimateImage1", &TAnimForm::AnimateImage1)}, {}});

// Read by the form loader: the picture goes straight into Glyph, so the stored frame count stands
// and the picture's own count (5) and corner colour (white) are not taken; the stored bounds
// stand until the next size change.
TEST_F(AnimateTest, FormDataReadsThePictureStraightIn) {
    TAnimForm loading(nullptr);
    pfm::ReadForm(loading, pfm::ParseFormData("form AnimForm: TAnimForm\n"
                                              "AnimateImage1: TAnimateImage in AnimForm "
                                              "(40, 8, 90, 70)\n"
                                              "  NumGlyphs = 2\n"
                                              "  Glyph = \":/anim_win.png\"\n",
                                              "anim.form"));
    TAnimateImage& a = *loading.AnimateImage1;
    EXPECT_EQ(a.Glyph()->Width(), 500);
    EXPECT_EQ(a.NumGlyphs(), 2);
    EXPECT_EQ(a.TransparentColor(), TAnimateImage::kDefaultTransparentColor);
    EXPECT_EQ(a.BoundsRect(), Bounds(40, 8, 90, 70));
    loading.FinishCreate();
    EXPECT_EQ(a.FrameWidth(), 250);
    EXPECT_EQ(a.FrameHeight(), 100);
    EXPECT_EQ(a.BoundsRect(), Bounds(40, 8, 90, 70));  // until the next size change
    a.SetBounds(40, 8, 91, 71);
    EXPECT_EQ(a.BoundsRect(), Bounds(40, 8, 252, 102));
}

TEST_F(AnimateTest, OutlineOnlyInTheDesigner) {
    ShowAndPaint();  // no picture: nothing but the erased background
    auto blackOnEdge = [&] {
        int n = 0;
        for (int x = 0; x < image->Width(); ++x) n += At(x, 0) == qRgb(0, 0, 0);
        return n;
    };
    EXPECT_EQ(blackOnEdge(), 0);
    image->SetDesigning(true);
    image->Repaint();
    const int dashes = blackOnEdge();
    EXPECT_GT(dashes, 0);
    EXPECT_LT(dashes, image->Width());  // dashed, not solid
}

}  // namespace
