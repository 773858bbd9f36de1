// Timers, panels, bevels and pictures.
#include <gtest/gtest.h>

#include "PlatformTestUtil.h"
#include "base/Errors.h"
#include "widgets/ExtCtrls.h"

namespace {

// Resolved to plain RGB values once, so they can be compared directly with pixels read from a
// surface.
const COLORREF kFace = ColorToRGB(clBtnFace), kWhite = RGB(255, 255, 255),
               kShadow = ColorToRGB(clBtnShadow);

TEST(Timers, TicksOnlyWhileEnabledWithAnIntervalAndAHandler) {
    TTimer timer(nullptr);
    int ticks = 0;
    EXPECT_FALSE(timer.Running()) << "no handler, no system timer";
    // Tick is called directly, so the test never waits for real time. This first call has no
    // handler to reach and must do nothing.
    timer.Tick();
    timer.SetOnTimer([&](TObject* sender) {
        EXPECT_EQ(sender, &timer);
        ++ticks;
    });
    EXPECT_TRUE(timer.Running());
    timer.Tick();
    // A zero interval stops the system timer but leaves Enabled set, so a later nonzero interval
    // is enough to start it again.
    timer.SetInterval(0);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_FALSE(timer.Running());
    timer.Tick();
    timer.SetInterval(100);
    EXPECT_TRUE(timer.Running());
    timer.Tick();
    timer.SetEnabled(false);
    timer.Tick();
    // Of the five calls to Tick, only the one after the handler was set and the one after the
    // interval became 100 count.
    EXPECT_EQ(ticks, 2);
}

TEST(Timers, NoTimerLeftThrowsAndLeavesTheTimerDisabled) {
    TTimer timer(nullptr);
    // Disabled first, so that assigning the handler does not yet ask for a system timer.
    timer.SetEnabled(false);
    timer.SetOnTimer([](TObject*) {});
    {
        // System timers cannot be started while this object lives; the block's end lifts the
        // failure again.
        const pfm::testing::ScopedTimerFailure noTimers;
        // Caught by hand because the message is checked too; ADD_FAILURE covers the case where
        // nothing is thrown.
        try {
            timer.SetEnabled(true);
            ADD_FAILURE() << "no exception";
        } catch (const pfm::EPlatformError& e) {
            EXPECT_STREQ(e.what(), "Not enough timers available");
        }
        EXPECT_FALSE(timer.Enabled());
        EXPECT_FALSE(timer.Running());
        TTimer enabled(nullptr);  // enabled, no handler yet: assigning one starts it
        // Here the start is triggered by the handler, and the failure must switch Enabled off in
        // the same way.
        EXPECT_THROW(enabled.SetOnTimer([](TObject*) {}), pfm::EPlatformError);
        EXPECT_FALSE(enabled.Enabled());
    }
    // The handler survived the failed attempt, so enabling again is all that is needed.
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Running());
}

TEST(Timers, OwnerDestroysItsTimer) {
    auto owner = std::make_unique<TComponent>(nullptr);
    // Never deleted here: the owner has it in its component list and destroys it.
    auto* timer = new TTimer(owner.get());
    timer->SetOnTimer([](TObject*) {});
    EXPECT_EQ(owner->ComponentCount(), 1);
    owner.reset();  // no leak, no tick after this (checked by the sanitiser build)
}

// ---------------------------------------------------------------------------------------------

struct Painted : ::testing::Test {
    TTestForm form{nullptr, 300, 200};
    void SetUp() override {
        form.FinishCreate();
        form.Show();
    }
};

// Each bevel is one pixel wide and the border two. From the top left that gives the outer bevel at
// 0, border at 1 and 2, inner bevel at 3 and fill from 4. From the bottom right the inner bevel is
// at (36, 26).
TEST_F(Painted, PanelPlainLookHasOuterBevelBorderInnerBevelAndFill) {
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(8, 8, 40, 30);
    panel->SetBevelOuter(bvRaised);
    panel->SetBevelInner(bvLowered);
    panel->SetBorderWidth(2);
    panel->Repaint();
    const QImage& s = panel->Surface();
    struct Case {
        int x, y;
        COLORREF colour;
        const char* what;
    };
    // Raised means white above and left, shadow below and right; lowered swaps them. The two
    // shared outer corners belong to the shadow, so the white top row ends at x 38.
    const Case cases[] = {
        {0, 0, kWhite, "outer top-left"},
        {38, 0, kWhite, "outer top row"},
        {39, 0, kShadow, "outer top-right"},
        {0, 29, kShadow, "outer bottom-left"},
        {39, 29, kShadow, "outer bottom-right"},
        {1, 1, kFace, "border"},
        {2, 2, kFace, "border"},
        {3, 3, kShadow, "inner top-left"},
        {36, 26, kWhite, "inner bottom-right"},
        {4, 4, kFace, "fill"},
        {20, 15, kFace, "fill"},
    };
    for (const Case& c : cases) EXPECT_EQ(PixelAt(s, c.x, c.y), c.colour) << c.what;
}

TEST_F(Painted, PanelCaptionIsCentredAndTheDerivedLookMayDropIt) {
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(0, 0, 120, 40);
    panel->Font()->SetHeight(17);
    panel->SetCaption("Panel1");
    panel->Repaint();
    // Start values are crossed on purpose: if no caption pixel is found, left stays above right
    // and the assertion below fails. The scan skips two pixels at each edge to leave out the
    // bevel.
    int left = 120, right = -1;
    for (int x = 0; x < 120; ++x)
        for (int y = 2; y < 38; ++y)
            if (PixelAt(panel->Surface(), x, y) != kFace && x > 1 && x < 118) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_LT(left, right) << "caption drawn";
    // The middle of 120 is 60; two pixels are allowed because glyphs need not fill their cells
    // evenly and the division rounds down.
    EXPECT_LE(std::abs((left + right) / 2 - 60), 2) << "centred";
}

TEST_F(Painted, BevelLinesAndBoxes) {
    auto* raised = new TBevel(&form);
    raised->SetParent(&form);
    raised->SetShape(bsLeftLine);
    raised->SetStyle(bsRaised);
    // Only two of the nine columns are drawn, white at x 100 and shadow at 101; 102 already shows
    // the form.
    raised->SetBounds(100, 0, 9, 100);
    auto* lowered = new TBevel(&form);
    lowered->SetParent(&form);
    lowered->SetShape(bsTopLine);
    // No style is set, and the result is the lowered look: shadow at y 50, white at 51, nothing
    // from 52 on.
    lowered->SetBounds(150, 50, 30, 5);
    form.Repaint();
    const QImage& s = form.Surface();
    EXPECT_EQ(PixelAt(s, 100, 0), kWhite);
    EXPECT_EQ(PixelAt(s, 100, 99), kWhite);
    EXPECT_EQ(PixelAt(s, 101, 50), kShadow);
    EXPECT_EQ(PixelAt(s, 102, 50), kFace);
    EXPECT_EQ(PixelAt(s, 100, 100), kFace);
    EXPECT_EQ(PixelAt(s, 150, 50), kShadow);
    EXPECT_EQ(PixelAt(s, 179, 51), kWhite);
    EXPECT_EQ(PixelAt(s, 150, 52), kFace);
}

TEST_F(Painted, ImageSizesToItsPictureAndDrawsIt) {
    auto* image = new TImage(&form);
    image->SetParent(&form);
    image->SetAutoSize(true);
    image->SetBounds(64, 16, 50, 50);
    QImage picture(18, 18, QImage::Format_RGB32);
    picture.fill(QColor(0, 128, 128));
    // Auto size shrinks the 50 by 50 bounds to the picture but keeps the position, so it covers x
    // 64 to 81 and y 16 to 33.
    image->LoadPicture(picture);
    EXPECT_EQ(image->Width(), 18);
    EXPECT_EQ(image->Height(), 18);
    form.Update();
    EXPECT_EQ(PixelAt(form.Surface(), 64, 16), RGB(0, 128, 128));
    EXPECT_EQ(PixelAt(form.Surface(), 81, 33), RGB(0, 128, 128));
    EXPECT_EQ(PixelAt(form.Surface(), 82, 33), kFace);
    image->Hide();
    form.Update();
    EXPECT_EQ(PixelAt(form.Surface(), 64, 16), kFace);
}

}  // namespace
