// The traffic light: geometry derived from its size with halves going to the even neighbour,
// lamp colours for every state, and setters that repaint at once or not at all.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "controls/TrafLite.h"
#include "support/Pixels.h"
#include "widgets/Forms.h"

namespace {

constexpr COLORREF kBackground = RGB(255, 255, 255);
constexpr COLORREF kCase = RGB(192, 192, 0);  // 49344
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr int kLeft = 10, kTop = 10;  // the light's place on its form

// A form with one light on a white background.
struct LightOnForm {
    std::unique_ptr<TForm> form;
    TTrafficLight* light;

    LightOnForm(int width, int height) : form(std::make_unique<TForm>(nullptr)) {
        form->SetClientSize(100, 100);
        form->SetColor(clWhite);
        light = new TTrafficLight(form.get());
        light->SetParent(form.get());
        light->SetBounds(kLeft, kTop, width, height);
        form->FinishCreate();
        form->Show();
        form->Repaint();
    }
    // The colour at (x, y) of the light's own coordinates.
    COLORREF At(int x, int y) const {
        return testpixels::PixelAt(form->Surface(), kLeft + x, kTop + y);
    }
    void Mark(int x, int y) { form->Surface().setPixel(kLeft + x, kTop + y, qRgb(1, 2, 3)); }
    bool Marked(int x, int y) const { return At(x, y) == RGB(1, 2, 3); }
};

COLORREF Lamp(int lamp, TActiveLight state) {
    return ColorToRGB(LampColors[lamp][state]);
}

TEST(TrafficLight, ConstructionValues) {
    TTrafficLight light(nullptr);
    EXPECT_EQ(light.ActiveLight(), alAll);
    EXPECT_EQ(light.CaseColor(), 49344);
    EXPECT_EQ(light.Width(), 48);
    EXPECT_EQ(light.Height(), 60);
    EXPECT_EQ(sizeof(TActiveLight), 1u);
}

TEST(TrafficLight, RoundsHalvesToEven) {
    struct Case {
        int n, d, expected;
    } cases[] = {
        {49, 4, 12}, {49, 2, 24}, {51, 2, 26}, {50, 4, 12}, {50, 2, 25}, {57, 6, 10},
        {63, 6, 10}, {60, 8, 8},  {57, 8, 7},  {57, 3, 19}, {2, 4, 0},   {4, 8, 0},
        {6, 4, 2},   {3, 2, 2},   {0, 3, 0},   {52, 8, 6},  {54, 8, 7},  {55, 6, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundHalfEven(c.n, c.d), c.expected) << c.n << " / " << c.d;
}

// Each size with the lengths it must give: the case spans q..3q, lamps at x = m, rows t + i·s,
// radius r. The pixels checked are the outlines of the case and the lamps, the three-pixel hood
// at the top of each lamp and its one-pixel rim at the bottom.
struct Geometry {
    int W, H, q, m, s, t, r;
};
void PrintTo(const Geometry& g, std::ostream* os) {
    *os << g.W << " x " << g.H;
}
class TrafficLightGeometry : public ::testing::TestWithParam<Geometry> {};

TEST_P(TrafficLightGeometry, CaseVisorsAndLamps) {
    const Geometry g = GetParam();
    LightOnForm f(g.W, g.H);
    f.light->SetActiveLight(alNone);
    ASSERT_EQ(f.At(g.m, g.t), Lamp(0, alNone));

    // A row between the first and second lamp, clear of every visor.
    const int row = g.t + g.r + 1;
    ASSERT_LT(row, g.t + g.s - g.r);
    EXPECT_EQ(f.At(g.q - 1, row), kBackground);
    EXPECT_EQ(f.At(g.q, row), kBlack);
    EXPECT_EQ(f.At(g.q + 1, row), kCase);
    EXPECT_EQ(f.At(3 * g.q - 2, row), kCase);
    EXPECT_EQ(f.At(3 * g.q - 1, row), kBlack);
    if (3 * g.q < g.W) {
        EXPECT_EQ(f.At(3 * g.q, row), kBackground);
    }
    EXPECT_EQ(f.At(g.m, 0), kBlack);        // top edge
    EXPECT_EQ(f.At(g.m, g.H - 1), kBlack);  // bottom edge
    EXPECT_EQ(f.At(g.q, 0), kBackground);   // rounded corner
    EXPECT_EQ(f.At(g.m, 1), kCase);

    for (int i = 0; i < 3; ++i) {
        const int y = g.t + i * g.s;
        SCOPED_TRACE(i);
        EXPECT_EQ(f.At(g.m, y), Lamp(i, alNone));
        EXPECT_EQ(f.At(g.m - g.r, y), kBlack);
        EXPECT_EQ(f.At(g.m - g.r - 1, y), kCase);
        EXPECT_EQ(f.At(g.m + g.r - 1, y), kBlack);
        EXPECT_EQ(f.At(g.m + g.r, y), kCase);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(f.At(g.m, y - g.r + k), kBlack) << "hood " << k;
        EXPECT_EQ(f.At(g.m, y - g.r + 3), Lamp(i, alNone));
        EXPECT_EQ(f.At(g.m, y + g.r - 1), kBlack);
        EXPECT_EQ(f.At(g.m, y + g.r - 2), Lamp(i, alNone));

        // Visors: black from the case outwards along the row y - r, falling back to the case
        // at the lamp's centre; white below the slanted side.
        EXPECT_EQ(f.At(0, y - g.r), kBlack);
        EXPECT_EQ(f.At(g.q - 1, y - 1), kBlack);
        EXPECT_EQ(f.At(0, y - 1), kBackground);
        EXPECT_EQ(f.At(0, y - g.r - 1), kBackground);
        if (4 * g.q - 1 < g.W) {
            EXPECT_EQ(f.At(4 * g.q - 1, y - g.r), kBlack);
        }
        EXPECT_EQ(f.At(3 * g.q, y - 1), kBlack);
        if (4 * g.q - 1 < g.W) {
            EXPECT_EQ(f.At(4 * g.q - 1, y - 1), kBackground);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TrafficLightGeometry,
                         ::testing::Values(Geometry{49, 57, 12, 24, 19, 10, 7},   // main window
                                           Geometry{48, 60, 12, 24, 20, 10, 8},   // constructed
                                           Geometry{51, 57, 13, 26, 19, 10, 7},   // m: 25.5 -> 26
                                           Geometry{50, 60, 12, 25, 20, 10, 8},   // q: 12.5 -> 12
                                           Geometry{49, 63, 12, 24, 21, 10, 8}),  // t: 10.5 -> 10
                         [](const auto& test) {
                             return std::to_string(test.param.W) + "x" +
                                    std::to_string(test.param.H);
                         });

TEST(TrafficLight, LitAndDimLampsForEveryState) {
    const COLORREF red = RGB(255, 0, 0), darkRed = RGB(64, 0, 0);
    const COLORREF yellow = RGB(255, 255, 0), olive = RGB(128, 128, 64);
    const COLORREF green = RGB(0, 255, 0), darkGreen = RGB(0, 64, 0);
    struct Case {
        TActiveLight state;
        COLORREF top, middle, bottom;
    } cases[] = {
        {alNone, darkRed, olive, darkGreen},
        {alRed, red, olive, darkGreen},
        {alYellow, darkRed, yellow, darkGreen},
        {alGreen, darkRed, olive, green},
        {alAll, red, yellow, green},
    };
    LightOnForm f(49, 57);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.state));
        f.light->SetActiveLight(c.state);
        EXPECT_EQ(f.At(24, 10), c.top);
        EXPECT_EQ(f.At(24, 29), c.middle);
        EXPECT_EQ(f.At(24, 48), c.bottom);
    }
}

// The repaint erases the light's rectangle on the parent and paints it again before the setter
// returns; an equal value touches nothing. A mark on the surface shows which happened.
TEST(TrafficLight, SettersRepaintAtOnceOnlyOnChange) {
    LightOnForm f(49, 57);
    f.light->SetActiveLight(alGreen);

    f.Mark(0, 19);
    f.light->SetActiveLight(alGreen);
    EXPECT_TRUE(f.Marked(0, 19));
    f.light->SetCaseColor(49344);  // RGB(192, 192, 0), the default
    EXPECT_TRUE(f.Marked(0, 19));

    f.light->SetActiveLight(alRed);
    EXPECT_EQ(f.light->ActiveLight(), alRed);
    EXPECT_EQ(f.At(0, 19), kBackground);
    EXPECT_EQ(f.At(24, 10), RGB(255, 0, 0));
    EXPECT_EQ(f.At(24, 48), RGB(0, 64, 0));

    // A value out of range is ignored: no repaint, the state stays.
    f.Mark(0, 19);
    f.light->SetActiveLight(TActiveLight(9));
    EXPECT_EQ(f.light->ActiveLight(), alRed);
    EXPECT_TRUE(f.Marked(0, 19));

    f.Mark(0, 19);
    f.light->SetCaseColor(clTeal);
    EXPECT_EQ(f.light->CaseColor(), clTeal);
    EXPECT_EQ(f.At(0, 19), kBackground);
    EXPECT_EQ(f.At(13, 19), RGB(0, 128, 128));
}

TEST(TrafficLight, DegenerateSizesDrawWithoutError) {
    for (auto [w, h] : {std::pair{2, 4}, {0, 0}, {1, 1}, {3, 7}}) {
        LightOnForm f(w, h);
        f.light->SetActiveLight(alRed);
        EXPECT_EQ(f.At(60, 60), kBackground);
    }
}

}  // namespace
