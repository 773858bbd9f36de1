// The credits panel with its timer's ticks delivered directly, read back from its surface; and
// the transparent blit against hand-computed pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "base/TestHooks.h"
#include "controls/CustCtrl.h"
#include "support/Pixels.h"
#include "widgets/ExtCtrls.h"

namespace {

using testpixels::PixelAt;

// kFace is what clBtnFace, the panel's default Color, resolves to, and kMaroon matches the
// clMaroon font that SetUp chooses. The surface holds resolved colours, so the tests compare with
// these values and not with the TColor constants.
constexpr COLORREF kFace = RGB(192, 192, 192), kShadow = RGB(128, 128, 128),
                   kHighlight = RGB(255, 255, 255), kMaroon = RGB(128, 0, 0);
// Neither a panel colour nor a text colour: marks surface pixels no frame has covered yet.
constexpr QRgb kSentinel = 0xFFFF00FF;

// Opens the panel's protected steps to the tests.
class Probe : public TSecretPanel {
  public:
    using TSecretPanel::AdvanceScroll;
    using TSecretPanel::CalcLayout;
    using TSecretPanel::DrawTextFrame;
    using TSecretPanel::TSecretPanel;
};

TStringList MakeLines(const std::vector<std::string>& lines) {
    TStringList list;
    list.Assign(lines);
    return list;
}

COLORREF Px(TWinControl& control, int x, int y) {
    return PixelAt(control.Surface(), x, y);
}

// Returns a copy, so later ticks do not change an image already taken. It uses TextRect as it is
// at the moment of the call, which must not be empty: QImage::copy takes the whole image when
// given a null rectangle.
QImage TextArea(TSecretPanel& panel) {
    const TRect r = panel.TextRect();
    return panel.Surface().copy(r.Left, r.Top, r.Width(), r.Height());
}

// The set lets a test state the exact palette of an area. A single blended pixel at a letter's
// edge would add a colour, so comparisons with kFace and kMaroon alone also require text drawn
// without smoothing.
std::set<COLORREF> Colours(const QImage& image) {
    std::set<COLORREF> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) out.insert(PixelAt(image, x, y));
    return out;
}

// Writes straight into the surface, without a paint. It has to run just before the tick under
// test, since whatever is drawn afterwards is what removes the marks.
void PlantSentinel(TSecretPanel& panel) {
    const TRect r = panel.TextRect();
    QImage& s = panel.Surface();
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) s.setPixel(x, y, kSentinel);
}

// Whether a frame covered the whole text area since the sentinel was planted.
bool FrameDrawn(TSecretPanel& panel) {
    // One surviving sentinel pixel is enough to return false, so a frame that covers only part of
    // the area counts as not drawn.
    const QImage area = TextArea(panel);
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            if (area.pixel(x, y) == kSentinel) return false;
    return true;
}

// Rows [from, from + count) of the image.
QImage Rows(const QImage& image, int from, int count) {
    return image.copy(0, from, image.width(), count);
}

// Measures the font on a device context of its own, independently of the panel, as the expected
// value for LineHeight. The external leading is part of it, so a panel using tmHeight alone would
// fail for fonts that have leading.
int LineHeightOf(const TFont& font) {
    DCHandle dc = CreateCompatibleDC(nullptr);
    dc.get()->font = font.Info();
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    return tm.tmHeight + tm.tmExternalLeading;
}

class SecretPanelTest : public ::testing::Test {
  protected:
    // The small fixed font keeps a line well below the 60-pixel panel height, so frames show
    // several lines and leave room under the last one. The font colour differs from the fill,
    // which lets the colour checks tell text from background.
    void SetUp() override {
        panel = std::make_unique<Probe>(nullptr);
        panel->SetBounds(0, 0, 200, 60);
        panel->Font()->SetName("Arial");
        panel->Font()->SetHeight(13);
        panel->Font()->SetColor(clMaroon);
        // Both handlers check the sender and count calls. A test that loops over cases resets the
        // counters itself, and a test that installs its own handler loses this counting.
        panel->OnStartPlay = [this](TObject* sender) {
            EXPECT_EQ(sender, panel.get());
            ++starts;
        };
        panel->OnStopPlay = [this](TObject* sender) {
            EXPECT_EQ(sender, panel.get());
            ++stops;
        };
    }
    void Tick() { panel->PlayTimer()->Tick(); }

    std::unique_ptr<Probe> panel;
    int starts = 0, stops = 0;
};

TEST_F(SecretPanelTest, ConstructionState) {
    Probe fresh(nullptr);
    EXPECT_FALSE(fresh.Active());
    EXPECT_EQ(fresh.ScrollOffset(), 0);
    // LineHeight is a placeholder of 1 here; the font is measured when a run starts.
    EXPECT_EQ(fresh.LineHeight(), 1);
    EXPECT_EQ(fresh.GlyphLayout(), glGlyphLeft);
    EXPECT_EQ(fresh.Lines()->Count(), 0);
    EXPECT_TRUE(fresh.Glyph()->Empty());
    EXPECT_TRUE(fresh.Caption().empty());
    EXPECT_EQ(fresh.BevelOuter(), bvLowered);
    EXPECT_EQ(fresh.BevelInner(), bvNone);
    EXPECT_EQ(fresh.BevelWidth(), 1);
    EXPECT_EQ(fresh.BorderWidth(), 0);
    EXPECT_EQ(fresh.Color(), clBtnFace);
    EXPECT_EQ(fresh.Width(), 185);
    EXPECT_EQ(fresh.Height(), 41);
    // ASSERT rather than EXPECT, because the following lines dereference the timer.
    ASSERT_NE(fresh.PlayTimer(), nullptr);
    EXPECT_EQ(fresh.PlayTimer()->Owner(), &fresh);
    EXPECT_EQ(fresh.PlayTimer()->Interval(), 30u);
    EXPECT_FALSE(fresh.PlayTimer()->Enabled());
    EXPECT_EQ(fresh.TextBitmap(), nullptr);
}

TEST_F(SecretPanelTest, StartPreparesTheRunAndEndUndoesIt) {
    panel->SetLines(MakeLines({"one", "two"}));
    panel->SetActive(true);
    EXPECT_TRUE(panel->Active());
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(panel->LineHeight(), LineHeightOf(*panel->Font()));
    EXPECT_TRUE(panel->PlayTimer()->Enabled());
    EXPECT_TRUE(panel->PlayTimer()->Running());
    // The off-screen bitmap exists only during a run and has the size of the text area, not of the
    // panel. The null checks before the start and after the end pin down that lifetime.
    ASSERT_NE(panel->TextBitmap(), nullptr);
    EXPECT_EQ(panel->TextBitmap()->Width(), panel->TextRect().Width());
    EXPECT_EQ(panel->TextBitmap()->Height(), panel->TextRect().Height());

    panel->SetActive(false);
    EXPECT_FALSE(panel->Active());
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(panel->ScrollOffset(), 0);
    EXPECT_FALSE(panel->PlayTimer()->Enabled());
    EXPECT_EQ(panel->TextBitmap(), nullptr);
}

TEST_F(SecretPanelTest, SettingTheSameValueFiresNothing) {
    // The fixture's panel is idle from the start, so this is already a write of the current value
    // and must not report a stop.
    panel->SetActive(false);
    EXPECT_EQ(stops, 0);
    panel->SetActive(true);
    panel->SetActive(true);
    EXPECT_EQ(starts, 1);
    panel->SetActive(false);
    panel->SetActive(false);
    EXPECT_EQ(stops, 1);
}

// Line heights of real fonts, also those beyond the classic 8 bits.
TEST_F(SecretPanelTest, LineHeightComesFromTheFontAtEachStart) {
    for (int height : {8, 13, 40, 300}) {
        SCOPED_TRACE(height);
        panel->Font()->SetHeight(height);
        panel->SetActive(true);
        EXPECT_EQ(panel->LineHeight(), LineHeightOf(*panel->Font()));
        // Makes sure the tallest case really exceeds 255. Without this check the comparison above
        // could pass while no line height too big for a byte had been tried.
        if (height == 300) {
            EXPECT_GE(panel->LineHeight(), 256);
        }
        panel->SetActive(false);
    }
}

// By the (n - 1) × LineHeight rule checked in the next test, one line gives a last offset of 0 and
// no line gives a negative one. Offset 1 of the first tick is already past both, so that tick ends
// the run without drawing.
TEST_F(SecretPanelTest, NoLineOrOneLineEndsOnTheFirstTick) {
    for (const std::vector<std::string>& lines :
         {std::vector<std::string>{}, std::vector<std::string>{"only"}}) {
        SCOPED_TRACE(lines.size());
        starts = stops = 0;
        panel->SetLines(MakeLines(lines));
        panel->SetActive(true);
        EXPECT_EQ(starts, 1);
        PlantSentinel(*panel);
        Tick();
        EXPECT_FALSE(panel->Active());
        EXPECT_EQ(stops, 1);
        EXPECT_FALSE(FrameDrawn(*panel));
    }
}

// Ticks 1 to (n - 1) × LineHeight draw exactly those offsets; the next tick ends the run.
TEST_F(SecretPanelTest, RunDrawsEveryOffsetOnceThenEnds) {
    // With three lines and a line height of 15, for example, last is 2 × 15 = 30: ticks 1 to 30
    // draw offsets 1 to 30, and tick 31 stops the panel.
    for (int n : {2, 3, 5}) {
        SCOPED_TRACE(n);
        starts = stops = 0;
        std::vector<std::string> lines;
        lines.reserve(n);
        for (int i = 0; i < n; ++i) lines.push_back("line " + std::to_string(i + 1));
        panel->SetLines(MakeLines(lines));
        panel->SetActive(true);
        const int last = (n - 1) * panel->LineHeight();

        std::vector<int> drawn;
        for (int tick = 1; tick <= last; ++tick) {
            // Planted again for every tick, so that each tick has to cover the whole area itself
            // and cannot pass on what an earlier frame left behind.
            PlantSentinel(*panel);
            Tick();
            ASSERT_TRUE(panel->Active()) << "tick " << tick;
            ASSERT_TRUE(FrameDrawn(*panel)) << "tick " << tick;
            drawn.push_back(panel->ScrollOffset());
        }
        std::vector<int> expected;
        for (int offset = 1; offset <= last; ++offset) expected.push_back(offset);
        EXPECT_EQ(drawn, expected);

        // The last frame: the last line at the top, nothing below its box.
        const QImage area = TextArea(*panel);
        const int lh = panel->LineHeight();
        EXPECT_TRUE(Colours(Rows(area, 0, lh)).count(kMaroon));
        // At the last offset every earlier line has scrolled out above and no line follows, so the
        // rest of the area must be pure fill. Any other colour would be a remnant of an earlier
        // frame.
        EXPECT_EQ(Colours(Rows(area, lh, area.height() - lh)), std::set<COLORREF>{kFace});

        PlantSentinel(*panel);
        Tick();
        EXPECT_FALSE(panel->Active());
        EXPECT_EQ(stops, 1);
        EXPECT_FALSE(FrameDrawn(*panel));
    }
}

// No text before the first tick, and the first frame already has offset 1: it is the panel's
// own offset-0 composition moved up by one pixel.
TEST_F(SecretPanelTest, FirstFrameHasOffsetOne) {
    panel->SetLines(MakeLines({"Top line", "second"}));
    panel->SetActive(true);
    PlantSentinel(*panel);
    EXPECT_FALSE(FrameDrawn(*panel));

    // Called directly, DrawTextFrame renders the current offset without advancing it, which gives
    // a reference image that the ticks themselves skip.
    panel->DrawTextFrame();  // offset 0, as no tick would draw it
    const QImage frame0 = TextArea(*panel);
    Tick();
    ASSERT_EQ(panel->ScrollOffset(), 1);
    const QImage frame1 = TextArea(*panel);
    const int h = frame0.height();
    EXPECT_NE(frame1, frame0);
    // Row y of the new frame must equal row y + 1 of the old one. The bottom row is left out,
    // because the scroll brings new content into it that the old frame did not have.
    EXPECT_EQ(Rows(frame1, 0, h - 1), Rows(frame0, 1, h - 1));
    Tick();
    EXPECT_EQ(Rows(TextArea(*panel), 0, h - 1), Rows(frame1, 1, h - 1));
}

TEST_F(SecretPanelTest, AssigningLinesDuringARunRestartsIt) {
    panel->SetLines(MakeLines({"a", "b", "c"}));
    panel->SetActive(true);
    for (int i = 0; i < 5; ++i) Tick();
    ASSERT_EQ(panel->ScrollOffset(), 5);
    // New lines during a run put the offset back to 0 but keep the panel active, so neither event
    // fires again: starts stays 1 and stops stays 0. The following tick draws offset 1, just as
    // after a fresh start.
    panel->SetLines(MakeLines({"x", "y", "z", "w"}));
    EXPECT_TRUE(panel->Active());
    EXPECT_EQ(panel->ScrollOffset(), 0);
    EXPECT_EQ(panel->Lines()->Get(3), "w");
    Tick();
    EXPECT_EQ(panel->ScrollOffset(), 1);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 0);

    // While the panel is idle, assigning lines only replaces them and does not start a run.
    panel->SetActive(false);
    panel->SetLines(MakeLines({"idle"}));
    EXPECT_FALSE(panel->Active());
    EXPECT_EQ(panel->Lines()->Count(), 1);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);
}

TEST_F(SecretPanelTest, ChildrenHideDuringARunAndAllShowAfterIt) {
    auto* shown = new TPanel(panel.get());
    shown->SetParent(panel.get());
    auto* hidden = new TPanel(panel.get());
    hidden->SetParent(panel.get());
    // This child is hidden before the run on purpose. The panel does not remember earlier
    // visibility, so the end of the run shows it too; a caller who wants it hidden has to hide it
    // again.
    hidden->SetVisible(false);

    panel->SetLines(MakeLines({"a", "b"}));
    panel->SetActive(true);
    EXPECT_FALSE(shown->Visible());
    EXPECT_FALSE(hidden->Visible());
    while (panel->Active()) Tick();
    EXPECT_TRUE(shown->Visible());
    EXPECT_TRUE(hidden->Visible());
}

// The plain look: bevels and fill, and no caption even when one is assigned.
TEST_F(SecretPanelTest, PlainLookNeverShowsACaption) {
    panel->SetBevelOuter(bvRaised);
    panel->SetBevelInner(bvLowered);
    // Goes through the TControl base, as code holding only a plain control would. The caption must
    // still read back empty.
    static_cast<TControl&>(*panel).SetCaption("Caption");
    EXPECT_TRUE(panel->Caption().empty());
    panel->Repaint();

    const int w = panel->Width(), h = panel->Height();
    // A raised outer bevel is light at the top and left and dark at the bottom and right; the
    // lowered inner bevel, one pixel further in, is the reverse. The points lie at 20 along an
    // edge to stay clear of the corners, where edges meet.
    struct Case {
        int x, y;
        COLORREF colour;
    } cases[] = {
        {20, 0, kHighlight}, {0, 20, kHighlight}, {20, h - 1, kShadow},    {w - 1, 20, kShadow},
        {20, 1, kShadow},    {1, 20, kShadow},    {20, h - 2, kHighlight}, {w - 2, 20, kHighlight},
    };
    for (const Case& c : cases) EXPECT_EQ(Px(*panel, c.x, c.y), c.colour) << c.x << "," << c.y;
    // Two bevels of width 1 take two pixels on each side, so the interior starts at 2 and is 4
    // smaller each way. Caption text would show up here as a second colour.
    const QImage interior = panel->Surface().copy(2, 2, w - 4, h - 4);
    EXPECT_EQ(Colours(interior), std::set<COLORREF>{kFace});
}

// The run's text keeps the font and colours of its start; the plain look follows at once.
TEST_F(SecretPanelTest, RunKeepsTheFontAndColoursOfItsStart) {
    panel->SetLines(MakeLines({"MMMM", "MMMM", "MMMM"}));
    panel->SetActive(true);
    const int lineHeight = panel->LineHeight();
    Tick();
    // All three changes come in mid-run. The next frame must still contain only the old fill and
    // text colours, and the line height must not move, as the run's length depends on it.
    panel->SetColor(clYellow);
    panel->Font()->SetColor(clBlue);
    panel->Font()->SetHeight(30);
    Tick();
    EXPECT_EQ(Colours(TextArea(*panel)), (std::set<COLORREF>{kFace, kMaroon}));
    EXPECT_EQ(panel->LineHeight(), lineHeight);
    panel->Repaint();
    // The point (2, 2) is inside the 1-pixel bevel but outside the text area, so it shows the
    // panel's own fill, which takes the new colour at the next repaint.
    EXPECT_EQ(Px(*panel, 2, 2), RGB(255, 255, 0));

    panel->SetActive(false);
    panel->SetActive(true);
    Tick();
    EXPECT_EQ(Colours(TextArea(*panel)), (std::set<COLORREF>{RGB(255, 255, 0), RGB(0, 0, 255)}));
    EXPECT_GT(panel->LineHeight(), lineHeight);
}

// A line is drawn from a zero-terminated buffer of 256 bytes: a longer one looks exactly like
// its first 255 characters, and a NUL ends it.
TEST_F(SecretPanelTest, LinesAreCutAt255CharactersAndAtANul) {
    panel->SetBounds(0, 0, 600, 60);
    const std::string kept(255, 'l');
    // The line has 255 + 45 = 300 characters. Its frame has to match that of the 255 kept ones
    // alone.
    panel->SetLines(MakeLines({kept + std::string(45, 'W')}));
    panel->SetActive(true);
    // Drawn directly because a tick would not do: with a single line the first tick ends the run
    // before any frame is drawn.
    panel->DrawTextFrame();
    const QImage cut = TextArea(*panel);
    panel->SetLines(MakeLines({kept}));
    panel->DrawTextFrame();
    // Guards the comparison below, which would also hold if both frames were blank.
    EXPECT_TRUE(Colours(cut).count(kMaroon));
    EXPECT_EQ(cut, TextArea(*panel));
    // The buffer is zero-terminated: a NUL ends the line.
    panel->SetLines(MakeLines({"lll"}));
    panel->DrawTextFrame();
    const QImage shortLine = TextArea(*panel);
    // The explicit length 7 (three letters, the NUL, three letters) keeps the NUL inside the
    // string; built from the literal alone, the string would stop before it.
    panel->SetLines(MakeLines({std::string("lll\0WWW", 7)}));
    panel->DrawTextFrame();
    EXPECT_EQ(shortLine, TextArea(*panel));
}

// No room for text: the run still takes its full length and ends normally.
TEST_F(SecretPanelTest, EmptyTextAreaStillRunsItsFullLength) {
    // The bevel of 1 and a margin of 3 leave only 4 to 6 of the 10 pixels, and the left layout's
    // gap of 3 moves the text's left edge to 7, past its right edge. The area then becomes the
    // empty rectangle.
    panel->SetBounds(0, 0, 10, 10);
    panel->SetLines(MakeLines({"a", "b", "c"}));
    panel->SetActive(true);
    EXPECT_EQ(panel->TextRect(), TRect{});
    int ticks = 0;
    // The cap keeps a run that fails to end from hanging the test.
    while (panel->Active() && ticks < 10000) {
        Tick();
        ++ticks;
    }
    // Three lines scroll over 2 × LineHeight offsets, and one more tick ends the run.
    EXPECT_EQ(ticks, 2 * panel->LineHeight() + 1);
    EXPECT_EQ(stops, 1);
}

// A resize during a run keeps the frame size of the start, even when a glyph repaint has
// recomputed the text area.
TEST_F(SecretPanelTest, ResizeDuringARunKeepsTheStartsFrame) {
    // The glyph is needed so that the repaint below recomputes the text area while the run goes
    // on. With its width of 4 the area grows from 185 × 52 to 285 × 82.
    TBitmap glyph(4, 4);
    panel->SetGlyph(&glyph);
    panel->SetLines(MakeLines({"a", "b", "c"}));
    panel->SetActive(true);
    const TRect start = panel->TextRect();
    panel->SetBounds(0, 0, 300, 90);
    panel->Repaint();
    const TRect grown = panel->TextRect();
    ASSERT_GT(grown.Width(), start.Width());
    PlantSentinel(*panel);
    Tick();
    EXPECT_EQ(panel->TextBitmap()->Width(), start.Width());
    EXPECT_EQ(panel->TextBitmap()->Height(), start.Height());
    const QImage area = TextArea(*panel);
    // The frame still lands at the area's top left corner in its old size. The first pixel to the
    // right of it and the first one below it therefore keep the sentinel.
    EXPECT_NE(area.pixel(0, 0), kSentinel);
    EXPECT_EQ(area.pixel(start.Width(), 0), kSentinel);
    EXPECT_EQ(area.pixel(0, start.Height()), kSentinel);
}

// A run stored in a layout starts once the layout is complete, so it hides children created
// after the panel.
TEST(SecretPanelLoading, StoredActiveStartsWhenLoaded) {
    TComponent owner(nullptr);
    owner.BeginLoading();
    auto* panel = new Probe(&owner);
    int starts = 0;
    panel->OnStartPlay = [&](TObject*) { ++starts; };
    // While the owner is loading, the request is only remembered: Active stays false and no event
    // fires. EndLoading then performs the start, by which time the child below exists and can be
    // hidden.
    panel->SetActive(true);
    EXPECT_FALSE(panel->Active());
    auto* child = new TPanel(&owner);
    child->SetParent(panel);
    owner.EndLoading();
    EXPECT_TRUE(panel->Active());
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(child->Visible());
}

TEST_F(SecretPanelTest, DestroyingAPlayingPanelEndsTheRun) {
    panel->SetLines(MakeLines({"a", "b"}));
    panel->SetActive(true);
    Tick();
    TObject* sender = nullptr;
    // Replaces the fixture's handler, which compares the sender with panel.get(): reset() clears
    // that pointer before it deletes the panel. The address is kept in playing for the comparison
    // instead.
    panel->OnStopPlay = [&](TObject* s) {
        sender = s;
        ++stops;
    };
    const TObject* playing = panel.get();
    panel.reset();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(sender, playing);
}

// A start that fails leaves the panel idle, its children untouched, and passes the error on.
TEST_F(SecretPanelTest, FailedStartReturnsToIdle) {
    auto* child = new TPanel(panel.get());
    child->SetParent(panel.get());
    panel->SetLines(MakeLines({"a", "b"}));
    struct Case {
        const char* name;
        bool failTimer;
        bool handlerThrows;
        const char* message;
    } cases[] = {
        {"no timer left", true, false, "Not enough timers available"},
        {"OnStartPlay raises", false, true, "refused"},
    };
    // Both cases use the same panel, so the second one also shows that the first failure left it
    // able to try again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->OnStartPlay = [&](TObject*) {
            if (c.handlerThrows) throw std::runtime_error("refused");
        };
        try {
            // Declared inside the try block so that timers work again once the exception has left
            // it. The optional is filled only for the timer case; the other case must reach
            // OnStartPlay with a working timer.
            std::optional<pfm::testing::ScopedTimerFailure> failure;
            if (c.failTimer) failure.emplace();
            panel->SetActive(true);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.message);
            if (c.failTimer) {
                EXPECT_NE(dynamic_cast<const pfm::EPlatformError*>(&e), nullptr);
            }
        }
        EXPECT_FALSE(panel->Active());
        EXPECT_EQ(panel->ScrollOffset(), 0);
        EXPECT_FALSE(panel->PlayTimer()->Enabled());
        EXPECT_EQ(panel->TextBitmap(), nullptr);
        EXPECT_TRUE(child->Visible());
    }
    // A start that failed was never a run, so no stop is reported for it.
    EXPECT_EQ(stops, 0);
    // The handler left by the last case throws, so it has to go before the start that is meant to
    // succeed.
    panel->OnStartPlay = nullptr;
    panel->SetActive(true);
    EXPECT_TRUE(panel->Active());
    EXPECT_TRUE(panel->PlayTimer()->Running());
}

TEST_F(SecretPanelTest, ErrorInOnStopPlayPassesOnWithThePanelIdle) {
    auto* child = new TPanel(panel.get());
    child->SetParent(panel.get());
    panel->SetActive(true);
    // The handler's error reaches the caller, yet the timer, the bitmap and the children must
    // already be back in their idle state. An end of run that called the handler before cleaning
    // up would fail here.
    panel->OnStopPlay = [](TObject*) { throw std::runtime_error("stop failed"); };
    EXPECT_THROW(panel->SetActive(false), std::runtime_error);
    EXPECT_FALSE(panel->Active());
    EXPECT_FALSE(panel->PlayTimer()->Enabled());
    EXPECT_EQ(panel->TextBitmap(), nullptr);
    EXPECT_TRUE(child->Visible());
    panel->OnStopPlay = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Layout

TEST(SecretPanelLayout, TextAreaAndGlyphPlaceForEveryLayout) {
    // The text area is inset on every side by the visible bevels, the border and 3 more: 1 + 1 + 3
    // = 5 for the about box, 3 + 2 + 3 = 8 with the border. The glyph's side then loses the
    // glyph's size and a gap, 3 horizontally and 2 vertically. For "left" the glyph stands at 5 +
    // 3 = 8 and the text begins at 8 + 20 = 28; for "top" they are at 5 + 2 = 7 and 7 + 10 = 17.
    struct Case {
        const char* name;
        TPanelBevel outer, inner;
        int bevelWidth, borderWidth;
        int glyphW, glyphH;
        TGlyphLayout layout;
        TRect text;
        TPoint glyph;
    } cases[] = {
        // The about box's panel: 441 × 147, both bevels of width 1, no glyph.
        {"about box", bvRaised, bvLowered, 1, 0, 0, 0, glGlyphLeft, {8, 5, 436, 142}, {8, 73}},
        {"left", bvRaised, bvLowered, 1, 0, 20, 10, glGlyphLeft, {28, 5, 436, 142}, {8, 68}},
        {"right", bvRaised, bvLowered, 1, 0, 20, 10, glGlyphRight, {5, 5, 413, 142}, {413, 68}},
        {"top", bvRaised, bvLowered, 1, 0, 20, 10, glGlyphTop, {5, 17, 436, 142}, {210, 7}},
        {"bottom", bvRaised, bvLowered, 1, 0, 20, 10, glGlyphBottom, {5, 5, 436, 130}, {210, 130}},
        {"border and wide inner bevel",
         bvNone,
         bvRaised,
         3,
         2,
         0,
         0,
         glGlyphTop,
         {8, 10, 433, 139},
         {220, 10}},
        {"glyph taller than the panel",
         bvRaised,
         bvLowered,
         1,
         0,
         30,
         500,
         glGlyphLeft,
         {38, 5, 436, 142},
         {8, 5}},
        {"glyph fills the width", bvRaised, bvLowered, 1, 0, 500, 10, glGlyphLeft, {}, {8, 68}},
        {"glyph fills the height", bvRaised, bvLowered, 1, 0, 10, 500, glGlyphBottom, {}, {215, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe panel(nullptr);
        panel.SetBounds(8, 8, 441, 147);
        panel.SetBevelOuter(c.outer);
        panel.SetBevelInner(c.inner);
        panel.SetBevelWidth(c.bevelWidth);
        panel.SetBorderWidth(c.borderWidth);
        // A width of 0 in the table means that no glyph is set; the gap on its side remains, as
        // the about box's text starting at 8 shows.
        if (c.glyphW) {
            TBitmap glyph(c.glyphW, c.glyphH);
            panel.SetGlyph(&glyph);
        }
        panel.SetGlyphLayout(c.layout);
        panel.CalcLayout();
        // Across the other direction the glyph is centred, rounding down: in "left", 5 + (137 -
        // 10) / 2 = 68. A glyph too tall for that is held at the inset, 5, and when it leaves no
        // room for text the whole rectangle is empty, not negative.
        EXPECT_EQ(panel.TextRect(), c.text);
        EXPECT_EQ(panel.GlyphPos(), c.glyph);
    }
}

// During a run the glyph is drawn at GlyphPos with its bottom-left colour transparent.
TEST(SecretPanelGlyph, DrawnTransparentDuringARunOnly) {
    Probe panel(nullptr);
    panel.SetBounds(0, 0, 100, 40);
    TBitmap glyph(3, 2);
    const TColor red = clRed, green = clLime;
    // The top row is red throughout and the bottom row is green, red, green. The bottom-left pixel
    // is green, so the two green pixels must let the panel's face through.
    for (int x = 0; x < 3; ++x) {
        glyph.Canvas()->SetPixel(x, 0, red);
        glyph.Canvas()->SetPixel(x, 1, x == 1 ? red : green);  // bottom-left: transparent
    }
    panel.SetGlyph(&glyph);
    panel.Repaint();
    panel.CalcLayout();
    const TPoint at = panel.GlyphPos();
    // The glyph's top-left pixel is red, so finding the face colour here shows that an idle panel
    // does not draw the glyph at all.
    EXPECT_EQ(Px(panel, at.X, at.Y), kFace);

    panel.SetActive(true);
    panel.Repaint();
    const COLORREF expected[2][3] = {{RGB(255, 0, 0), RGB(255, 0, 0), RGB(255, 0, 0)},
                                     {kFace, RGB(255, 0, 0), kFace}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Px(panel, at.X + x, at.Y + y), expected[y][x]) << x << "," << y;
    // The glyph still has its green corner, so drawing it transparently did not alter the stored
    // picture.
    EXPECT_EQ(panel.Glyph()->PixelColor(0, 1), TColor(RGB(0, 255, 0)));

    panel.SetActive(false);
    panel.Repaint();
    EXPECT_EQ(Px(panel, at.X, at.Y), kFace);
}

// ---------------------------------------------------------------------------------------------
// Transparent blit

struct MemorySurface {
    explicit MemorySurface(int w, int h)
        : bitmap(CreateBitmap(w, h, 1, 32)), dc(CreateCompatibleDC(nullptr)) {
        SelectObject(dc, bitmap);
        // Every pixel distinct: (10x, 10y, 7).
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) SetPixel(dc, x, y, Background(x, y));
    }
    // Distinct as long as both coordinates stay below 26, where 10 times the coordinate still fits
    // a byte. The blue of 7 occurs in none of the source colours, so background cannot be mistaken
    // for drawn pixels.
    static COLORREF Background(int x, int y) { return RGB(10 * x, 10 * y, 7); }
    HBITMAP bitmap;
    DCHandle dc;
};

// Needs at least one row and takes the width from the first, so the rows should be equally long.
// They are listed from top to bottom, as Pixels returns them, which lets the two be compared
// directly.
HBITMAP ColourBitmap(const std::vector<std::vector<COLORREF>>& rows) {
    HBITMAP b = CreateBitmap(int(rows[0].size()), int(rows.size()), 1, 32);
    DCHandle dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, b);
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < int(rows[y].size()); ++x) SetPixel(dc, x, y, rows[y][x]);
    return b;
}

std::vector<std::vector<COLORREF>> Pixels(const HBITMAP& b) {
    DCHandle dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, b);
    std::vector<std::vector<COLORREF>> out(b->Height(), std::vector<COLORREF>(b->Width()));
    for (int y = 0; y < b->Height(); ++y)
        for (int x = 0; x < b->Width(); ++x) out[y][x] = GetPixel(dc, x, y);
    return out;
}

TEST(BlitBitmapTransparent, HandComputedPixels) {
    // Near differs from T by one step of green and must be drawn: only an exact match is
    // transparent.
    constexpr COLORREF T = RGB(0, 255, 0), A = RGB(200, 0, 0), B = RGB(0, 0, 200),
                       Near = RGB(0, 254, 0);
    const auto bg = MemorySurface::Background;
    // At (1, 1), source pixel (0, 0) is T and leaves the background, while A and Near land at (2,
    // 1) and (3, 1). At (2, 2) only the source's first two pixels fit, T and A, so just (3, 2)
    // changes. At (-1, -1) only the lower right pair, T and A, stays inside, and A lands at (1,
    // 0).
    struct Case {
        const char* name;
        int x, y;
        std::vector<std::vector<COLORREF>> expected;  // 4 × 3 destination
    } cases[] = {
        {"inside",
         1,
         1,
         {{bg(0, 0), bg(1, 0), bg(2, 0), bg(3, 0)},
          {bg(0, 1), bg(1, 1), A, Near},
          {bg(0, 2), B, bg(2, 2), A}}},
        {"cut by the right and bottom edges",
         2,
         2,
         {{bg(0, 0), bg(1, 0), bg(2, 0), bg(3, 0)},
          {bg(0, 1), bg(1, 1), bg(2, 1), bg(3, 1)},
          {bg(0, 2), bg(1, 2), bg(2, 2), A}}},
        {"cut by the left and top edges",
         -1,
         -1,
         {{bg(0, 0), A, bg(2, 0), bg(3, 0)},
          {bg(0, 1), bg(1, 1), bg(2, 1), bg(3, 1)},
          {bg(0, 2), bg(1, 2), bg(2, 2), bg(3, 2)}}},
    };
    // Source 3 × 2: T A Near / B T A.
    const std::vector<std::vector<COLORREF>> source = {{T, A, Near}, {B, T, A}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySurface dst(4, 3);
        HBITMAP bitmap = ColourBitmap(source);
        BlitBitmapTransparent(dst.dc, bitmap, c.x, c.y, T);
        EXPECT_EQ(Pixels(dst.bitmap), c.expected);
        EXPECT_EQ(Pixels(bitmap), source);  // the caller's bitmap has its pixels back
    }
}

// A one-bit bitmap: white (bit 1) is the transparent colour, black is drawn.
TEST(BlitBitmapTransparent, MonochromeBitmap) {
    HBITMAP mono = CreateBitmap(2, 2, 1, 1);
    // Sets the bits on one diagonal. Those two pixels keep the background, and the two zero bits
    // on the other diagonal are drawn as black, colour value 0.
    mono->Image().setPixel(0, 0, 1);
    mono->Image().setPixel(1, 1, 1);
    MemorySurface dst(2, 2);
    BlitBitmapTransparent(dst.dc, mono, 0, 0, RGB(255, 255, 255));
    const auto bg = MemorySurface::Background;
    EXPECT_EQ(Pixels(dst.bitmap),
              (std::vector<std::vector<COLORREF>>{{bg(0, 0), 0}, {0, bg(1, 1)}}));
    EXPECT_EQ(mono->Image().pixelIndex(0, 0), 1);
    EXPECT_EQ(mono->Image().pixelIndex(1, 0), 0);
    EXPECT_EQ(mono->Image().pixelIndex(0, 1), 0);
    EXPECT_EQ(mono->Image().pixelIndex(1, 1), 1);
}

// The canvas routine reduces the colour first: palette flag cleared, system colours resolved.
TEST(DrawBitmapTransparent, ReducesTheColourToPlainRgb) {
    // The left pixel holds the reduced colour and the right one is red. If the flag or the system
    // colour reached the comparison unreduced, the left pixel would not match and would cover the
    // navy target.
    struct Case {
        const char* name;
        TColor transparent;
        COLORREF pixel;
    } cases[] = {
        {"plain", clLime, RGB(0, 255, 0)},
        {"palette-relative", clPaletteRelative | clLime, RGB(0, 255, 0)},
        {"system colour", clBtnFace, RGB(192, 192, 192)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap target(2, 1);
        target.Canvas()->SetPixel(0, 0, clNavy);
        target.Canvas()->SetPixel(1, 0, clNavy);
        TBitmap picture(2, 1);
        picture.Canvas()->SetPixel(0, 0, TColor(c.pixel));
        picture.Canvas()->SetPixel(1, 0, clRed);
        DrawBitmapTransparent(target.Canvas(), 0, 0, picture, c.transparent);
        EXPECT_EQ(target.PixelColor(0, 0), clNavy);
        EXPECT_EQ(target.PixelColor(1, 0), clRed);
        EXPECT_EQ(picture.PixelColor(0, 0), TColor(c.pixel));
    }
}

}  // namespace
